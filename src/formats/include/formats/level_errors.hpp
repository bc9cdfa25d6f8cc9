#pragma once
// The failure kinds of reading level files and texture packages.

#include "platform/errors.hpp"

namespace quarvel {

// A file whose signature is wrong (input level or WAD3 package), or a block
// of another editor's format.
QUARVEL_FAILURE_KIND(InvalidFormatException, QuarvelError);
// A texture image missing when its size is needed.
QUARVEL_FAILURE_KIND(MissingTextureException, QuarvelError);
// Fewer than 4 bytes left for the length of a 4-byte-length text.
QUARVEL_FAILURE_KIND(EndOfFileException, QuarvelError);
// Any other binary field cut short by the end of the file (or malformed).
QUARVEL_FAILURE_KIND(TruncatedInput, QuarvelError);

}  // namespace quarvel
