#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Turns the bytes of a WAV file into a plain 16-bit PCM WAV file, the one
// form the sound output reads exactly. Reads PCM (8-bit unsigned, 16, 24 and
// 32-bit), 32 and 64-bit float, A-law, mu-law, IMA ADPCM and MS ADPCM, also
// inside WAVE_FORMAT_EXTENSIBLE. Anything damaged (a chunk that runs past the
// end, a zero rate or channel count, a block layout that does not add up)
// gives nothing. Uses no Qt, so that it can be fuzzed on its own.
namespace platform {

// silenceMs: silence added at the end.
std::optional<std::vector<std::uint8_t>> waveToPcm16(std::span<const std::uint8_t> file, std::uint32_t silenceMs = 0);

} // namespace platform
