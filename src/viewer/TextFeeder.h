#pragma once

#include <deque>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "util/TextFold.h"

class QPlainTextEdit;
class QTextDocument;

// Puts a long text into a read-only text box in parts: the start at once,
// the rest from the event loop. Laying out a text costs a few microseconds
// a line, so a long file would otherwise hold the window for as long as its
// whole text takes before even its first lines show.
class TextFeeder : public QObject {
public:
    explicit TextFeeder(QPlainTextEdit *box);

    // A text made ready for the box, and a stretch of it to show selected
    // (in the box's positions: a broken line adds one, CR LF counts one).
    struct Prepared {
        QString text;
        std::optional<TextFold::Span> hit;
    };

    // Replaces what the box shows and whatever was still to come; hit, in
    // the units of text, shows selected and scrolled into view as soon as
    // the box holds it.
    void setText(QString text, std::optional<TextFold::Span> hit = {});
    // The same for a text that prepare has made ready, off the window's
    // thread when it is long.
    void setPreparedText(Prepared prepared);
    static Prepared prepare(QString text, std::optional<TextFold::Span> hit = {});
    // Puts in nothing more: another file is shown now.
    void stop();
    bool isFeeding() const { return m_timer.isActive(); }

    // Characters put in at a time: a few milliseconds of layout each.
    static constexpr qsizetype PartChars = 128 * 1024;
    // Longer lines show broken into lines of this length: the box lays out
    // a line whole each time it grows or shows, so a file of one line of
    // many megabytes would hold the window for minutes.
    static constexpr qsizetype MaxLineChars = 4096;
    // Freeing a document's text costs some 20 ms a million characters of
    // lines: a larger one is swapped for a new document and emptied in parts.
    static constexpr int LargeDocumentChars = 4'000'000;
    static constexpr int EmptiedChars = 512 * 1024;

private:
    // cuts gets the text's positions before which a line end went in.
    static QString withLongLinesBroken(QString text, std::vector<qsizetype> *cuts = nullptr);
    static std::optional<TextFold::Span> hitInBox(const QString &prepared, const std::vector<qsizetype> &cuts,
                                                  std::optional<TextFold::Span> hit);
    QString nextPart();
    void feedNext();
    void showHitWhenHeld();
    void retireLargeDocument();
    void emptyRetired();

    QPlainTextEdit *m_box;
    QString m_text;
    qsizetype m_done = 0;
    std::optional<TextFold::Span> m_hit; // still to show
    QTimer m_timer;
    std::deque<QPointer<QTextDocument>> m_retired;
    QTimer m_emptying;
};
