/*
 * Tests, converts and cuts the bytes of names stored in archives. The validity test and the
 * replacement of bad bytes share one strict sequence check, so both agree on what UTF-8 is. A name
 * that passes it is left alone, and CP932 is tried only on one that fails, since many UTF-8 names
 * would also convert from CP932 into wrong text. The functions keep no state between calls.
 */
#include "NameText.h"

#include <algorithm>

#include <iconv.h>

namespace archivers {
namespace {

// Length of the UTF-8 sequence starting at i, or 0 when it is not one.
size_t utf8SequenceLength(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    // C0 and C1 could only start overlong forms, and F5 and above lie past U+10FFFF, so none of
    // them can lead a sequence; nor can a continuation byte, 80 to BF.
    size_t len = c >= 0xF5 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (len == 0 || i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k)
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
    unsigned char c1 = b(i + 1);
    // The second byte settles what the lead cannot: after E0 or F0 a low one means an overlong
    // form, after ED a high one means a UTF-16 surrogate, after F4 a high one means a value above
    // U+10FFFF.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90))
        return 0;
    return len;
}

bool cp932ToUtf8(std::string_view raw, std::string &out)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Three bytes for each input byte cover the worst case, a one-byte katakana: B1 becomes EF BD
    // B1.
    out.assign(raw.size() * 3 + 4, '\0');
    char *in = const_cast<char *>(raw.data());
    size_t inLeft = raw.size();
    char *o = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return false;
    out.resize(out.size() - outLeft);
    return true;
}

std::string replacingInvalidBytes(std::string_view raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        size_t len = utf8SequenceLength(raw, i);
        if (len == 0) {
            // Only one byte is skipped after a bad one, so a valid sequence right behind it is
            // still kept.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(raw.substr(i, len));
            i += len;
        }
    }
    return out;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        size_t len = utf8SequenceLength(bytes, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string nameToUtf8(std::string_view raw)
{
    if (isValidUtf8(raw))
        return std::string(raw);
    std::string converted;
    if (cp932ToUtf8(raw, converted))
        return converted;
    return replacingInvalidBytes(raw);
}

std::string restoreCp932Backslashes(std::string raw)
{
    // In valid UTF-8 a "/" is a real separator, so such a name must not be touched.
    if (isValidUtf8(raw))
        return raw;
    for (size_t i = 0; i + 1 < raw.size(); ++i) {
        auto c = static_cast<unsigned char>(raw[i]);
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (!lead)
            continue;
        if (raw[i + 1] == '/')
            raw[i + 1] = '\\';
        // Steps over the second byte, which may itself lie in the lead range and would otherwise
        // be taken for the start of a character.
        ++i;
    }
    return raw;
}

std::string withSlashes(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string_view truncateUtf8(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Reading text[end] is in range because the text is longer than maxBytes. With bytes 61 E3 81
    // 82 and a limit of 3, end moves back over 82 and 81 to E3 at 1, and only "a" is kept.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace archivers
