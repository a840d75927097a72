/*
 * Feeds JSON texts to readLsarListing and compares the map it returns, from data offset to entry
 * index. Two results must be kept apart: an empty map for a listing that is readable but yields no
 * usable entry, and no map at all for text that is malformed, cut off, nested too deeply or
 * without lsarContents.
 */
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "LsarListing.h"

using archivers::outside::readLsarListing;

namespace {

using Indexes = std::map<uint64_t, uint64_t>;

// lsar -j's two shapes: ZIP entries give their data offset, RAR entries the
// parts of their solid stream and their own part's index.
TEST(LsarListing, IndexesByWhereTheDataBegin)
{
    struct Case {
        const char *label;
        std::string json;
        std::optional<Indexes> indexes;
    };
    // RARSolidIndex 1 picks the second of the two parts, so the key is offset 200 and not 64. In
    // this raw string the backslashes reach the parser, which must get past an escaped quote.
    const std::string rarEntry = R"({"XADIndex": 1, "RARSolidIndex": 1, "XADFileName": "b\"\\u00e9",
        "XADSolidObject": [{"Parts": [{"Offset": 64, "CRC32": 1}]}, {"Parts": [{"Offset": 200}], "Version": 20}]})";
    // When two entries share an offset, the offset stays in the map with UINT64_MAX, so neither
    // index can be taken for the right one.
    const Case cases[] = {
        {"zip", R"({"lsarFormatVersion": 2, "lsarContents": [{"XADIndex": 0, "XADDataOffset": 39,
            "XADFileName": "a\n"}, {"XADDataOffset": 100, "XADIndex": 1, "XADCompressedSize": 1.5e3}]})",
         Indexes{{39, 0}, {100, 1}}},
        {"rar solid", R"({"lsarContents": [)" + rarEntry + "]}", Indexes{{200, 1}}},
        {"two at one offset", R"({"lsarContents": [{"XADIndex": 0, "XADDataOffset": 5}, {"XADIndex": 1, "XADDataOffset": 5}]})",
         Indexes{{5, UINT64_MAX}}},
        {"negative and fractional numbers are not indexes",
         R"({"lsarContents": [{"XADIndex": -1, "XADDataOffset": 5}, {"XADIndex": 2.5, "XADDataOffset": 6}]})",
         Indexes{}},
        {"empty archive", R"({"lsarContents": []})", Indexes{}},
        {"no contents", R"({"lsarFormatVersion": 2})", std::nullopt},
        {"cut short", R"({"lsarContents": [{"XADIndex": 0, "XADDataOffset": 39})", std::nullopt},
        {"trailing text", R"({"lsarContents": []} x)", std::nullopt},
        {"control byte in a string", "{\"lsarContents\": [], \"a\": \"\x01\"}", std::nullopt},
        {"too deep", std::string(100, '[') + std::string(100, ']'), std::nullopt},
        {"not json", "Extracting...", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(readLsarListing(c.json), c.indexes);
    }
}

} // namespace
