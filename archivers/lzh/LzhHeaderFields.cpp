/*
 * Picks single fields out of the raw bytes of one LZH header. The level byte decides where the
 * fixed fields lie and where the chain of extended headers starts; walkExtended then steps along
 * that chain and hands each one to takeExtended, which stores it in the shared HeaderFields.
 * Damage is not reported: reading stops and the fields found so far are returned.
 */
#include "LzhHeaderFields.h"

#include "platform/LittleEndian.h"

namespace archivers::lzh {
namespace {

constexpr size_t kLevelAt = 20;
constexpr size_t kNameLengthAt = 21;
constexpr size_t kNameAt = 22;
constexpr size_t kLevel0AttributeAt = 19;

enum ExtendedType : uint8_t {
    FileName = 0x01,
    FolderName = 0x02,
    DosAttributes = 0x40,
    FileSizes = 0x42,
    UnicodeFileName = 0x44,
    UnicodeFolderName = 0x45,
    CodePage = 0x46,
    Os2Attributes = 0x7F,
};

// Pairs bytes into little-endian units; an odd last byte is dropped.
std::u16string utf16Units(std::string_view bytes)
{
    std::u16string units;
    for (size_t k = 0; k + 1 < bytes.size(); k += 2)
        units.push_back(char16_t(le::u16(bytes, k)));
    return units;
}

// A type that occurs twice overwrites the earlier value, and a numeric field too short for its
// type leaves the earlier value alone.
void takeExtended(uint8_t type, std::string_view data, HeaderFields &fields)
{
    switch (type) {
    case FileName:
        fields.fileName = std::string(data);
        break;
    case FolderName:
        fields.folderName = std::string(data);
        break;
    case DosAttributes:
        if (!data.empty())
            fields.dosAttributes = uint8_t(data[0]);
        break;
    case Os2Attributes:
        if (data.size() >= 16)
            fields.dosAttributes = uint8_t(data[0]);
        break;
    case FileSizes:
        if (data.size() >= 16) {
            fields.packedSize = le::u64(data, 0);
            fields.size = le::u64(data, 8);
        }
        break;
    case UnicodeFileName:
        fields.unicodeFileName = utf16Units(data);
        break;
    case UnicodeFolderName:
        fields.unicodeFolderName = utf16Units(data);
        break;
    case CodePage:
        if (data.size() >= 4)
            fields.codePage = le::u32(data, 0);
        break;
    default:
        break;
    }
}

// Each extended header is its type, its data and the size of the next one;
// sizes count all three. Level 3 has 4-byte sizes, the others 2.
void walkExtended(std::string_view raw, size_t at, size_t firstSize, size_t sizeField, HeaderFields &fields)
{
    size_t size = firstSize;
    while (size != 0) {
        // The lower bound keeps the data length below from wrapping, and testing at first keeps
        // raw.size() - at from wrapping. With 2-byte size fields, a size of 8 is 1 type byte, 5
        // data bytes and 2 bytes for the next size.
        if (size < 1 + sizeField || at > raw.size() || size > raw.size() - at)
            return;
        takeExtended(uint8_t(raw[at]), raw.substr(at + 1, size - 1 - sizeField), fields);
        const size_t next = size_t(le::uN(raw, at + size - sizeField, sizeField));
        at += size;
        size = next;
    }
}

} // namespace

HeaderFields parseHeaderFields(std::string_view raw)
{
    HeaderFields fields;
    // Both the level byte at 20 and the name length at 21 must be there before either is read.
    if (raw.size() <= kNameLengthAt)
        return fields;
    fields.level = uint8_t(raw[kLevelAt]);
    switch (fields.level) {
    case 0:
    case 1: {
        const size_t nameLength = uint8_t(raw[kNameLengthAt]);
        if (kNameAt + nameLength > raw.size())
            return fields;
        fields.baseName = std::string(raw.substr(kNameAt, nameLength));
        if (fields.level == 0) {
            fields.dosAttributes = uint8_t(raw[kLevel0AttributeAt]);
            return fields;
        }
        // The base header's last two bytes give the first extended header's size.
        const size_t baseSize = size_t(uint8_t(raw[0])) + 2;
        // A base header too short for its name would have the size field read out of the name. A
        // first byte of 33 gives 35 bytes, with the size at 33 and the chain starting at 35.
        if (baseSize < kNameAt + nameLength + 2 || baseSize > raw.size())
            return fields;
        walkExtended(raw, baseSize, le::u16(raw, baseSize - 2), 2, fields);
        break;
    }
    case 2:
        if (raw.size() >= 26)
            walkExtended(raw, 26, le::u16(raw, 24), 2, fields);
        break;
    case 3:
        if (raw.size() >= 32)
            walkExtended(raw, 32, le::u32(raw, 28), 4, fields);
        break;
    default:
        break;
    }
    return fields;
}

} // namespace archivers::lzh
