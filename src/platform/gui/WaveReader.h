#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Turns the bytes of a WAV file into a plain 16-bit PCM WAV file, the one
// form the sound output reads exactly. libsndfile decodes every codec it
// knows inside a RIFF WAVE file (PCM of any width, float, A-law, mu-law, IMA
// and MS ADPCM, GSM 6.10, G.721 ADPCM, MPEG layer III, also inside
// WAVE_FORMAT_EXTENSIBLE); a damaged file plays what it holds. Other
// containers, more than 8 channels, rates above 768 kHz and files it cannot
// read give nothing. Uses no Qt, so that it can be fuzzed on its own.
namespace platform {

// silenceMs: silence added at the end.
std::optional<std::vector<std::uint8_t>> waveToPcm16(std::span<const std::uint8_t> file, std::uint32_t silenceMs = 0);

} // namespace platform
