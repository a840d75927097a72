#pragma once

#include <QString>

// One listed entry: the seven column texts (name, folder, size, attributes,
// created, modified, accessed) and the tag (the archive kind of an entry
// inside an archive, empty for disk entries).
struct ResultItem {
    QString text[7];
    QString tag;
};
