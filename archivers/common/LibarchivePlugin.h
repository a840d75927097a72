#pragma once

#include "LibarchiveSource.h"
#include "PluginExports.h"

// Defines a plugin that reads through libarchive: export prefix P, the
// ArchiveFormat FORMAT, then the option texts its command line carries.
#define VEMO_LIBARCHIVE_ARCHIVER_DEFINE(P, FORMAT, ...)                                                      \
    namespace {                                                                                           \
    const archivers::PluginKind &pluginKind()                                                             \
    {                                                                                                     \
        static const archivers::PluginKind kind{                                                          \
            archivers::makeLibarchiveSourceFor<archivers::ArchiveFormat::FORMAT>, {__VA_ARGS__}};         \
        return kind;                                                                                      \
    }                                                                                                     \
    }                                                                                                     \
    VEMO_ARCHIVER_DEFINE(P, pluginKind)
