#include "ResultWriter.h"

#include <algorithm>
#include <iterator>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray tabSeparated(const ResultRow &row)
{
    const QString fields[] = {row.name,    row.folder,   row.size,     row.attributes,
                              row.created, row.modified, row.accessed, row.tag};
    QString line = escapeField(fields[0]);
    for (qsizetype i = 1; i < std::ssize(fields); ++i) {
        line += u'\t';
        line += escapeField(fields[i]);
    }
    line += u'\n';
    return line.toUtf8();
}

QByteArray jsonLine(const ResultRow &row)
{
    const QJsonObject object{
        {QStringLiteral("name"), row.name},         {QStringLiteral("folder"), row.folder},
        {QStringLiteral("size"), row.size},         {QStringLiteral("attributes"), row.attributes},
        {QStringLiteral("created"), row.created},   {QStringLiteral("modified"), row.modified},
        {QStringLiteral("accessed"), row.accessed}, {QStringLiteral("tag"), row.tag},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QString escapeField(const QString &text)
{
    const auto special = [](QChar c) { return c == u'\t' || c == u'\n' || c == u'\\'; };
    if (std::none_of(text.begin(), text.end(), special))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == u'\t')
            escaped += u"\\t";
        else if (c == u'\n')
            escaped += u"\\n";
        else if (c == u'\\')
            escaped += u"\\\\";
        else
            escaped += c;
    }
    return escaped;
}

ResultWriter::ResultWriter(std::FILE *out, bool json) : m_out(out), m_json(json)
{
}

void ResultWriter::write(const ResultRow &row)
{
    const QByteArray line = m_json ? jsonLine(row) : tabSeparated(row);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_out);
}
