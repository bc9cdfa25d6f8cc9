#pragma once
// Recognising UTF-8 in byte texts. Paths and console texts are held as UTF-8,
// but texts read from level files keep their bytes, which may be in another
// encoding (the editor's code page): the Windows layer converts each
// well-formed UTF-8 sequence as UTF-8 and any other byte by the system's
// code page, so both kinds of text keep working.

#include <cstddef>
#include <string_view>

namespace quarvel::utf8 {

// Length of the well-formed UTF-8 sequence that starts at text[at] (1 for
// ASCII); 0 when the bytes there are no such sequence: a stray continuation
// byte, an overlong form, a surrogate, a value above U+10FFFF, or a sequence
// cut off by the end of text.
std::size_t sequence_length(std::string_view text, std::size_t at);

// Length of text without the start of a sequence that the end of text cuts
// off, which a later write may complete. Bytes that can never become
// well-formed are not held back.
std::size_t complete_prefix(std::string_view text);

}  // namespace quarvel::utf8
