#include "viewer/TextFeeder.h"

#include <algorithm>

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// A marker pen's yellow, legible under black text in either palette.
const QColor HitBackground(255, 226, 64);
}

TextFeeder::TextFeeder(QPlainTextEdit *box) : QObject(box), m_box(box)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TextFeeder::feedNext);
    m_emptying.setInterval(0);
    connect(&m_emptying, &QTimer::timeout, this, &TextFeeder::emptyRetired);
}

void TextFeeder::setText(QString text, std::optional<TextFold::Span> hit)
{
    setPreparedText(prepare(std::move(text), hit));
}

TextFeeder::Prepared TextFeeder::prepare(QString text, std::optional<TextFold::Span> hit)
{
    std::vector<qsizetype> cuts;
    Prepared prepared{withLongLinesBroken(std::move(text), hit ? &cuts : nullptr), std::nullopt};
    prepared.hit = hitInBox(prepared.text, cuts, hit);
    return prepared;
}

// The box makes one block end of CR LF; a line end put in before a hit's
// character moves it on by one.
std::optional<TextFold::Span> TextFeeder::hitInBox(const QString &prepared, const std::vector<qsizetype> &cuts,
                                                   std::optional<TextFold::Span> hit)
{
    if (!hit || hit->length <= 0)
        return std::nullopt;
    const auto shifted = [&](qsizetype at) {
        return at + qsizetype(std::upper_bound(cuts.begin(), cuts.end(), at) - cuts.begin());
    };
    const qsizetype start = shifted(hit->offset);
    const qsizetype end = shifted(hit->offset + hit->length - 1) + 1;
    if (end > prepared.size())
        return std::nullopt;
    // The line end of a CR LF is no position of its own.
    const auto joinedIn = [&](qsizetype from, qsizetype to) {
        qsizetype count = 0;
        for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i)
            count += prepared.at(i) == u'\n' && prepared.at(i - 1) == u'\r';
        return count;
    };
    const qsizetype before = joinedIn(0, start);
    return TextFold::Span{start - before, end - start - joinedIn(start, end)};
}

void TextFeeder::stop()
{
    m_timer.stop();
    m_text.clear();
    m_done = 0;
    m_hit.reset();
}

void TextFeeder::setPreparedText(Prepared prepared)
{
    m_timer.stop();
    m_text = std::move(prepared.text);
    m_done = 0;
    m_hit = prepared.hit;
    m_box->setExtraSelections({});
    retireLargeDocument();
    m_box->setPlainText(nextPart());
    showHitWhenHeld();
    if (m_done < m_text.size())
        m_timer.start();
    else
        m_text.clear();
}

// Selected, marked so that it shows while the box has no focus too, and in
// the middle of the view.
void TextFeeder::showHitWhenHeld()
{
    if (!m_hit || m_box->document()->characterCount() <= m_hit->offset + m_hit->length)
        return;
    QTextCursor cursor(m_box->document());
    cursor.setPosition(int(m_hit->offset));
    cursor.setPosition(int(m_hit->offset + m_hit->length), QTextCursor::KeepAnchor);
    m_hit.reset();
    m_box->setTextCursor(cursor);
    QTextEdit::ExtraSelection mark;
    mark.cursor = cursor;
    mark.format.setBackground(HitBackground);
    mark.format.setForeground(Qt::black);
    m_box->setExtraSelections({mark});
    m_box->centerCursor();
    m_box->ensureCursorVisible();
}

QString TextFeeder::withLongLinesBroken(QString text, std::vector<qsizetype> *cuts)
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
            if (cuts)
                cuts->push_back(cut);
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
        // A line end found before m_done belongs to a part already shown, so the part is then cut
        // at PartChars.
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
    showHitWhenHeld();
    if (m_done >= m_text.size()) {
        m_timer.stop();
        m_text.clear();
    }
}
