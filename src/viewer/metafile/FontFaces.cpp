/*
 * Builds the QFont that stands in for a metafile font and works out its em size. qtFont lists the
 * mapped face name first and a Japanese fallback face after it. emPixelsFor measures with a font
 * from qtFont, so a change to the choice of faces also changes the size that a positive height
 * gives.
 */
#include "viewer/metafile/FontFaces.h"

#include <QFontMetricsF>
#include <QStringList>

namespace metafile {
namespace {

struct FaceMapping {
    const char16_t *windowsFace;
    const char16_t *family;
};

const FaceMapping faceMappings[] = {
    {u"ＭＳ Ｐゴシック", u"IPAPGothic"}, {u"MS PGothic", u"IPAPGothic"},
    {u"ＭＳ ゴシック", u"IPAGothic"}, {u"MS Gothic", u"IPAGothic"},
    {u"ＭＳ Ｐ明朝", u"IPAPMincho"}, {u"MS PMincho", u"IPAPMincho"},
    {u"ＭＳ 明朝", u"IPAMincho"}, {u"MS Mincho", u"IPAMincho"},
    {u"MS UI Gothic", u"IPAPGothic"}, {u"メイリオ", u"IPAPGothic"}, {u"Meiryo", u"IPAPGothic"},
    {u"Meiryo UI", u"IPAPGothic"}, {u"游ゴシック", u"IPAPGothic"}, {u"Yu Gothic", u"IPAPGothic"},
    {u"游明朝", u"IPAPMincho"}, {u"Yu Mincho", u"IPAPMincho"},
};

constexpr quint8 FixedPitch = 1;
constexpr quint8 FamilyRoman = 0x10;
constexpr int MaxEmPixels = 4000;

QString mappedFace(const QString &face)
{
    for (const FaceMapping &mapping : faceMappings) {
        if (face.compare(QStringView(mapping.windowsFace), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(mapping.family);
    }
    return face;
}

QString japaneseFallback(const LogFont &font)
{
    // The high four bits hold the family and the low two the pitch: 0x11 is a fixed-pitch roman
    // face and gives IPAMincho.
    const bool roman = (font.pitchAndFamily & 0xF0) == FamilyRoman;
    const bool fixed = (font.pitchAndFamily & 0x03) == FixedPitch;
    if (roman)
        return fixed ? QStringLiteral("IPAMincho") : QStringLiteral("IPAPMincho");
    return fixed ? QStringLiteral("IPAGothic") : QStringLiteral("IPAPGothic");
}

} // namespace

QFont qtFont(const LogFont &font, int emPixels)
{
    QStringList families;
    if (!font.faceName.isEmpty())
        families.append(mappedFace(font.faceName));
    families.append(japaneseFallback(font));
    QFont qt;
    qt.setFamilies(families);
    // Qt takes no pixel size below 1, and the upper cap keeps a huge logical height from asking
    // for huge glyphs.
    qt.setPixelSize(std::clamp(emPixels, 1, MaxEmPixels));
    // Zero means the default weight in GDI; here it and negative values become 400.
    const int weight = font.weight <= 0 ? 400 : std::clamp(font.weight, 1, 1000);
    qt.setWeight(QFont::Weight(weight));
    qt.setItalic(font.italic);
    qt.setUnderline(font.underline);
    qt.setStrikeOut(font.strikeOut);
    qt.setKerning(false);
    return qt;
}

double emPixelsFor(const LogFont &font, double heightPixels)
{
    if (font.height < 0)
        return heightPixels;
    // The cell height holds the ascent and descent; find the em that fills it.
    const QFontMetricsF metrics(qtFont(font, 100));
    // At 100 pixels, an ascent and descent that add up to 125 turn a cell height of 50 into an em
    // of 40.
    const double cell = metrics.ascent() + metrics.descent();
    return cell > 0 ? heightPixels * 100 / cell : heightPixels;
}

} // namespace metafile
