// Feeds the input to the reader of lsar -j's listings, which picks the
// entries that unar decodes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "LsarListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto indexes = archivers::outside::readLsarListing(text);
    // Each entry at most one index; a listing gives no more entries than it has bytes.
    if (indexes && indexes->size() > size)
        abort();
    return 0;
}
