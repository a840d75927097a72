/*
 * Hands both byte strings to fnmatch; an fnmatch error counts as no match.
 */
#include "platform/PathGlob.h"

#include <fnmatch.h>

namespace platform {

bool globMatches(const QByteArray &pattern, const char *text)
{
    return fnmatch(pattern.constData(), text, 0) == 0;
}

} // namespace platform
