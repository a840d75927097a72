#pragma once

#include "search/ResultItem.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class ResultFilter;

// How the size column reads: as the list shows it, or the raw byte count.
enum class SizeText { Formatted, Bytes };

// One reported entry as the result list holds it, when the filter lists it.
std::optional<ResultItem> ListedItem(const ResultFilter &filter, const QString &strFileName,
                                     const QString &strDirName, const QString &lngFileSize,
                                     const QString &strFTCreate, const QString &strFTUpdate,
                                     const QString &strFTAccess, qint32 lngFileAttr, const QString &inArchive,
                                     SizeText sizeText = SizeText::Formatted);
