/*
 * Builds the text and drag data that other programs receive from the listed items.
 */
#include "app/ResultTransfer.h"

#include <QMimeData>
#include <QStringList>

#include "app/ResultOpening.h"
#include "platform/DesktopOpen.h"
#include "platform/PathCodec.h"
#include "search/ResultItem.h"

namespace ResultTransfer {

QString PathsText(const QList<ResultItem> &items)
{
    QStringList paths;
    for (const ResultItem &item : items)
        paths << ResultOpening::FullPath(item);
    return paths.join(u'\n');
}

QString NamesText(const QList<ResultItem> &items)
{
    QStringList names;
    for (const ResultItem &item : items)
        names << item.text[0];
    return names.join(u'\n');
}

QMimeData *MimeData(const QList<ResultItem> &shownItems, const QList<ResultItem> &pathItems)
{
    auto *data = new QMimeData;
    QByteArray uris;
    for (const ResultItem &item : pathItems) {
        // Archive entries are skipped, having no file of their own. Each URI ends with CRLF, as
        // the uri-list format asks.
        if (item.tag.isEmpty())
            uris += platform::fileUri(platform::encodePath(ResultOpening::FullPath(item))) + "\r\n";
    }
    // With only archive entries dragged, the data offers no uri-list at all, just the text.
    if (!uris.isEmpty())
        data->setData(QStringLiteral("text/uri-list"), uris);
    data->setText(PathsText(shownItems));
    return data;
}

} // namespace ResultTransfer
