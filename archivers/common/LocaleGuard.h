#pragma once

#include <locale.h>

namespace archivers {

// Makes this thread's locale C.UTF-8 for the call, so that libarchive converts
// names to UTF-8, without touching the host program's process locale.
class LocaleGuard {
public:
    LocaleGuard();
    ~LocaleGuard();
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;

private:
    locale_t m_previous = nullptr;
};

} // namespace archivers
