#pragma once

#include <QString>

// The archive messages: what is wrong, CR LF, what to do.
namespace ArchiverMessages {

QString ErrorCaption();
QString MissingForListing(const QString &dllName);
QString MissingForExtraction(const QString &dllName);
QString Busy(const QString &dllName);
QString Bz2LibMissing();
// Why the entry could not be taken out of its archive, by the plugin's
// command result (ArchiverApi.h); commandCalled false: the archive's kind
// has no extraction.
QString ExtractionFailed(const QString &entryName, bool commandCalled, int commandResult);
// The same when the work folder could not be made.
QString NoWorkFolder(const QString &entryName);

} // namespace ArchiverMessages
