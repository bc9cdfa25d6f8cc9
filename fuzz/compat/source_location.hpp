#pragma once
// Forced into every translation unit of the fuzz build when the compiler is
// clang 14: its libstdc++ <source_location> needs a builtin that clang gained
// only in version 15, so the header comes out empty. This stand-in offers the
// same members, filled by the builtins clang 14 does have, so that the
// failure kinds still record where they were raised. current() is constexpr,
// not consteval: clang 14 rejects a consteval call in a default argument.

#include <version>

#if !defined(__cpp_lib_source_location)
#include <cstdint>

namespace std {

struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           std::uint_least32_t line = __builtin_LINE(),
                                           std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    source_location here;
    here.file_ = file;
    here.function_ = function;
    here.line_ = line;
    here.column_ = column;
    return here;
  }
  constexpr source_location() noexcept = default;
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};

}  // namespace std

// Keeps the empty libstdc++ header from being looked at again.
#define _GLIBCXX_SRCLOC 1
#endif
