// Feeds the input to the LZH plugin's own header reading as one header's raw
// bytes, as liblhasa hands them over, and to the MacBinary test: the name
// must come out as valid UTF-8 with no empty, leading or NUL-holding
// component, whatever the bytes.
#include <cstdlib>
#include <string>
#include <string_view>

#include "LzhHeaderFields.h"
#include "LzhNames.h"
#include "MacBinary.h"
#include "NameText.h"

namespace {

void checkName(const std::string &name, bool isFolder)
{
    if (name.empty())
        return;
    if (!archivers::isValidUtf8(name) || name.front() == '/' || name.find("//") != std::string::npos ||
        name.find('\0') != std::string::npos || (name.back() == '/') != isFolder)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view raw(reinterpret_cast<const char *>(data), size);
    const archivers::lzh::HeaderFields fields = archivers::lzh::parseHeaderFields(raw);
    checkName(archivers::lzh::entryName(fields, false), false);
    checkName(archivers::lzh::entryName(fields, true), true);
    const archivers::lzh::MacEntry mac{fields.baseName, size, 0};
    if (auto fork = archivers::lzh::macBinaryForkLength(raw, mac); fork && *fork > size)
        abort();
    return 0;
}
