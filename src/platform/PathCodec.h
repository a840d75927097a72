#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text forms of file names and paths, made from the bytes alone: the codec
// keeps nothing between calls.
//
// The shown form is what a user reads: a name that is valid UTF-8 as UTF-8,
// any other name decoded as code page 932, U+FFFD where even that fails.
//
// The path form is lossless, so that encodePath gives back the bytes on disk:
// it is the shown form but for bytes that code page 932 cannot give back,
// which become escapes (U+DC01 to U+DCFF, one per byte, as Python's
// "surrogateescape" does). The one text two names may share is a UTF-8 name
// and a code page 932 name that decode alike; the UTF-8 one then ends in the
// mark U+DC00, and a text without escape or mark is looked for on disk in
// its code page 932 spelling before its UTF-8 one.
namespace platform {

// The shown form of one name, or appended to a text.
QString shownFileName(QByteArrayView rawName);
void appendShownFileName(QString &text, QByteArrayView rawName);
// The path form of one name; rawParent is the raw path of the folder that
// holds it (with or without a trailing "/").
QString decodeFileName(const QByteArray &rawParent, const QByteArray &rawName);
QString decodePath(const QByteArray &rawPath);
QByteArray encodePath(const QString &path);

} // namespace platform
