/*
 * Formats one found entry as a line of UTF-8 and writes it to a C stream. ResultWriter::write
 * picks the form by m_json: tabSeparated passes each text through escapeField, while jsonLine
 * leaves the escaping to QJsonDocument. Both end the line with a line feed.
 */
#include "ResultWriter.h"

#include <algorithm>
#include <iterator>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An empty text still leaves its tab, so later columns keep their places; the tag comes last, with
// no tab after it.
QByteArray tabSeparated(const ResultItem &item)
{
    QString line;
    for (const QString &text : item.text) {
        line += escapeField(text);
        line += u'\t';
    }
    line += escapeField(item.tag);
    line += u'\n';
    return line.toUtf8();
}

QByteArray jsonLine(const ResultItem &item)
{
    // In the order of item.text, which must hold at least these seven. QJsonObject sorts by key,
    // so the output order differs.
    static const QString keys[] = {QStringLiteral("name"),     QStringLiteral("folder"),
                                   QStringLiteral("size"),     QStringLiteral("attributes"),
                                   QStringLiteral("created"),  QStringLiteral("modified"),
                                   QStringLiteral("accessed")};
    QJsonObject object;
    for (qsizetype i = 0; i < std::ssize(keys); ++i)
        object.insert(keys[i], item.text[i]);
    object.insert(QStringLiteral("tag"), item.tag);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QString escapeField(const QString &text)
{
    // Must hold for every character the loop below changes, or the early return would let it
    // through.
    const auto special = [](QChar c) { return c == u'\\' || c.category() == QChar::Other_Control; };
    if (std::none_of(text.begin(), text.end(), special))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    // Tab, line feed and carriage return are control characters too, so they are tested before the
    // general case. Control characters end at U+009F, so two hex digits are enough: ESC becomes
    // \x1b. Doubling the backslash keeps a name that really contains \t distinct from one with a
    // tab.
    for (QChar c : text) {
        if (c == u'\t')
            escaped += u"\\t";
        else if (c == u'\n')
            escaped += u"\\n";
        else if (c == u'\r')
            escaped += u"\\r";
        else if (c == u'\\')
            escaped += u"\\\\";
        else if (c.category() == QChar::Other_Control)
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            escaped += c;
    }
    return escaped;
}

ResultWriter::ResultWriter(std::FILE *out, bool json) : m_out(out), m_json(json)
{
}

void ResultWriter::write(const ResultItem &item)
{
    const QByteArray line = m_json ? jsonLine(item) : tabSeparated(item);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_out);
}
