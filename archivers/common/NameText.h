#pragma once

#include <string>
#include <string_view>

namespace archivers {

bool isValidUtf8(std::string_view bytes);
// Stored name bytes as UTF-8: kept when they are UTF-8, else read as CP932,
// else every byte that fits neither becomes U+FFFD.
std::string nameToUtf8(std::string_view raw);
// Puts back the 0x5C second bytes of CP932 characters that a reader turned
// into "/" (no CP932 character has "/" as its second byte).
std::string restoreCp932Backslashes(std::string raw);
// "\" becomes "/": archives made on Windows store it as the separator.
std::string withSlashes(std::string name);
// The longest prefix of at most maxBytes that ends on a character boundary.
std::string_view truncateUtf8(std::string_view text, size_t maxBytes);

} // namespace archivers
