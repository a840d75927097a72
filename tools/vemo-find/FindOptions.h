#pragma once

#include "search/SearchCriteria.h"

#include <QString>
#include <QStringList>

#include <optional>

// What one run of vemo-find asks for, read from its command line.
struct FindOptions {
    SearchCriteria criteria;
    QString containedText;
    QString location;
    bool searchSub = false;
    qint32 kinds = ArchiveKind::Plain;
    bool bytes = false;
    bool countOnly = false;
    bool json = false;
    int readThreads = 0; // 0: the walker's default
};

struct ParsedCommandLine {
    std::optional<FindOptions> options; // empty for help, version or an error
    QString output;                     // help or version text for stdout
    QString error;                      // bad usage, for stderr
};

ParsedCommandLine parseFindCommandLine(const QStringList &arguments);
