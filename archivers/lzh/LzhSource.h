#pragma once

#include <memory>

#include "EntrySource.h"

namespace archivers {

// Reads LZH archives with liblhasa: every header level and method lhasa
// knows, self-extracting files included; names, DOS attributes and sizes come
// from the headers' own bytes (see lzh/LzhHeaderFields.h).
std::unique_ptr<EntrySource> makeLzhSource();

} // namespace archivers
