// Tar: the Tar archiver plugin.
#include "LibarchivePlugin.h"

VEMO_LIBARCHIVE_ARCHIVER_DEFINE(Tar, Tar)
