// Unlha: the Lzh archiver plugin.
#include "LibarchiveSource.h"
#include "PluginExports.h"

namespace {

std::unique_ptr<archivers::EntrySource> makeSource()
{
    return archivers::makeLibarchiveSource(archivers::ArchiveFormat::Lzh);
}

const archivers::PluginKind &pluginKind()
{
    static const archivers::PluginKind kind{makeSource, {"-a1", "-c0", "-jc1"}};
    return kind;
}

} // namespace

VEMO_ARCHIVER_DEFINE(Unlha, pluginKind)
