/*
 * Cuts text at its first NUL: "ab", NUL, "cd" gives "ab", while "abcd" alone gives an empty
 * string.
 */
#include "TrimAtNull.h"

namespace MainModule {

QString TrimAtNull(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? QString() : text.left(nul);
}

} // namespace MainModule
