#pragma once

#include <deque>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QPlainTextEdit;
class QTextDocument;

// Puts a long text into a read-only text box in parts: the start at once,
// the rest from the event loop. Laying out a text costs a few microseconds
// a line, so a long file would otherwise hold the window for as long as its
// whole text takes before even its first lines show.
class TextFeeder : public QObject {
public:
    explicit TextFeeder(QPlainTextEdit *box);

    // Replaces what the box shows and whatever was still to come.
    void setText(QString text);
    // The same for a text that prepare has made ready, off the window's
    // thread when it is long.
    void setPreparedText(QString text);
    static QString prepare(QString text);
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
    static QString withLongLinesBroken(QString text);
    QString nextPart();
    void feedNext();
    void retireLargeDocument();
    void emptyRetired();

    QPlainTextEdit *m_box;
    QString m_text;
    qsizetype m_done = 0;
    QTimer m_timer;
    std::deque<QPointer<QTextDocument>> m_retired;
    QTimer m_emptying;
};
