#include "GetFile.h"

#include "FileOperation.h"

namespace GetFile {

QString GetFileExtension(const QString &path)
{
    return FileOperation::GetExtension(path);
}

} // namespace GetFile
