// Unrar: the Rar archiver plugin.
#include "LibarchivePlugin.h"

VEMO_LIBARCHIVE_ARCHIVER_DEFINE(Unrar, Rar, "-u")
