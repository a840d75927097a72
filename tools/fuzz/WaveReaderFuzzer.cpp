// The WAV reader on any bytes: it gives nothing or a well-formed 16-bit file.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/gui/WaveReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto pcm = platform::waveToPcm16(std::span(data, size), size % 300);
    if (!pcm)
        return 0;
    if (pcm->size() < 46 || std::memcmp(pcm->data(), "RIFF", 4) != 0 || le::u32(*pcm, 40) != pcm->size() - 44
        || le::u32(*pcm, 4) != pcm->size() - 8 || le::u32(*pcm, 24) == 0)
        abort();
    return 0;
}
