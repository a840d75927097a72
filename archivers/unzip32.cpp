// UnZip: the Zip archiver plugin.
#include "LibarchivePlugin.h"

VEMO_LIBARCHIVE_ARCHIVER_DEFINE(UnZip, Zip, "-s", "-V", "-i", "-C")
