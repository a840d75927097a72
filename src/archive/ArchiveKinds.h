#pragma once

#include <QString>
#include <QtGlobal>

#include "archive/ArchiverLibrary.h"
#include "archive/ArchiverProcedure.h"
#include "archive/ExtensionList.h"

// The kinds of entry a search lists, one bit each in a kinds mask: plain
// folders and files, and the entries of each kind of archive.
namespace ArchiveKind {

inline constexpr qint32 Plain = 1, Lzh = 2, Zip = 4, Cab = 8, Arj = 16, Tar = 32, Rar = 64;
// Every archive kind, plain entries left out.
inline constexpr qint32 AllArchives = Lzh | Zip | Cab | Arj | Tar | Rar;

// One archive kind: the extensions that pick it, the plugin that both lists
// and extracts it, and what its extraction line holds.
struct Row {
    qint32 kind;
    ExtensionList extensions;
    ArchiverDll dll;
    Archiver::Procedure procedure;
    // nullptr: the line has no option part at all (TAR32.DLL).
    const char *extractionOptions;
};

// In the order of the bits. No extension is in two rows, so a look-up by
// extension does not depend on the order. LHA is listed through UNLHA32.DLL,
// so its entries are extracted there too. The TAR family also takes the
// bzip2 and xz forms users meet (TBZ, TBZ2, TXZ, XZ; "a.tar.xz" ends in XZ).
inline constexpr Row rows[] = {
    {Lzh, {"LZH", "LHA"}, ArchiverDlls::Unlha, Archiver::Procedure::Lzh, "-a1 -c0 -jc1"},
    {Zip, {"ZIP"}, ArchiverDlls::UnZip, Archiver::Procedure::Zip, "-s -V -i -C"},
    {Cab, {"CAB"}, ArchiverDlls::Cab, Archiver::Procedure::Cab, ""},
    {Arj, {"ARJ"}, ArchiverDlls::Unarj, Archiver::Procedure::Arj, ""},
    {Tar, {"TAR", "TGZ", "TAZ", "TBZ", "TBZ2", "TXZ", "BZ2", "GZ", "XZ", "Z"}, ArchiverDlls::Tar, Archiver::Procedure::Tar,
     nullptr},
    {Rar, {"RAR"}, ArchiverDlls::Unrar, Archiver::Procedure::Rar, "-u"},
};

// The row of an extension as FileOperation::GetExtension gives it (upper
// case, no dot); nothing for a file that is no archive.
const Row *rowForExtension(const QString &extension);
// The row of one archive kind bit; nothing for Plain, a mask of several bits
// or any other value.
const Row *rowForKind(qint32 kind);
const Row &rowForProcedure(Archiver::Procedure procedure);

} // namespace ArchiveKind
