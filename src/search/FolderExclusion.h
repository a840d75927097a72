#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <vector>

// The folders a walk does not enter nor list: each item a wildcard, matched
// against a folder's name, or, when it holds "/", against its full path
// ("/proc", "*/node_modules"; a "/" at its end is dropped). Matched on the
// names' bytes, so it holds for names in any encoding.
class FolderExclusion {
public:
    FolderExclusion() = default;
    explicit FolderExclusion(const QStringList &items);

    bool isEmpty() const { return m_names.empty() && m_paths.empty(); }
    // Whether any item needs the full path, which then has to be made.
    bool needsPath() const { return !m_paths.empty(); }
    // A subfolder named rawName in the folder whose bytes are rawFolder
    // (ending with "/"; read only when needsPath()).
    bool excludes(const char *rawName, QByteArrayView rawFolder) const;

private:
    std::vector<QByteArray> m_names;
    std::vector<QByteArray> m_paths;
};
