# One interface target carries warnings, floating-point and sanitizer flags for
# every target of the project.
add_library(quarvel_compiler_config INTERFACE)

# Geometry is matched by exact equality, so the compiler must not fuse
# multiplications and additions or reorder floating-point arithmetic.
target_compile_options(quarvel_compiler_config INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -ffp-contract=off -fno-fast-math)

# g++ 12 reports false -Wrestrict overlaps inside std::string at -O3 (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(quarvel_compiler_config INTERFACE -Wno-restrict)
endif()

if(QUARVEL_WERROR)
  target_compile_options(quarvel_compiler_config INTERFACE -Werror)
endif()

if(QUARVEL_SANITIZE)
  target_compile_options(quarvel_compiler_config INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quarvel_compiler_config INTERFACE -fsanitize=address,undefined)
endif()

if(QUARVEL_SANITIZE_THREAD)
  if(QUARVEL_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
  endif()
  target_compile_options(quarvel_compiler_config INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quarvel_compiler_config INTERFACE -fsanitize=thread)
endif()

if(WIN32)
  # One self-contained executable: no runtime DLLs beside it.
  target_link_options(quarvel_compiler_config INTERFACE -static -static-libgcc -static-libstdc++)
endif()
