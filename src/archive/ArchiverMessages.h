#pragma once

#include <QString>

// The archive messages: what is wrong, CR LF, what to do.
namespace ArchiverMessages {

QString ErrorCaption();
QString MissingForListing(const QString &dllName);
QString MissingForExtraction(const QString &dllName);
QString Busy(const QString &dllName);
QString Bz2LibMissing();

} // namespace ArchiverMessages
