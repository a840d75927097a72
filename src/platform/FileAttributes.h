#pragma once

#include <QtGlobal>

// Windows attribute bits, as the walker and the archivers report them and the
// result filter, the criteria and the attribute text read them.
namespace FileAttribute {
inline constexpr qint32 ReadOnly = 0x01;
inline constexpr qint32 Hidden = 0x02;
inline constexpr qint32 System = 0x04;
inline constexpr qint32 Directory = 0x10;
inline constexpr qint32 Archive = 0x20;
inline constexpr qint32 Temporary = 0x100;
inline constexpr qint32 SymbolicLink = 0x400;
inline constexpr qint32 Compressed = 0x800;
} // namespace FileAttribute
