/*
 * Loads an archiver plugin and passes calls on to it. find locates the file and hands it to load,
 * which looks up each call by name and gives an object only when the ten required ones are there.
 * The time and size getters prefer the optional 64-bit calls and fall back to the 32-bit data.
 */
#include "archive/ArchiverLibrary.h"

#include "archive/DllSearch.h"

namespace {

// Joins prefix and suffix into the exported name: "Cab" and "FindNext" give CabFindNext, and an
// empty suffix gives the command function, named by the prefix alone. The cast is unchecked, so Fn
// must match the plugin's real signature.
template <typename Fn>
Fn bind(const platform::DynamicLibrary &library, const QString &prefix, const char *suffix)
{
    const QByteArray name = prefix.toLatin1() + suffix;
    return reinterpret_cast<Fn>(library.symbol(name.constData()));
}

} // namespace

std::optional<ArchiverLibrary> ArchiverLibrary::find(const ArchiverDll &dll)
{
    const auto path = LocatePlugin(QString::fromLatin1(dll.fileName));
    if (!path)
        return std::nullopt;
    return load(*path, QString::fromLatin1(dll.prefix));
}

std::optional<ArchiverLibrary> ArchiverLibrary::load(const QString &path, const QString &prefix)
{
    auto library = platform::DynamicLibrary::open(path);
    if (!library)
        return std::nullopt;
    // The order must follow the fields of Calls. The three time calls share one type, so swapping
    // them would compile and mix up the times.
    const Calls calls{
        bind<ArcGetRunningFn>(*library, prefix, "GetRunning"),
        bind<ArcOpenArchiveFn>(*library, prefix, "OpenArchive"),
        bind<ArcFindFirstFn>(*library, prefix, "FindFirst"),
        bind<ArcFindNextFn>(*library, prefix, "FindNext"),
        bind<ArcGetTimeFn>(*library, prefix, "GetCreateTime"),
        bind<ArcGetTimeFn>(*library, prefix, "GetWriteTime"),
        bind<ArcGetTimeFn>(*library, prefix, "GetAccessTime"),
        bind<ArcGetAttributeFn>(*library, prefix, "GetAttribute"),
        bind<ArcCloseArchiveFn>(*library, prefix, "CloseArchive"),
        bind<ArcCommandFn>(*library, prefix, ""),
        bind<ArcGetSizeExFn>(*library, prefix, "GetOriginalSizeEx"),
        bind<ArcGetTimeExFn>(*library, prefix, "GetCreateTimeEx"),
        bind<ArcGetTimeExFn>(*library, prefix, "GetWriteTimeEx"),
        bind<ArcGetTimeExFn>(*library, prefix, "GetAccessTimeEx"),
    };
    // The four Ex calls are left out of this test: a plugin without them still loads, and the
    // getters test those pointers before use.
    const bool complete = calls.getRunning && calls.openArchive && calls.findFirst
        && calls.findNext && calls.getCreateTime && calls.getWriteTime && calls.getAccessTime
        && calls.getAttribute && calls.closeArchive && calls.command;
    if (!complete)
        return std::nullopt;
    // The pointers lead into the loaded library, so it moves into the object with them and stays
    // open as long as they are used.
    return ArchiverLibrary(std::move(*library), calls);
}

HARC ArchiverLibrary::OpenArchive(quintptr hwnd, const QByteArray &rawPath, uint32_t mode) const
{
    return m_calls.openArchive(hwnd, rawPath.constData(), mode);
}

int ArchiverLibrary::FindFirst(HARC harc, const char *wildcard, ArchiveEntryInfo *info) const
{
    return m_calls.findFirst(harc, wildcard, info);
}

int ArchiverLibrary::FindNext(HARC harc, ArchiveEntryInfo *info) const
{
    return m_calls.findNext(harc, info);
}

// Only a return of 1 makes the wide result count. A missing or failing wide call leads to the
// narrow one, whose seconds end at 2147483647.
qint64 ArchiverLibrary::timeOf(HARC harc, ArcGetTimeExFn wide, ArcGetTimeFn narrow)
{
    int64_t time = 0;
    if (wide && wide(harc, &time) == 1)
        return time;
    return narrow(harc);
}

qint64 ArchiverLibrary::GetCreateTime(HARC harc) const
{
    return timeOf(harc, m_calls.getCreateTimeEx, m_calls.getCreateTime);
}

qint64 ArchiverLibrary::GetWriteTime(HARC harc) const
{
    return timeOf(harc, m_calls.getWriteTimeEx, m_calls.getWriteTime);
}

qint64 ArchiverLibrary::GetAccessTime(HARC harc) const
{
    return timeOf(harc, m_calls.getAccessTimeEx, m_calls.getAccessTime);
}

// info must be the record of the entry harc stands on, since the fallback reads its size there.
// That field keeps the low 32 bits, so 5 GiB would show as 1 GiB.
quint64 ArchiverLibrary::GetOriginalSize(HARC harc, const ArchiveEntryInfo &info) const
{
    uint64_t size = 0;
    if (m_calls.getOriginalSizeEx && m_calls.getOriginalSizeEx(harc, &size) == 1)
        return size;
    return info.dwOriginalSize;
}

int ArchiverLibrary::Command(quintptr hwnd, const QByteArray &cmdLine, char *output,
                             uint32_t outputSize) const
{
    return m_calls.command(hwnd, cmdLine.constData(), output, outputSize);
}
