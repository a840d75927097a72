/*
 * Registers substitute fonts with Qt under both the Japanese and the ASCII spelling of each face,
 * keeping proportional and fixed-pitch faces apart.
 */
#include "controls/FontSubstitutions.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions()
{
    const QStringList proportional{QStringLiteral("IPAPGothic")};
    const QStringList fixed{QStringLiteral("IPAGothic")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportional);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), proportional);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), fixed);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), fixed);
}
