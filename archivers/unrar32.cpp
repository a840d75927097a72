// Unrar: the Rar archiver plugin.
#include "LibarchiveSource.h"
#include "PluginExports.h"

namespace {

std::unique_ptr<archivers::EntrySource> makeSource()
{
    return archivers::makeLibarchiveSource(archivers::ArchiveFormat::Rar);
}

const archivers::PluginKind &pluginKind()
{
    static const archivers::PluginKind kind{makeSource, {"-u"}};
    return kind;
}

} // namespace

VEMO_ARCHIVER_DEFINE(Unrar, pluginKind)
