#include "LocaleGuard.h"

namespace archivers {
namespace {

locale_t utf8Locale()
{
    static locale_t locale = [] {
        locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        return l ? l : newlocale(LC_ALL_MASK, "C.utf8", nullptr);
    }();
    return locale;
}

} // namespace

LocaleGuard::LocaleGuard()
{
    if (locale_t l = utf8Locale())
        m_previous = uselocale(l);
}

LocaleGuard::~LocaleGuard()
{
    if (m_previous)
        uselocale(m_previous);
}

} // namespace archivers
