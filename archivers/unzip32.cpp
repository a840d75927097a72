// UnZip: the Zip archiver plugin.
#include "LibarchiveSource.h"
#include "PluginExports.h"

namespace {

std::unique_ptr<archivers::EntrySource> makeSource()
{
    return archivers::makeLibarchiveSource(archivers::ArchiveFormat::Zip);
}

const archivers::PluginKind &pluginKind()
{
    static const archivers::PluginKind kind{makeSource, {"-s", "-V", "-i", "-C"}};
    return kind;
}

} // namespace

VEMO_ARCHIVER_DEFINE(UnZip, pluginKind)
