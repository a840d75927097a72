#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "LzhData.h"
#include "LzhEntries.h"
#include "UniqueFd.h"

namespace {

using namespace archivers::lzh;

// A header may claim any size. Stored data never give more than they hold,
// and lhasa reads zeros past a -pm1- entry's packed bytes, so there only the
// bound of what those bytes can hold stops the output.
TEST(LzhData, OutputStopsAtWhatThePackedBytesCanHold)
{
    struct Case { const char *sample; uint64_t size; DataResult claimingMore; };
    const Case cases[] = {{"pmarc124_pm1.pma.lzh", 25284, DataResult::TooLarge},
                          {"pmarc124_pm0.pma.lzh", 6912, DataResult::Damaged},
                          {"lha_amiga_122_lh4.lzh", 18092, DataResult::Damaged}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sample);
        archivers::UniqueFd fd(open((std::string(VEMO_LZH_SAMPLES) + "/" + c.sample).c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        ASSERT_EQ(fstat(fd.get(), &st), 0);
        auto start = findFirstHeader(fd.get(), uint64_t(st.st_size));
        ASSERT_TRUE(start.has_value());
        auto entry = EntryWalk(fd.get(), uint64_t(st.st_size), *start).next();
        ASSERT_TRUE(entry.has_value());
        PackedData data = entry->data;
        uint64_t seen = 0;
        const auto count = [&](const char *, size_t n) {
            seen += n;
            return true;
        };
        EXPECT_EQ(readPackedData(fd.get(), data, count), DataResult::Whole);
        EXPECT_EQ(seen, c.size);

        data.size = 1ull << 32;
        seen = 0;
        EXPECT_EQ(readPackedData(fd.get(), data, count), c.claimingMore);
        EXPECT_LE(seen, unpackedBound(data.method, data.packedSize));
    }
}

} // namespace
