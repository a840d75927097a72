#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// The simple sound call: one WAV sound at a time, played on the default
// audio output.
namespace platform {

constexpr quint32 SND_ASYNC = 0x0001;
constexpr quint32 SND_NODEFAULT = 0x0002;
constexpr quint32 SND_LOOP = 0x0008;
constexpr quint32 SND_NOSTOP = 0x0010;

// Starts the WAV file soundName and returns at once (every sound plays
// asynchronously); nonzero when it started. With SND_NOSTOP nothing starts
// while a sound started here still plays; otherwise that sound stops first.
// A file that cannot be played, or no audio output at all, gives 0 and
// silence. No name with flags 0 stops the sound (result 1).
int sndPlaySound(const std::optional<QString> &soundName, quint32 flags);

// Whether a sound started by sndPlaySound still sounds.
bool isSoundPlaying();

} // namespace platform
