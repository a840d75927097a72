#pragma once

namespace archivers {

// The formats libarchive reads for our plugins.
enum class ArchiveFormat { Zip, Cab, Tar, Rar };

} // namespace archivers
