/*
 * Writes results to a device as CSV or TSV text. Write puts out the header and then asks rowAt for
 * each row in turn, so the caller need not hold them all at once. A row becomes a list of cell
 * texts in rowTexts, and line escapes these for the format, joins them and encodes them as UTF-8.
 * Header and rows must keep the same column order, with the full path last.
 */
#include "app/ResultExport.h"

#include <QIODevice>
#include <QStringList>

#include "app/ResultOpening.h"
#include "app/findlist/FindListModel.h"
#include "app/findlist/ResultRows.h"

namespace ResultExport {
namespace {

// A cell a spreadsheet would read as a formula (or a command) when it
// starts with one of these.
bool readsAsFormula(const QString &cell)
{
    return !cell.isEmpty()
           && (cell.front() == u'=' || cell.front() == u'+' || cell.front() == u'-' || cell.front() == u'@'
               || cell.front() == u'\t' || cell.front() == u'\r');
}

// guard: the cell holds outside text (a name), which may be made to read
// as a formula; the cells of our own making never do.
QString csvText(const QString &cell, bool guard)
{
    // The apostrophe goes in before the quoting, so that it ends up inside the quotes: =1,2
    // becomes '=1,2 and then "'=1,2".
    const QString text = guard && readsAsFormula(cell) ? u'\'' + cell : cell;
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString tsvText(const QString &cell)
{
    QString escaped;
    escaped.reserve(cell.size());
    for (const QChar c : cell) {
        // The backslash is escaped as well, so that a real tab (\t) and a backslash followed by a
        // t (\\t) stay distinct for a reader.
        switch (c.unicode()) {
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray line(Format format, const QStringList &texts, bool guardNames = false)
{
    QStringList cells;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The header is written with guardNames false; in rows only the name column gets the
        // guard.
        if (format == Format::Csv)
            cells << csvText(texts[i], guardNames && i == ResultRows::NameColumn);
        else
            cells << tsvText(texts[i]);
    }
    const QChar separator = format == Format::Csv ? u',' : u'\t';
    return (cells.join(separator) + (format == Format::Csv ? QStringLiteral("\r\n") : QStringLiteral("\n"))).toUtf8();
}

QStringList headerTexts()
{
    QStringList texts;
    for (const QString &header : FindListModel::headerTexts())
        texts << header;
    texts << QStringLiteral("フルパス");
    return texts;
}

QStringList rowTexts(const Row &row)
{
    QStringList texts;
    for (int column = 0; column < FindListModel::ColumnCount; ++column)
        texts << row.item.text[column];
    // Replaces the shown size copied by the loop, which must have filled the list first.
    texts[FindListModel::SizeColumn] = row.bytes ? QString::number(*row.bytes) : QString();
    texts << ResultOpening::FullPath(row.item);
    return texts;
}

} // namespace

Format FormatOfFileName(const QString &fileName)
{
    // Lowered first, so "A.TSV" counts as TSV; a name without a suffix falls to CSV.
    const QString lower = fileName.toLower();
    return lower.endsWith(QStringLiteral(".tsv")) || lower.endsWith(QStringLiteral(".txt")) ? Format::Tsv
                                                                                          : Format::Csv;
}

bool Write(QIODevice &out, Format format, int rowCount, const std::function<Row(int)> &rowAt)
{
    if (format == Format::Csv && out.write("\xEF\xBB\xBF") != 3)
        return false;
    // A negative result is the device's error. What was written before it stays in the device, and
    // discarding it is up to the caller.
    if (out.write(line(format, headerTexts())) < 0)
        return false;
    for (int i = 0; i < rowCount; ++i) {
        if (out.write(line(format, rowTexts(rowAt(i)), true)) < 0)
            return false;
    }
    return true;
}

} // namespace ResultExport
