// Unlha: the LZH archiver plugin, over liblhasa.
#include "LzhSource.h"
#include "PluginExports.h"

namespace {

const archivers::PluginKind &pluginKind()
{
    static const archivers::PluginKind kind{archivers::makeLzhSource, {"-a1", "-c0", "-jc1"}};
    return kind;
}

} // namespace

VEMO_ARCHIVER_DEFINE(Unlha, pluginKind)
