#pragma once

#include "search/ResultItem.h"

#include <QString>

#include <cstdio>

// Writes rows tab-separated (tab, newline and backslash escaped) or as one
// JSON object per line.
class ResultWriter {
public:
    ResultWriter(std::FILE *out, bool json);
    void write(const ResultItem &item);

private:
    std::FILE *m_out;
    bool m_json;
};

// Tab, line feed, carriage return and backslash as \t, \n, \r and \\, and
// every other control character as \xHH, so that a row stays one line and a
// name's ESC or BEL never reaches the terminal.
QString escapeField(const QString &text);
