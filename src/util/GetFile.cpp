/*
 * Forwards to FileOperation::GetExtension, so the result is upper case without the dot.
 */
#include "util/GetFile.h"

#include "util/FileOperation.h"

namespace GetFile {

QString GetFileExtension(const QString &path)
{
    return FileOperation::GetExtension(path);
}

} // namespace GetFile
