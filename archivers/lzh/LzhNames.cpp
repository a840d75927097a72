/*
 * Builds the path of an entry from the name fields of its header. Each field is cut into parts and
 * decoded to UTF-8, entryName chooses which folder and file fields count, and the parts that are
 * not empty are joined with "/". Stored bytes are cut at 0xFF and "/" first, decoded piece by
 * piece, and only then cut at the backslash. Unicode names skip the code page step, as their units
 * can be compared with the separators directly.
 */
#include "LzhNames.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <iconv.h>

#include "NameText.h"

namespace archivers::lzh {
namespace {

using Parts = std::vector<std::string>;

constexpr uint32_t kUtf8CodePage = 65001;
// Level 2 headers put 0xFF between folders; no double-byte code page uses it
// or "/" inside a character, so both split the stored bytes before decoding.
constexpr char kStoredSeparator = '\xFF';
constexpr char16_t kUnicodeSeparator = 0xFFFF;

struct IconvClose {
    void operator()(iconv_t cd) const { iconv_close(cd); }
};

// The bytes in a Windows code page, or nothing when iconv lacks the page or
// the bytes do not fit it.
std::optional<std::string> fromCodePage(std::string_view bytes, uint32_t codePage)
{
    // UTF-8 needs no conversion, only a check, so iconv is not opened for it.
    if (codePage == kUtf8CodePage)
        return isValidUtf8(bytes) ? std::optional(std::string(bytes)) : std::nullopt;
    iconv_t cd = iconv_open("UTF-8", ("CP" + std::to_string(codePage)).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvClose> closer(cd);
    // Four output bytes for each input byte, plus some spare. If that were too little, iconv would
    // fail and the result would be nothing rather than a cut name.
    std::string out(bytes.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *o = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// A code page that is unknown or does not fit the bytes is no error; the name then goes the same
// way as one without a code page.
std::string decodeStored(std::string_view bytes, std::optional<uint32_t> codePage)
{
    if (codePage)
        if (auto text = fromCodePage(bytes, *codePage))
            return *text;
    return nameToUtf8(bytes);
}

// Adds at least one part, even for empty text; a trailing backslash adds an empty part after it.
void appendSplitAtBackslash(const std::string &text, Parts &parts)
{
    size_t start = 0;
    for (size_t slash; (slash = text.find('\\', start)) != std::string::npos; start = slash + 1)
        parts.push_back(text.substr(start, slash - start));
    parts.push_back(text.substr(start));
}

// MorphOS keeps a file's comment after a NUL in the name field.
std::string_view untilNul(std::string_view bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

Parts storedParts(std::string_view bytes, std::optional<uint32_t> codePage)
{
    bytes = untilNul(bytes);
    Parts parts;
    size_t start = 0;
    // Runs one step past the last byte so that the end closes the final piece like a separator.
    // Empty input therefore still gives one empty part, which entryName relies on when it calls
    // back().
    for (size_t k = 0; k <= bytes.size(); ++k) {
        if (k < bytes.size() && bytes[k] != kStoredSeparator && bytes[k] != '/')
            continue;
        appendSplitAtBackslash(decodeStored(bytes.substr(start, k - start), codePage), parts);
        start = k + 1;
    }
    return parts;
}

Parts unicodeParts(std::u16string_view units)
{
    units = units.substr(0, units.find(u'\0'));
    Parts parts;
    size_t start = 0;
    for (size_t k = 0; k <= units.size(); ++k) {
        if (k < units.size() && units[k] != kUnicodeSeparator && units[k] != u'/' && units[k] != u'\\')
            continue;
        parts.push_back(utf16ToUtf8(units.substr(start, k - start)));
        start = k + 1;
    }
    return parts;
}

// Takes a whole code point, not a surrogate. U+3042 takes the three-byte branch and becomes E3 81
// 82.
void appendUtf8(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string utf16ToUtf8(std::u16string_view units)
{
    std::string out;
    for (size_t k = 0; k < units.size() && units[k] != 0; ++k) {
        const char16_t c = units[k];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the low half is then
            // skipped.
            appendUtf8(0x10000 + (char32_t(c - 0xD800) << 10) + (units[k + 1] - 0xDC00), out);
            ++k;
        } else {
            appendUtf8(high || low ? 0xFFFD : c, out);
        }
    }
    return out;
}

std::string entryName(const HeaderFields &fields, bool isFolder)
{
    // The base name supplies both folder and leaf until a more specific field replaces one of
    // them. The two are replaced independently, so a header with only a file name field keeps the
    // folders of its base name.
    Parts folder = storedParts(fields.baseName, fields.codePage);
    Parts leaf{folder.back()};
    folder.pop_back();
    if (fields.unicodeFolderName)
        folder = unicodeParts(*fields.unicodeFolderName);
    else if (fields.folderName)
        folder = storedParts(*fields.folderName, fields.codePage);
    // A separator in the file name field is one too: writers on Windows put
    // whole paths there, and a folder entry's name may end with one.
    if (fields.unicodeFileName)
        leaf = unicodeParts(*fields.unicodeFileName);
    else if (fields.fileName)
        leaf = storedParts(*fields.fileName, fields.codePage);
    folder.insert(folder.end(), leaf.begin(), leaf.end());

    std::string name;
    // Dropping empty parts here turns "/folder//file" into "folder/file".
    for (const std::string &part : folder) {
        if (part.empty())
            continue;
        if (!name.empty())
            name += '/';
        name += part;
    }
    // A folder whose parts were all empty keeps an empty name instead of becoming "/".
    if (isFolder && !name.empty())
        name += '/';
    return name;
}

} // namespace archivers::lzh
