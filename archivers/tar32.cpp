// Tar: the Tar archiver plugin.
#include "LibarchiveSource.h"
#include "PluginExports.h"

namespace {

std::unique_ptr<archivers::EntrySource> makeSource()
{
    return archivers::makeLibarchiveSource(archivers::ArchiveFormat::Tar);
}

const archivers::PluginKind &pluginKind()
{
    static const archivers::PluginKind kind{makeSource, {}};
    return kind;
}

} // namespace

VEMO_ARCHIVER_DEFINE(Tar, pluginKind)
