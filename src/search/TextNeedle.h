#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A text to look for in files, in the byte forms it takes in UTF-8 files and
// in code page 932 files. Made once per search.
struct TextNeedle {
    explicit TextNeedle(const QString &text);

    enum class Cp932Form {
        Absent,    // no code page 932 text holds it
        Bytes,     // every character has one byte form: search the bytes
        Characters // some character has several forms: decode and compare
    };

    bool empty = true;
    // Nothing when no UTF-8 text can hold it (a lone surrogate).
    std::optional<QByteArray> utf8;
    // A hit at the very start of a file would only be the byte order mark,
    // which the decoded text drops.
    bool utf8StartsWithBom = false;
    Cp932Form cp932Form = Cp932Form::Absent;
    QByteArray cp932Bytes;
    // One search serves both forms.
    bool sameBytes = false;
    std::u16string units;
    std::vector<int> failure; // Knuth-Morris-Pratt table over units
    // How many bytes of one block a hit may need from the block before.
    size_t keep = 0;
};
