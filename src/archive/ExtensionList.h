#pragma once

#include <array>

#include <QString>

// The extensions of one dispatch row, upper-cased, without the dot.
using ExtensionList = std::array<const char *, 10>;

inline bool holdsExtension(const ExtensionList &list, const QString &extension)
{
    for (const char *candidate : list) {
        if (candidate && extension == QLatin1StringView(candidate))
            return true;
    }
    return false;
}
