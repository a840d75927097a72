#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include "platform/PathCodec.h"

namespace platform {

std::optional<DynamicLibrary> DynamicLibrary::open(const QString &path)
{
    // RTLD_NODELETE: plugins are looked up before every use, and unmapping
    // them after each archive would reload libarchive a thousand times.
    void *handle = ::dlopen(encodePath(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle)
        return std::nullopt;
    return DynamicLibrary(handle);
}

void *DynamicLibrary::symbol(const char *name) const
{
    return ::dlsym(m_handle.get(), name);
}

void DynamicLibrary::Closer::operator()(void *handle) const
{
    ::dlclose(handle);
}

} // namespace platform
