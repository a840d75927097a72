#pragma once

#include "ArchiverApi.h"
#include "PluginKind.h"

// The calls every plugin exports, shared; the plugin's own file binds them to
// its prefix. Each call counts itself for GetRunning and runs in C.UTF-8.
namespace archivers {

enum class TimeKind { Create, Write, Access };

HARC openArchive(const PluginKind &kind, const char *path);
int findFirst(HARC handle, const char *wildcard, ArchiveEntryInfo *info);
int findNext(HARC handle, ArchiveEntryInfo *info);
int32_t getTime(HARC handle, TimeKind kind);
int getTimeEx(HARC handle, TimeKind kind, int64_t *time);
int getAttribute(HARC handle);
int getOriginalSizeEx(HARC handle, uint64_t *size);
int closeArchive(HARC handle);
int runCommand(const PluginKind &kind, const char *cmdLine, char *output, uint32_t outputSize);

} // namespace archivers
