// Damaged and hostile files end in no picture, never in a crash, a hang or
// a picture larger than the caps.
#include <gtest/gtest.h>

#include <initializer_list>

#include "viewer/metafile/MetafilePlayer.h"
#include "MetafileProbe.h"
#include "MetafileWriter.h"
#include "HostileMetafiles.h"

#include <thread>

using namespace metafile::test;

namespace {

QByteArray bigDibHeader(int width, int height)
{
    // These fields add up to the 40 bytes the first one states; callers append the bits.
    return Fields().u32(40).u32(quint32(width)).u32(quint32(height)).u16(1).u16(24).u32(0).u32(0)
        .u32(0).u32(0).u32(0).u32(0).data();
}

// An EMR_STRETCHDIBITS: a square of sourceSide from a DIB square of dibSide
// whose bits are said to stand at bitsAt, onto a square of destSide.
Fields stretchDiBits(quint32 sourceSide, quint32 bitsAt, quint32 destSide, int dibSide)
{
    Fields f;
    f.u32(0).u32(0).u32(9).u32(9).u32(0).u32(0).u32(0).u32(0).u32(sourceSide).u32(sourceSide);
    // Offsets count from the start of the record, its 8 bytes of type and size included: 8 + 40 +
    // 32 puts the DIB header at 80, and its 40 bytes put the bits at 120. A field added or dropped
    // above moves both.
    f.u32(80).u32(40).u32(bitsAt).u32(4).u32(0).u32(0x00CC0020).u32(destSide).u32(destSide);
    f.bytes(bigDibHeader(dibSide, dibSide)).u32(0);
    return f;
}

struct DamagedFile {
    const char *name;
    QByteArray bytes;
};

void expectNoPicture(std::initializer_list<DamagedFile> files)
{
    for (const DamagedFile &file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_FALSE(metafile::render(file.bytes));
    }
}

// A copy of start with the records add writes, finished with the end record
// unless eof is false.
template <class Writer, class Add>
QByteArray written(Writer start, Add add, bool eof = true)
{
    // start came in by value, so records added here never reach the caller's writer and one case
    // can't leak into the next.
    add(start);
    return start.finish(eof);
}

// A playback of seconds asked to stop (another file is shown) ends with nothing.
TEST(MetafileHostileTest, PlaybackAskedToStopGivesNoPicture)
{
    const QByteArray dashed = dashedLinesWmf();
    std::stop_source before;
    before.request_stop();
    EXPECT_FALSE(metafile::render(dashed, before.get_token()));
    std::stop_source during;
    std::optional<QImage> picture;
    // The request may land before playback starts or in its midst, and both must give nothing. The
    // file has to take long enough to draw that render can't finish first, or picture would be
    // filled.
    std::thread playing([&] { picture = metafile::render(dashed, during.get_token()); });
    during.request_stop();
    // The thread writes picture through a reference, so it must be joined before picture is read.
    playing.join();
    EXPECT_FALSE(picture);
}

TEST(MetafileHostileTest, DamagedWmfGivesNoPicture)
{
    WmfWriter twoObjects;
    twoObjects.objects = 2;
    const auto wmf = [&](auto add, bool eof = true) { return written(twoObjects, add, eof); };
    expectNoPicture({
        {"polygon count past the record", wmf([](WmfWriter &w) { w.record(0x0324, {1000, 0, 0, 10, 10}); })},
        {"polypolygon counts past the record",
         wmf([](WmfWriter &w) { w.record(0x0538, {2, 3, 30000, 0, 0, 10, 0, 0, 10}); })},
        {"text count past the record", wmf([](WmfWriter &w) { w.record(0x0521, {200, 0x4141, 0, 0}); })},
        {"extended text count past the record",
         wmf([](WmfWriter &w) { w.record(0x0A32, {0, 0, 5000, 0, 0x4141}); })},
        {"record size 0", wmf([](WmfWriter &w) { w.rawRecord(0, 0x041B, QByteArray(8, '\0')); })},
        {"record size past the file", wmf([](WmfWriter &w) { w.rawRecord(0x7FFFFFFF, 0x041B, QByteArray(8, '\0')); })},
        {"object index past the table", wmf([](WmfWriter &w) { w.record(0x012D, {60000}); })},
        {"deleted index past the table", wmf([](WmfWriter &w) { w.record(0x01F0, {2}); })},
        {"bitmap larger than its bits", wmf([](WmfWriter &w) {
             // A 24-bit row of 10000 pixels takes 30000 bytes, so the header calls for 300,000,000
             // bytes of bits where four follow.
             w.record(0x0F43, Fields().u32(0x00CC0020).u16(0).u16(100).u16(100).u16(0).u16(0).u16(50).u16(50)
                                  .u16(0).u16(0).bytes(bigDibHeader(10000, 10000)).u32(0));
         })},
        {"colour table past the record", wmf([](WmfWriter &w) {
             // The colour table claims 200000 entries of four bytes, 800,000 bytes in all, yet the
             // record ends with the 40-byte header.
             w.record(0x0F43, Fields().u32(0x00CC0020).u16(0).u16(1).u16(1).u16(0).u16(0).u16(1).u16(1).u16(0).u16(0)
                                  .u32(40).u32(1).u32(1).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(200000).u32(0));
         })},
        {"no end record", wmf([](WmfWriter &w) { w.record(0x041B, {10, 10, 0, 0}); }, false)},
        {"header only, cut", QByteArray("\x01\x00\x09\x00\x00\x03", 6)},
        {"empty", QByteArray()},
        {"not a metafile", QByteArray("GIF89a\x01\x00\x01\x00")},
    });
}

TEST(MetafileHostileTest, DamagedEmfGivesNoPicture)
{
    EmfWriter threeHandles;
    // An EMF's handle count includes slot 0, which stands for the metafile itself. That leaves 1
    // and 2 for objects, so creating at 0 or 3 must fail.
    threeHandles.handles = 3;
    const auto emf = [&](auto add, bool eof = true) { return written(threeHandles, add, eof); };
    // The polygon's 0x40000000 points of 8 bytes come to 2^33 bytes, which is 0 in 32 bits: a
    // length check has to be done in a wider type.
    expectNoPicture({
        {"polygon count past the record",
         emf([](EmfWriter &w) { w.record(3, Fields().u32(0).u32(0).u32(9).u32(9).u32(0x40000000).u32(0).u32(0)); })},
        {"polypolygon counts past their total", emf([](EmfWriter &w) {
             // Added in 32 bits, the counts 2 and 0xFFFFFFFF wrap to 1, which is under the stated
             // total of 2.
             w.record(8, Fields().u32(0).u32(0).u32(9).u32(9).u32(2).u32(2).u32(2).u32(0xFFFFFFFF).u32(0).u32(0).u32(5).u32(5));
         })},
        {"text offset past the record", emf([](EmfWriter &w) {
             Fields f;
             f.u32(0).u32(0).u32(9).u32(9).u32(1).f32(1).f32(1).u32(0).u32(0).u32(4).u32(0x7FFFFFF0).u32(0);
             f.u32(0).u32(0).u32(0).u32(0).u32(0);
             w.record(84, f);
         })},
        {"record size 0", emf([](EmfWriter &w) { w.rawRecord(43, 0, {}); })},
        {"record size past the file", emf([](EmfWriter &w) { w.rawRecord(43, 0x7FFFFFF0, QByteArray(16, '\0')); })},
        {"object index past the table", emf([](EmfWriter &w) { w.record(37, Fields().u32(0x7FFFFFFF)); })},
        {"created at slot 0", emf([](EmfWriter &w) { w.record(39, Fields().u32(0).u32(0).u32(0).u32(0)); })},
        {"created past the table", emf([](EmfWriter &w) { w.record(39, Fields().u32(3).u32(0).u32(0).u32(0)); })},
        {"bitmap larger than its bits",
         emf([](EmfWriter &w) { w.record(81, stretchDiBits(100, 120, 50, 10000)); })},
        {"bitmap offset past the record",
         emf([](EmfWriter &w) { w.record(81, stretchDiBits(1, 0xFFFFFF00, 1, 1)); })},
        {"no end record", emf([](EmfWriter &w) { w.record(43, Fields().u32(0).u32(0).u32(9).u32(9)); }, false)},
    });
}

// Qt's filler costs about edges times rows when every edge crosses every
// row; such an outline fails the picture instead of freezing it.
TEST(MetafileHostileTest, OutlineTooComplexToFillGivesNoPicture)
{
    const auto zigzag = [](int points) {
        Fields f;
        f.u32(0).u32(0).u32(999).u32(999).u32(quint32(points));
        // 7919 and 1000 share no factor, so x visits all 1000 columns before it repeats, while y
        // jumps between top and bottom so that each edge spans the full height.
        for (int i = 0; i < points; ++i)
            f.u32(quint32(i * 7919 % 1000)).u32(i % 2 ? 999 : 0);
        EmfWriter w;
        w.width = 1000;
        w.height = 1000;
        w.record(3, f);
        return w.finish();
    };
    // About 1000 edges over 1000 rows make a million crossings and must still draw; 40000 edges
    // make 40 million and must not.
    EXPECT_TRUE(metafile::render(zigzag(1000)));
    EXPECT_FALSE(metafile::render(zigzag(40000)));
}

// Pattern brushes stay in memory while the table holds them: a file may
// make many, but not hold more than the cap at once.
TEST(MetafileHostileTest, PatternBrushesHeldPastTheCapGiveNoPicture)
{
    // A 256 × 256 run-length DIB that ends at once: tiny in the file, 64 K pixels drawn.
    const QByteArray dib = Fields().u32(40).u32(256).u32(256).u16(1).u16(8).u32(1).u32(0).u32(0).u32(0).u32(1)
                               .u32(0).u32(0).u8(0).u8(1).data();
    for (const bool deleteEach : {false, true}) {
        SCOPED_TRACE(deleteEach);
        WmfWriter w;
        // The table has more slots than the 300 brushes need, so running out of slots can't be
        // what fails the file. Held together they come to 300 × 65536, nearly 20 million pixels.
        w.objects = 400;
        for (int i = 0; i < 300; ++i) {
            // A new object takes the lowest free slot, so deleting slot 0 each time lets the next
            // brush reuse it, and only one is held at once.
            w.record(0x0142, Fields().u16(5).u16(0).bytes(dib));
            if (deleteEach)
                w.record(0x01F0, {0});
        }
        EXPECT_EQ(bool(metafile::render(w.finish())), deleteEach);
    }
}

TEST(MetafileHostileTest, EverySampleCutShortGivesNoPicture)
{
    for (const char *name : {"ja_sjis.wmf", "src_ja.wmf", "src_ja.emf", "ja_utf16.emf"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = readData(QString::fromLatin1(name));
        // The whole sample has to draw first, or the refusals below would prove nothing.
        ASSERT_TRUE(metafile::render(bytes));
        // Steps grow with the length, by one byte up to 8 and then to 10, 12 and so on, which
        // keeps the number of renders low. The last cut can fall well short of the end, hence the
        // separate check with one byte missing.
        for (qsizetype length = 0; length < bytes.size(); length += 1 + length / 8)
            EXPECT_FALSE(metafile::render(bytes.left(length))) << length;
        EXPECT_FALSE(metafile::render(bytes.chopped(1)));
    }
}

TEST(MetafileHostileTest, HugePicturesAreScaledIntoTheCaps)
{
    WmfWriter wmf;
    wmf.bbox = QRect(0, 0, 32000, 16000);
    wmf.unitsPerInch = 1; // 32000 inches wide
    wmf.record(0x041B, {16000, 32000, 0, 0});
    const auto picture = metafile::render(wmf.finish());
    ASSERT_TRUE(picture);
    EXPECT_LE(picture->width(), 4096);
    // For this 2:1 shape both caps meet: 4096 × 2048 is exactly 8 × 1024 × 1024.
    EXPECT_LE(qint64(picture->width()) * picture->height(), 8 * 1024 * 1024);
    EXPECT_EQ(picture->width(), 2 * picture->height());
}

} // namespace
