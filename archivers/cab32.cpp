// Cab: the Cab archiver plugin.
#include "LibarchivePlugin.h"

VEMO_LIBARCHIVE_ARCHIVER_DEFINE(Cab, Cab)
