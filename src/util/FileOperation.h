#pragma once

#include <QString>
#include <QtGlobal>

// Path, name, size and attribute texts, and opening files with the desktop.
namespace FileOperation {

QString AddBackslash(const QString &path);
QString QuoteIfNeeded(const QString &text);
QString SwapSeparators(const QString &text, bool toBackslash);
QString GetExtension(const QString &path);
// The last component of a path: the text after its last "/" or "\\".
QString GetFileName(const QString &path);
// The characters before the first NUL of a fixed-size name field; empty when
// there is none.
QString TrimAtNull(const QString &text);

// The size text a folder is listed with in place of a byte count.
const QString &FolderSizeText();
QString FormatSize(const QString &size);
QString FormatSize(quint64 bytes);
QString FormatAttributes(qint32 bits);
// "yyyy/mm/dd hh:nn:ss" of a wall-clock instant counted in seconds since
// 1970-01-01 00:00:00 (negative before it); no time-zone shift is applied.
QString FormatDateText(qint64 wallSeconds);

// The same texts written as ASCII into out, for writers that make no string
// per text; each returns the number of bytes written.
constexpr int MaxSizeTextLength = 20;
constexpr int AttributeTextLength = 6;
constexpr int MaxDateTextLength = 32;
int WriteSizeText(quint64 bytes, bool formatted, char *out);
int WriteAttributeText(qint32 bits, char *out);
int WriteDateText(qint64 wallSeconds, char *out);

// The calendar date of a wall-clock instant, as the date text writes it.
struct CivilDate {
    qint64 year;
    int month;
    int day;
};
CivilDate CivilDateOf(qint64 wallSeconds);

// The codes ShellExecuteA gives: > 32 once started, 2 for a missing file, 31
// when nothing can open it.
inline constexpr int ShellFileNotFound = 2;
inline constexpr int ShellNoAssociation = 31;
inline bool ShellStarted(int code)
{
    return code > 32;
}

// Opens the file with the desktop's default application for it, without
// waiting, and gives one of the codes above.
int ShellOpen(const QString &file, const QString &parameters);
// A file-manager window on the folder, without waiting; the codes of ShellOpen.
int OpenFolderWindow(const QString &folder);

} // namespace FileOperation
