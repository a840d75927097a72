/*
 * Turns one prefix and one plugin description into a full set of C functions, each a thin
 * forwarder to the shared calls. KIND() is evaluated on each open, command and entry read, before
 * the shared function starts; calls on an open handle do not need it, as the handle already has
 * its reader. The unnamed parameters are accepted for the convention and ignored. Use the macro at
 * global scope and once per prefix, since it defines functions. When adding an export, end each
 * line but the last with a backslash and put no // comment inside: joined lines would make it
 * swallow the rest of the macro.
 */
#pragma once

#include "ArchiverApi.h"
#include "CallGuard.h"
#include "EntryReading.h"
#include "PluginCalls.h"

// C linkage keeps the name unmangled, so a host can look it up as plain text, and default
// visibility keeps the symbol exported even when the plugin is built with hidden visibility. It
// goes in front of a single definition. In the macro below, names are pasted from the prefix: with
// P as Foo, P##GetRunning becomes FooGetRunning, while P alone becomes the command function Foo. C
// linkage allows no overloads, which is why the 64-bit time calls and the read call with a listing
// callback carry names of their own. Both read exports end in the same readEntries, one leaving
// the last argument at its default.
#define VEMO_EXPORT extern "C" __attribute__((visibility("default")))

// Defines every export of the calling convention for prefix P over the shared
// calls, with the plugin described by KIND (a function giving its PluginKind).
// P##SetCallHook is ours: tests use it to run code while a call is in progress.
#define VEMO_ARCHIVER_DEFINE(P, KIND)                                                                     \
    extern "C" {                                                                                          \
    VEMO_ARCHIVER_DECLARE(P)                                                                              \
    }                                                                                                     \
    VEMO_EXPORT int P##GetRunning(void) { return archivers::callsInProgress(); }                          \
    VEMO_EXPORT HARC P##OpenArchive(uintptr_t, const char *path, uint32_t)                                \
    {                                                                                                     \
        return archivers::openArchive(KIND(), path);                                                      \
    }                                                                                                     \
    VEMO_EXPORT int P##FindFirst(HARC harc, const char *wildcard, ArchiveEntryInfo *info)                 \
    {                                                                                                     \
        return archivers::findFirst(harc, wildcard, info);                                                \
    }                                                                                                     \
    VEMO_EXPORT int P##FindNext(HARC harc, ArchiveEntryInfo *info) { return archivers::findNext(harc, info); } \
    VEMO_EXPORT int32_t P##GetCreateTime(HARC harc)                                                       \
    {                                                                                                     \
        return archivers::getTime(harc, archivers::TimeKind::Create);                                     \
    }                                                                                                     \
    VEMO_EXPORT int32_t P##GetWriteTime(HARC harc) { return archivers::getTime(harc, archivers::TimeKind::Write); } \
    VEMO_EXPORT int32_t P##GetAccessTime(HARC harc)                                                       \
    {                                                                                                     \
        return archivers::getTime(harc, archivers::TimeKind::Access);                                     \
    }                                                                                                     \
    VEMO_EXPORT int P##GetAttribute(HARC harc) { return archivers::getAttribute(harc); }                  \
    VEMO_EXPORT int P##CloseArchive(HARC harc) { return archivers::closeArchive(harc); }                  \
    VEMO_EXPORT int P(uintptr_t, const char *cmdLine, char *output, uint32_t outputSize)                  \
    {                                                                                                     \
        return archivers::runCommand(KIND(), cmdLine, output, outputSize);                                \
    }                                                                                                     \
    VEMO_EXPORT int P##GetOriginalSizeEx(HARC harc, uint64_t *size)                                       \
    {                                                                                                     \
        return archivers::getOriginalSizeEx(harc, size);                                                  \
    }                                                                                                     \
    VEMO_EXPORT int P##GetCreateTimeEx(HARC harc, int64_t *time)                                          \
    {                                                                                                     \
        return archivers::getTimeEx(harc, archivers::TimeKind::Create, time);                             \
    }                                                                                                     \
    VEMO_EXPORT int P##GetWriteTimeEx(HARC harc, int64_t *time)                                           \
    {                                                                                                     \
        return archivers::getTimeEx(harc, archivers::TimeKind::Write, time);                              \
    }                                                                                                     \
    VEMO_EXPORT int P##GetAccessTimeEx(HARC harc, int64_t *time)                                          \
    {                                                                                                     \
        return archivers::getTimeEx(harc, archivers::TimeKind::Access, time);                             \
    }                                                                                                     \
    VEMO_EXPORT int P##ReadEntries(const char *archivePath, const char *pattern, const ArcReadLimits *limits,     \
                                   ArcReadCallback callback, void *context)                               \
    {                                                                                                     \
        return archivers::readEntries(KIND(), archivePath, pattern, limits, callback, context);           \
    }                                                                                                     \
    VEMO_EXPORT int P##ReadEntriesListed(const char *archivePath, const char *pattern,                    \
                                         const ArcReadLimits *limits, ArcListCallback listed,             \
                                         ArcReadCallback callback, void *context)                         \
    {                                                                                                     \
        return archivers::readEntries(KIND(), archivePath, pattern, limits, callback, context, listed);   \
    }                                                                                                     \
    VEMO_EXPORT void P##SetCallHook(archivers::CallHook hook, void *context)                              \
    {                                                                                                     \
        archivers::setCallHook(hook, context);                                                            \
    }
