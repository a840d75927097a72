/*
 * Asks the filter first and builds the list's item only for an entry that passes, so dropped
 * entries cost no formatting.
 */
#include "search/ListedItem.h"

#include "search/ResultFilter.h"
#include "util/FileOperation.h"

std::optional<ResultItem> ListedItem(const ResultFilter &filter, const QString &strFileName,
                                     const QString &strDirName, const QString &lngFileSize,
                                     const QString &strFTCreate, const QString &strFTUpdate,
                                     const QString &strFTAccess, qint32 lngFileAttr, const QString &inArchive,
                                     SizeText sizeText)
{
    // The filter gets the size text and attribute bits as reported, before any formatting, so
    // sizeText changes how the size reads but not which entries are listed.
    if (!filter.passes(strFileName, strDirName, lngFileSize, strFTCreate, strFTUpdate, strFTAccess, lngFileAttr))
        return std::nullopt;
    // The walk reuses its texts for the next entry, so these are shared
    // copies, not moves.
    return ResultItem{{strFileName, strDirName,
                       sizeText == SizeText::Bytes ? lngFileSize : FileOperation::FormatSize(lngFileSize),
                       FileOperation::FormatAttributes(lngFileAttr), strFTCreate, strFTUpdate, strFTAccess},
                      inArchive};
}
