#pragma once

#include "platform/UniqueFd.h"

namespace archivers {

// The program's own descriptor holder: it needs nothing but POSIX.
using platform::UniqueFd;

// Opens a regular file for reading; a FIFO or device never blocks the caller.
UniqueFd openRegularFile(const char *path);

} // namespace archivers
