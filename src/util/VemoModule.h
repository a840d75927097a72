#pragma once

#include <QString>

namespace VemoModule {
void DeleteFolder(const QString &folder);
// The whole content of a regular, non-hidden file as text; empty when not found.
QString ReadWholeFile(const QString &path);
}
