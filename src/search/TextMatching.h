#pragma once

#include "util/TextEncoding.h"
#include "util/TextFold.h"

// How names and contents are compared beyond the plain rules: the foldings
// (width and kana for the name pattern and the contained text, letter case for
// the contained text, names being case-blind already) and the encodings file
// contents are read in. The defaults compare as the search always has.
struct TextMatching {
    bool foldWidth = false;
    bool foldKana = false;
    bool ignoreCase = false;
    TextEncodings encodings;

    TextFolding nameFolding() const { return {foldWidth, foldKana, false}; }
    TextFolding textFolding() const { return {foldWidth, foldKana, ignoreCase}; }
    bool operator==(const TextMatching &) const = default;
};
