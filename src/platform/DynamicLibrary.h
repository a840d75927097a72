#pragma once

#include <memory>
#include <optional>

#include <QString>

namespace platform {

// A shared object loaded with dlopen; closed when the last owner lets go.
class DynamicLibrary {
public:
    // The library at path (raw bytes through PathCodec), or nothing when it
    // cannot be loaded. Symbols are bound at once and kept local.
    static std::optional<DynamicLibrary> open(const QString &path);

    // The address of an exported symbol, or nullptr when there is none.
    void *symbol(const char *name) const;

private:
    struct Closer {
        void operator()(void *handle) const;
    };
    explicit DynamicLibrary(void *handle) : m_handle(handle) {}

    std::unique_ptr<void, Closer> m_handle;
};

} // namespace platform
