/*
 * Declares an extension lookup whose upper-case result can be compared directly.
 */
#pragma once

#include <QString>

namespace GetFile {
QString GetFileExtension(const QString &path);
}
