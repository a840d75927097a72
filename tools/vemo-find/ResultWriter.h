#pragma once

#include "search/FoundEntry.h"

#include <QByteArrayView>

#include <cstdio>
#include <string>

// Writes rows straight from the walk's numbers and bytes into UTF-8: the
// list's seven texts and the tag, tab-separated (with every control
// character, tab and newline among them, and the backslash escaped), or as
// one JSON object per line.
class ResultWriter {
public:
    struct Options {
        bool json = false;
        bool bytes = false; // the byte count in place of the size text
    };

    ResultWriter(std::FILE *out, Options options);
    ResultWriter(const ResultWriter &) = delete;
    ResultWriter &operator=(const ResultWriter &) = delete;
    ~ResultWriter();

    void write(const FoundEntry &entry);
    void flush();

private:
    void appendFolder(const FolderNode *folder);
    void appendField(QByteArrayView utf8);
    void appendName(QByteArrayView raw, bool inArchive);

    std::FILE *m_out;
    Options m_options;
    std::string m_buffer;
    // The folder text of the last folder written, as its field's bytes.
    FolderNode::Ptr m_folder;
    std::string m_folderField;
};

// One text as a field of either form: tab-separated (tab, newline, every
// other control character and the backslash escaped, \t, \n, \r, \\, \xHH
// and \u00HH) or a JSON string's inside (quotes, backslash and controls
// escaped). For tests: the writer escapes the same way.
std::string escapeTabField(QByteArrayView utf8);
std::string escapeJsonString(QByteArrayView utf8);
