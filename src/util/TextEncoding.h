#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The encodings a file's contents may be read in.
enum class TextEncoding : quint8 { Utf8, Cp932, EucJp, Iso2022Jp, Utf16Le, Utf16Be };

// The name shown with a text read in it ("EUC-JP").
QString encodingName(TextEncoding encoding);

// The encodings a search tries; each file is read in the one of them that
// fits it (EncodingDetector). UTF-8 and code page 932 unless asked otherwise.
class TextEncodings {
public:
    enum Bit : quint8 { Utf8 = 1, Cp932 = 2, EucJp = 4, Jis = 8, Utf16 = 16 };
    static constexpr quint8 DefaultBits = Utf8 | Cp932;
    static constexpr quint8 AllBits = Utf8 | Cp932 | EucJp | Jis | Utf16;

    constexpr TextEncodings() = default;
    constexpr explicit TextEncodings(quint8 bits) : m_bits(bits & AllBits) {}
    static constexpr TextEncodings all() { return TextEncodings(AllBits); }

    constexpr quint8 bits() const { return m_bits; }
    constexpr bool has(Bit bit) const { return (m_bits & bit) != 0; }
    bool has(TextEncoding encoding) const;
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const TextEncodings &) const = default;

    // "utf8,cp932,eucjp,jis,utf16" in any order, or "all"; nothing for an
    // empty list or a name not among them.
    static std::optional<TextEncodings> fromList(const QString &list);
    QString toList() const;

private:
    quint8 m_bits = DefaultBits;
};
