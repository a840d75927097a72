/*
 * Runs a real viewer window for the tests and makes and compares their pictures. The constructor
 * routes message boxes into a list and waits until the window is exposed; tests then write files,
 * let the viewer show them and read the result back from its child widgets by object name.
 */
#include "ViewerTestSupport.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace viewertest {

ViewerHarness::ViewerHarness() : m_folderPath(m_folder.path()), m_viewer(std::make_unique<frmImgTxt>())
{
    // Set before any file is shown, so failures end up in the list as "caption|text".
    m_viewer->setMessageBox(
        [this](const QString &text, const QString &caption) { m_messages << caption + u'|' + text; });
    m_viewer->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_viewer.get()));
}

ViewerHarness::~ViewerHarness() = default;

QString ViewerHarness::write(const QString &relativePath, const QByteArray &content) const
{
    const QString path = m_folderPath + u'/' + relativePath;
    // QFile does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
    return path;
}

QString ViewerHarness::visiblePanel() const
{
    QStringList shown;
    for (const char *name : {"picCntBmp", "Text1", "picCntWav", "picCntAvi", "picInfo"}) {
        const auto *panel = control<QWidget>(name);
        if (panel && panel->isVisibleTo(m_viewer.get()))
            shown << QString::fromLatin1(name);
    }
    // Two visible panels give "picCntBmp,Text1", which matches no single name, so a test expecting
    // one panel fails.
    return shown.join(u',');
}

QImage ViewerHarness::picture() const
{
    return control<QLabel>("picBmp")->pixmap().toImage();
}

QString ViewerHarness::labelText(const char *name) const
{
    return control<QLabel>(name)->text();
}

QImage patternImage(int width, int height, int colours)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int index = y * width + x;
            if (colours > 0) {
                // Colours repeat in pixel order. As 97 is odd, red alone tells up to 256 of them
                // apart.
                const int c = index % colours;
                image.setPixel(x, y, qRgb((c * 97) % 256, (c * 53 + 40) % 256, (c * 29 + 200) % 256));
            } else {
                // qMax avoids dividing by zero when a side is one pixel long.
                image.setPixel(x, y, qRgb((x * 255) / qMax(1, width - 1), (y * 255) / qMax(1, height - 1),
                                          (index * 37) % 256));
            }
        }
    }
    return image;
}

int largestDifference(const QImage &expected, const QImage &actual, bool withAlpha)
{
    if (expected.size() != actual.size())
        return 1000;
    int largest = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = expected.pixel(x, y);
            const QRgb b = actual.pixel(x, y);
            largest = std::max({largest, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                                qAbs(qBlue(a) - qBlue(b)), withAlpha ? qAbs(qAlpha(a) - qAlpha(b)) : 0});
        }
    }
    return largest;
}

} // namespace viewertest
