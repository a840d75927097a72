// Unlha: the Lzh archiver plugin.
#include "LibarchivePlugin.h"

VEMO_LIBARCHIVE_ARCHIVER_DEFINE(Unlha, Lzh, "-a1", "-c0", "-jc1")
