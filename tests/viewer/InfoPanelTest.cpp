#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QScopeGuard>

#include "viewer/RegistryBuffer.h"
#include "ViewerTestSupport.h"

using viewertest::ViewerHarness;

namespace {

// Opaque pixels of the icon box inside and outside its top-left 32 × 32.
std::pair<int, int> drawnPixels(const QLabel *box)
{
    const QImage image = box->pixmap().toImage();
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++(x < 32 && y < 32 ? inside : outside);
    return {inside, outside};
}

TEST(InfoPanel, NameTypeAndIconOfTheFile)
{
    // The types read in Japanese in any locale: here an English one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    ViewerHarness ui;
    struct Case {
        const char *path;
        const char *name;
        const char *type;
        bool icon;
    };
    const Case cases[] = {
        {"docs/readme.txt", "readme.txt", "平文テキストドキュメント", true},
        {"docs/README.TXT", "README.TXT", "平文テキストドキュメント", true},
        {"report.pdf", "report.pdf", "PDF ドキュメント", true},
        {"a.b/readme", "readme", "", true},             // no dot: the key "." alone
        {"data.zzqx", "data.zzqx", "", true},           // an extension nobody knows
        {"trailing.", "trailing.", "", true},           // the empty extension
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        ui.viewer().ImageTextPrint(ui.write(QString::fromUtf8(c.path), "text\n"));
        EXPECT_EQ(ui.labelText("Label5"), QString::fromUtf8(c.name));
        EXPECT_EQ(ui.labelText("Label19"), QString::fromUtf8(c.type));
        // A label that shows a value is read out as that value.
        EXPECT_EQ(ui.control<QLabel>("Label5")->accessibleName(), QString::fromUtf8(c.name));
        EXPECT_EQ(ui.control<QLabel>("Label19")->accessibleName(), QString::fromUtf8(c.type));
        const auto [inside, outside] = drawnPixels(ui.control<QLabel>("picIcon"));
        EXPECT_EQ(inside > 0, c.icon);
        EXPECT_EQ(outside, 0);
    }
    EXPECT_EQ(ui.visiblePanel(), QStringLiteral("picInfo"));

    // A file that is not there has no icon; a path ending in "/" no name.
    ui.viewer().ImageTextPrint(ui.folder() + QStringLiteral("/gone.mid"));
    EXPECT_EQ(ui.labelText("Label5"), QStringLiteral("gone.mid"));
    EXPECT_EQ(drawnPixels(ui.control<QLabel>("picIcon")).first, 0);
    ui.viewer().ImageTextPrint(ui.folder() + QStringLiteral("/docs/"));
    EXPECT_EQ(ui.labelText("Label5"), QString());
    EXPECT_EQ(ui.labelText("Label19"), QString());
}

TEST(InfoPanel, DescriptionsLongerThanTheBufferReadAsNothing)
{
    // 80 bytes of CP932, the closing NUL included.
    struct Case {
        QString value;
        bool fits;
    };
    const Case cases[] = {
        {QString(79, u'a'), true},
        {QString(80, u'a'), false},
        {QString(39, QChar(0x6587)), true},  // 78 bytes: two per kanji
        {QString(40, QChar(0x6587)), false}, // 80 bytes
        {QString(79, QChar(0xFF71)), true},  // half-width kana take one byte
        {QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(fitsRegistryBuffer(c.value), c.fits);
    }
}

} // namespace
