#pragma once

#include <QByteArray>
#include <QString>

#include "search/WalkedFolder.h"

// The disk entry whose Find event runs on this thread, so that the result
// filter can open the file through its folder's descriptor and take the
// contained-text decision made while the folder was read ahead.
struct ReportedEntry {
    const QString *dirName = nullptr; // the folder text the entry was read under
    const WalkedEntry *entry = nullptr;
    int folderFd = -1;                   // -1 when the folder is not open
    const QString *decidedFor = nullptr; // the text entry->content was decided for

    // Null outside a disk entry's Find.
    static const ReportedEntry *current();

    // Makes this the current entry for its lifetime.
    class Scope {
    public:
        explicit Scope(const ReportedEntry &entry);
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        ~Scope();

    private:
        const ReportedEntry *m_previous;
    };
};
