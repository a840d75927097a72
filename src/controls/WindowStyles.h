#pragma once

#include <QtGlobal>

// The window style bits every control's style word starts from.
namespace WindowStyles {

constexpr quint32 WS_CHILD = 0x40000000;
constexpr quint32 WS_VISIBLE = 0x10000000;
constexpr quint32 WS_CLIPSIBLINGS = 0x04000000;

} // namespace WindowStyles
