#pragma once

namespace Archiver {

// The extraction procedures, one per archiver plugin. Apart from the
// Archiver module so that the table of archive kinds can name them without
// reaching for extraction itself.
enum class Procedure { Lzh, Zip, Cab, Arj, Tar, Rar };

} // namespace Archiver
