#pragma once

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "viewer/frmImgTxt.h"

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace viewertest {

// The viewer window shown on the offscreen platform, with its message boxes
// recorded instead of shown, and a temporary folder for the files it shows.
class ViewerHarness {
public:
    ViewerHarness();
    ~ViewerHarness();

    frmImgTxt &viewer() { return *m_viewer; }
    const QString &folder() const { return m_folderPath; }

    // Writes a file (folders made on the way) under the folder; its full path.
    QString write(const QString &relativePath, const QByteArray &content = {}) const;

    template <class Control> Control *control(const char *name) const
    {
        return m_viewer->findChild<Control *>(QString::fromLatin1(name));
    }
    // The one panel that shows, by name; empty when none does.
    QString visiblePanel() const;
    // The picture that picBmp holds; null when it holds none.
    QImage picture() const;
    QString labelText(const char *name) const;

    // Every message shown, as "caption|text".
    const QStringList &messages() const { return m_messages; }

private:
    QTemporaryDir m_folder;
    QString m_folderPath;
    std::unique_ptr<frmImgTxt> m_viewer;
    QStringList m_messages;
};

// A small picture with every pixel different, as RGB32.
QImage patternImage(int width, int height, int colours = 0);
// Pixels of two pictures compared as RGB (alpha too when withAlpha); the
// largest channel difference.
int largestDifference(const QImage &expected, const QImage &actual, bool withAlpha = false);

} // namespace viewertest
