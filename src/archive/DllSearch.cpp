/*
 * Turns a DLL name into a plugin file name and tries it in each search folder in turn; the other
 * lookups are built on that walk.
 */
#include "archive/DllSearch.h"

#include "platform/PluginFolders.h"

QString PluginFileName(const QString &fileName)
{
    static const QString dll = QStringLiteral(".dll");
    if (!fileName.endsWith(dll, Qt::CaseInsensitive))
        return fileName;
    return fileName.chopped(dll.size()).toLower() + QStringLiteral(".so");
}

std::optional<QString> LocatePlugin(const QString &fileName)
{
    const QString pluginName = PluginFileName(fileName);
    // The first folder holding the file wins, so folder order settles duplicates.
    for (const QString &folder : platform::pluginSearchFolders()) {
        if (auto path = platform::findFileIgnoringCase(folder, pluginName))
            return path;
    }
    return std::nullopt;
}

bool FindOnSearchPath(const QString &fileName, QString &folder)
{
    const auto path = LocatePlugin(fileName);
    if (!path) {
        folder.clear();
        return false;
    }
    // The trailing slash stays: "/opt/a/tar32.so" gives "/opt/a/".
    folder = path->left(path->lastIndexOf(u'/') + 1);
    return true;
}

bool DllExists(const QString &fileName)
{
    QString folder;
    return FindOnSearchPath(fileName, folder);
}
