#include "LocaleGuard.h"

namespace archivers {
namespace {

// Made once and freed when the plugin is unloaded.
struct Utf8Locale {
    locale_t locale = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    ~Utf8Locale()
    {
        if (locale)
            freelocale(locale);
    }
};

locale_t utf8Locale()
{
    static Utf8Locale utf8;
    return utf8.locale;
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
