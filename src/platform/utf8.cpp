#include "platform/utf8.hpp"

namespace quarvel::utf8 {

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The sequence's length by its first byte, and the range its second byte
// must lie in (which excludes overlong forms, surrogates and values above
// U+10FFFF); length 0 for a byte that starts no sequence.
struct Lead {
  std::size_t length;
  unsigned char second_min;
  unsigned char second_max;
};

Lead lead_of(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes from text[at] on agree with a sequence: all of it when it is
// well-formed, fewer when it breaks off or the text ends first.
std::size_t matching_bytes(std::string_view text, std::size_t at, const Lead& lead) {
  std::size_t n = 1;
  while (n < lead.length && at + n < text.size()) {
    const auto b = static_cast<unsigned char>(text[at + n]);
    const bool fits = n == 1 ? (b >= lead.second_min && b <= lead.second_max) : is_continuation(b);
    if (!fits) break;
    ++n;
  }
  return n;
}

}  // namespace

std::size_t sequence_length(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const Lead lead = lead_of(static_cast<unsigned char>(text[at]));
  if (lead.length == 0) return 0;
  return matching_bytes(text, at, lead) == lead.length ? lead.length : 0;
}

std::size_t complete_prefix(std::string_view text) {
  // A sequence is at most four bytes long: only the last three can be the
  // start of one that is cut off.
  const std::size_t from = text.size() > 3 ? text.size() - 3 : 0;
  for (std::size_t at = from; at < text.size(); ++at) {
    const Lead lead = lead_of(static_cast<unsigned char>(text[at]));
    if (lead.length < 2 || at + lead.length <= text.size()) continue;
    if (at + matching_bytes(text, at, lead) == text.size()) return at;
  }
  return text.size();
}

}  // namespace quarvel::utf8
