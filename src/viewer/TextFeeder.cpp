#include "viewer/TextFeeder.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

TextFeeder::TextFeeder(QPlainTextEdit *box) : QObject(box), m_box(box)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TextFeeder::feedNext);
    m_emptying.setInterval(0);
    connect(&m_emptying, &QTimer::timeout, this, &TextFeeder::emptyRetired);
}

void TextFeeder::setText(QString text)
{
    setPreparedText(prepare(std::move(text)));
}

QString TextFeeder::prepare(QString text)
{
    return withLongLinesBroken(std::move(text));
}

void TextFeeder::stop()
{
    m_timer.stop();
    m_text.clear();
    m_done = 0;
}

void TextFeeder::setPreparedText(QString text)
{
    m_timer.stop();
    m_text = std::move(text);
    m_done = 0;
    retireLargeDocument();
    m_box->setPlainText(nextPart());
    if (m_done < m_text.size())
        m_timer.start();
    else
        m_text.clear();
}

QString TextFeeder::withLongLinesBroken(QString text)
{
    QString result;
    qsizetype copied = 0;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        while (lineEnd - lineStart > MaxLineChars) {
            // Never between the two halves of a surrogate pair.
            qsizetype cut = lineStart + MaxLineChars;
            if (text.at(cut).isLowSurrogate())
                --cut;
            if (copied == 0)
                result.reserve(text.size() + text.size() / MaxLineChars + 1);
            result += QStringView(text).mid(copied, cut - copied);
            result += u'\n';
            copied = lineStart = cut;
        }
        lineStart = lineEnd + 1;
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

// Up to the last line end within the next PartChars, never between the two
// halves of a surrogate pair.
QString TextFeeder::nextPart()
{
    const qsizetype rest = m_text.size() - m_done;
    qsizetype length = rest;
    if (rest > PartChars) {
        const qsizetype lineEnd = m_text.lastIndexOf(u'\n', m_done + PartChars - 1);
        length = lineEnd >= m_done ? lineEnd + 1 - m_done : PartChars;
        if (m_text.at(m_done + length - 1).isHighSurrogate())
            --length;
    }
    const QString part = m_text.mid(m_done, length);
    m_done += length;
    return part;
}

// The box gets a new document at once; the old one, no longer the box's
// child (which setDocument would delete there and then), goes in parts.
void TextFeeder::retireLargeDocument()
{
    QTextDocument *old = m_box->document();
    if (old->characterCount() < LargeDocumentChars)
        return;
    old->setParent(this);
    auto *fresh = new QTextDocument(m_box);
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    fresh->setDefaultFont(old->defaultFont());
    fresh->setUndoRedoEnabled(false);
    m_box->setDocument(fresh);
    // Its layout goes with it at the end: deleting that now costs as much as a part.
    m_retired.emplace_back(old);
    m_emptying.start();
}

void TextFeeder::emptyRetired()
{
    QTextDocument *document = m_retired.empty() ? nullptr : m_retired.front().data();
    if (document) {
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.setPosition(qMax(0, cursor.position() - EmptiedChars), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (!document || document->characterCount() <= 1) {
        delete document;
        m_retired.pop_front();
    }
    if (m_retired.empty())
        m_emptying.stop();
}

void TextFeeder::feedNext()
{
    QTextCursor end(m_box->document());
    end.movePosition(QTextCursor::End);
    end.insertText(nextPart());
    if (m_done >= m_text.size()) {
        m_timer.stop();
        m_text.clear();
    }
}
