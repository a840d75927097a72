// Feeds the input to one plugin as an archive file and lists every entry.
#include "PluginFuzzing.h"

// Opens the input through the plugin's exports, walks the entries with FindFirst and FindNext
// until one returns nonzero, and queries each entry's times, attribute and size before closing the
// handle.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzzing::InputFile input;
    if (!input.write(data, size))
        return 0;
    HARC h = CALL(OpenArchive)(0, input.path.c_str(), 0);
    if (h == 0)
        return 0;
    ArchiveEntryInfo info{};
    int64_t time = 0;
    uint64_t bytes = 0;
    for (int r = CALL(FindFirst)(h, "*.*", &info); r == 0; r = CALL(FindNext)(h, &info)) {
        // info starts zeroed, so a nonzero last byte means the plugin filled the name without a
        // terminator.
        if (info.szFileName[sizeof info.szFileName - 1] != '\0')
            abort();
        CALL(GetCreateTime)(h);
        CALL(GetWriteTimeEx)(h, &time);
        CALL(GetAttribute)(h);
        CALL(GetOriginalSizeEx)(h, &bytes);
    }
    CALL(CloseArchive)(h);
    return 0;
}
