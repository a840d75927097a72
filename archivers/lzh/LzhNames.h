#pragma once

#include <string>
#include <string_view>

#include "LzhHeaderFields.h"

namespace archivers::lzh {

// The entry's name as UTF-8 with "/" between folders, from the Unicode names
// where the header has them, else from the stored bytes: UTF-8 when they are,
// else in the header's code page, else CP932. Stored bytes are decoded before
// "\" is taken for a separator, so a 0x5C that is the second byte of a
// Shift_JIS character stays in it; 0xFF, "/" and "\" separate folders in
// every name field. A NUL ends a stored name (MorphOS puts a comment after
// it). Empty and leading components are dropped
// (a common Windows archiver stores "/folder/file"); ".." stays, for the
// extraction to refuse. Folders end with "/".
std::string entryName(const HeaderFields &fields, bool isFolder);

// UTF-16 code units as UTF-8; a lone surrogate becomes U+FFFD, a NUL ends the text.
std::string utf16ToUtf8(std::u16string_view units);

} // namespace archivers::lzh
