// Unarj: the ARJ archiver plugin. One file serves both names the program
// uses for it: the presence test's UNARJ32.DLL and the functions' UnARJ32J.DLL.
#include "ArjSource.h"
#include "PluginExports.h"

namespace {

const archivers::PluginKind &pluginKind()
{
    static const archivers::PluginKind kind{archivers::makeArjSource, {}};
    return kind;
}

} // namespace

VEMO_ARCHIVER_DEFINE(Unarj, pluginKind)
