#pragma once

#include <QString>

#include <cstdio>

// One listed entry as the result list holds it: seven texts and the tag.
struct ResultRow {
    QString name;
    QString folder;
    QString size;
    QString attributes;
    QString created;
    QString modified;
    QString accessed;
    QString tag;
};

// Writes rows tab-separated (tab, newline and backslash escaped) or as one
// JSON object per line.
class ResultWriter {
public:
    ResultWriter(std::FILE *out, bool json);
    void write(const ResultRow &row);

private:
    std::FILE *m_out;
    bool m_json;
};

// Tab, newline and backslash as \t, \n and \\ so that a row stays one line.
QString escapeField(const QString &text);
