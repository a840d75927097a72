#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

#include "search/ResultItem.h"

class QIODevice;

// The result list written to a file, for a spreadsheet or a script.
namespace ResultExport {

// CSV: RFC 4180 quoting, UTF-8 with a byte order mark (the spreadsheets
// Japanese users open it in take UTF-8 by it), and a text cell that would
// read as a formula starts with an apostrophe (names only: no other cell can
// hold outside text that starts so). TSV: plain UTF-8, each cell
// as it is but for tab, line feed, carriage return and backslash, written
// \t, \n, \r and \\.
enum class Format { Csv, Tsv };

struct Row {
    ResultItem item;
    // The byte count; none for a folder.
    std::optional<qint64> bytes;
};

// TSV for a name ending in .tsv or .txt, else CSV.
Format FormatOfFileName(const QString &fileName);

// A header line (the list's seven column headers and "フルパス"), then one
// line per row in order: the seven cells with the size as a plain number
// (empty for a folder), then the full path. False when the device failed.
bool Write(QIODevice &out, Format format, int rowCount, const std::function<Row(int)> &rowAt);

} // namespace ResultExport
