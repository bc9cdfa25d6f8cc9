/*
 * Converts texts between the program's bytes and UTF-16, and turns system error codes into
 * messages. Both directions call the API twice, first to measure and then to fill a buffer of that
 * size. Error texts and command-line arguments arrive as UTF-16 and pass through narrow.
 */
#include "platform/windows/wide.hpp"

#include <stdexcept>

#include "platform/utf8.hpp"

namespace quarvel::wide {

namespace {

void append_converted(std::wstring& out, UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return;
  const int size = static_cast<int>(bytes.size());
  const int n = ::MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) throw std::logic_error("MultiByteToWideChar refused a text it measured");
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(n));
  ::MultiByteToWideChar(code_page, 0, bytes.data(), size, out.data() + start, n);
}

}  // namespace

std::wstring widen(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  // Runs of well-formed UTF-8 and runs of other bytes, each converted whole
  // (a double-byte code page needs its pairs together).
  std::size_t at = 0;
  while (at < text.size()) {
    const bool as_utf8 = utf8::sequence_length(text, at) > 0;
    std::size_t end = at;
    // The first pass always matches as_utf8, so a run takes at least one byte and the outer loop
    // advances. The bytes 41 E9 42 give lengths 1, 0, 1 and so three runs: 41 as UTF-8, E9 by the
    // ANSI code page, 42 as UTF-8.
    while (end < text.size()) {
      const std::size_t n = utf8::sequence_length(text, end);
      if ((n > 0) != as_utf8) break;
      end += n > 0 ? n : 1;
    }
    append_converted(out, as_utf8 ? CP_UTF8 : CP_ACP, text.substr(at, end - at));
    at = end;
  }
  return out;
}

std::string narrow(std::wstring_view text) {
  // The API returns 0 for a zero length, which the check below would take for a refusal.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) throw std::logic_error("WideCharToMultiByte refused a text");
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own block in buffer, hence the cast
  // and the LocalFree.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = n && buffer ? narrow(std::wstring_view(buffer, n)) : "error " + std::to_string(code);
  if (buffer) ::LocalFree(buffer);
  // Without its closing full stop, as the C library's texts are: the
  // description often ends a sentence that goes on.
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

std::string last_error_text() { return error_text(::GetLastError()); }

Utf8Arguments::Utf8Arguments(int argc, wchar_t** argv) {
  for (int i = 0; i < argc; ++i) texts_.push_back(narrow(argv[i]));
  // Pointers are taken only once texts_ is full, since its growth could move the strings and leave
  // earlier pointers dangling.
  for (std::string& t : texts_) pointers_.push_back(t.data());
  pointers_.push_back(nullptr);
}

}  // namespace quarvel::wide
