#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "archive/ArchiverApi.h"
#include "platform/DynamicLibrary.h"

// The file each archiver kind is known by (in messages and look-ups) and the
// prefix of its calls.
struct ArchiverDll {
    const char *fileName;
    const char *prefix;
};

namespace ArchiverDlls {
inline constexpr ArchiverDll Unlha{"UNLHA32.DLL", "Unlha"};
inline constexpr ArchiverDll UnZip{"UNZIP32.DLL", "UnZip"};
inline constexpr ArchiverDll Cab{"CAB32.DLL", "Cab"};
inline constexpr ArchiverDll Unarj{"UNARJ32.DLL", "Unarj"};
inline constexpr ArchiverDll Tar{"TAR32.DLL", "Tar"};
inline constexpr ArchiverDll Unrar{"UNRAR32.DLL", "Unrar"};
inline constexpr const char *Bz2Lib = "BZ2LIB.DLL";
} // namespace ArchiverDlls

// One archiver plugin with its calls bound. Load it for each use: the
// program looks its plugins up before every use.
class ArchiverLibrary {
public:
    // The plugin found on the search path for dll, or nothing when none is
    // found, it cannot be loaded, or it lacks one of the calls; callers treat
    // all three as a missing plugin.
    static std::optional<ArchiverLibrary> find(const ArchiverDll &dll);
    static std::optional<ArchiverLibrary> load(const QString &path, const QString &prefix);

    int GetRunning() const { return m_calls.getRunning(); }
    HARC OpenArchive(quintptr hwnd, const QByteArray &rawPath, uint32_t mode) const;
    int FindFirst(HARC harc, const char *wildcard, ArchiveEntryInfo *info) const;
    int FindNext(HARC harc, ArchiveEntryInfo *info) const;
    // Seconds of local wall-clock time; the 64-bit call when the plugin has it.
    qint64 GetCreateTime(HARC harc) const;
    qint64 GetWriteTime(HARC harc) const;
    qint64 GetAccessTime(HARC harc) const;
    int GetAttribute(HARC harc) const { return m_calls.getAttribute(harc); }
    int CloseArchive(HARC harc) const { return m_calls.closeArchive(harc); }
    // The 64-bit size when the plugin has the call, else the record's 32 bits.
    quint64 GetOriginalSize(HARC harc, const ArchiveEntryInfo &info) const;
    int Command(quintptr hwnd, const QByteArray &cmdLine, char *output, uint32_t outputSize) const;

private:
    struct Calls {
        ArcGetRunningFn getRunning;
        ArcOpenArchiveFn openArchive;
        ArcFindFirstFn findFirst;
        ArcFindNextFn findNext;
        ArcGetTimeFn getCreateTime;
        ArcGetTimeFn getWriteTime;
        ArcGetTimeFn getAccessTime;
        ArcGetAttributeFn getAttribute;
        ArcCloseArchiveFn closeArchive;
        ArcCommandFn command;
        // Optional: older plugins have only the 32-bit calls.
        ArcGetSizeExFn getOriginalSizeEx;
        ArcGetTimeExFn getCreateTimeEx;
        ArcGetTimeExFn getWriteTimeEx;
        ArcGetTimeExFn getAccessTimeEx;
    };
    ArchiverLibrary(platform::DynamicLibrary library, const Calls &calls)
        : m_library(std::move(library)), m_calls(calls) {}
    static qint64 timeOf(HARC harc, ArcGetTimeExFn wide, ArcGetTimeFn narrow);

    platform::DynamicLibrary m_library;
    Calls m_calls;
};
