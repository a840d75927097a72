#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

#include "archive/ArchiveKinds.h"
#include "search/TextMatching.h"

// How each criterion applies. The values are the entries of the criteria
// lists and of vemo-find's numeric options, in their order; a value outside
// an enum's range applies no condition.
enum class SizeCondition : qint32 { None, Between, AtMost, AtLeast };
enum class DateField : qint32 { None, Created, Written, Accessed };
enum class DateCondition : qint32 { Between, OnOrAfter, OnOrBefore };
// Of the entry's attributes against AttributeMask.
enum class AttributeCondition : qint32 { None, Exactly, All, Any, NotExactly, NotAll, NotAny };

// The criteria of one search, gathered from the search window's fields.
struct SearchCriteria {
    QString NamePattern = QStringLiteral("*");
    SizeCondition SizeMode = SizeCondition::None;
    qint64 SizeMin = 0; // bytes
    qint64 SizeMax = 0;
    DateField DateKind = DateField::None;
    DateCondition DateMode = DateCondition::Between;
    qint32 DateFrom = 0; // year * 10000 + month * 100 + day
    qint32 DateTo = 0;
    AttributeCondition AttributeMode = AttributeCondition::None;
    qint32 AttributeMask = 0;
    // From the 詳細 page; the defaults match as the criteria panel's pages describe.
    TextMatching Matching;
    // With a contained text, the entries of the archive kinds searched are
    // read for it too, and those holding it listed.
    bool ArchiveContents = false;
    // Folders the walk never enters: a name (a wildcard as the shell reads
    // it) for any folder of that name, or, holding "/", one for full paths.
    QStringList ExcludedFolders;

    bool operator==(const SearchCriteria &) const = default;
};

// The kind boxes (ChkNormal, ChkLZH, ChkZIP, ChkCAB, ChkARJ, ChkTAR, ChkRAR).
struct KindTicks {
    bool Normal = false;
    bool Lzh = false;
    bool Zip = false;
    bool Cab = false;
    bool Arj = false;
    bool Tar = false;
    bool Rar = false;
};

// The size units, each 1024 times the one before: "B", "KB", "MB", "GB".
const QStringList &SizeUnits();
// A size box's text times 1024^unitIndex, rounded half to even; no number
// reads as 0, and a unit index that names no unit counts as bytes.
qint64 SizeBoundFromText(const QString &number, int unitIndex);
// The exclude list as the 詳細 page writes it: items split at ";", each
// trimmed, empty ones left out.
QStringList ExcludeListFromText(const QString &text);
qint32 DateBoundFromDate(int year, int month, int day);
qint32 ArchiveKindsFromTicks(const KindTicks &ticks);
// ChkAttribute(0) to ChkAttribute(6), in that order.
qint32 AttributeMaskFromTicks(const std::array<bool, 7> &ChkAttribute);
