/*
 * Serves the folders below one root path to Qt views, reading the disk one level at a time. An
 * invisible node owns the root folder's node and each node owns its children, so a model index can
 * carry a plain Node pointer. A view asks hasChildren and canFetchMore; fetchMore then has
 * listChildren read the folder and insert its sorted rows. A folder once listed is not read again,
 * but confirmFolder drops one that is no longer a folder on disk.
 */
#include "controls/FolderTreeModel.h"

#include <algorithm>

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "platform/DirListing.h"
#include "platform/FileAttributes.h"
#include "platform/PathCodec.h"

struct FolderTreeModel::Node {
    QString name;
    QString path;
    Node *parent = nullptr;
    // Position in parent->children. indexOf builds indexes from it, so it must be renumbered
    // whenever that vector changes.
    int row = 0;
    bool listed = false;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// Names starting with a dot are left out. Where the listing gives no type, the entry's full record
// decides, and a symbolic link is refused there even if it also counts as a directory.
bool isListedFolder(const platform::DirListing &listing, const platform::DirListing::RawEntry &entry)
{
    if (entry.name.startsWith('.'))
        return false;
    if (entry.typeKnown())
        return entry.isFolder();
    platform::DirEntryRecord record;
    return listing.readEntry(entry, record) && (record.dwFileAttributes & FileAttribute::Directory)
        && !(record.dwFileAttributes & FileAttribute::SymbolicLink);
}

// The root "/" already ends in a slash: "/" and "usr" give "/usr", "/home" and "a" give "/home/a".
QString childPath(const QString &parent, const QString &name)
{
    return parent.endsWith(u'/') ? parent + name : parent + u'/' + name;
}

} // namespace

FolderTreeModel::FolderTreeModel(const QString &rootPath, QObject *parent)
    : QAbstractItemModel(parent)
    , m_invisibleRoot(std::make_unique<Node>())
{
    auto root = std::make_unique<Node>();
    root->name = rootPath;
    root->path = rootPath;
    root->parent = m_invisibleRoot.get();
    m_invisibleRoot->children.push_back(std::move(root));
    // Its one child is set here, so fetchMore on an invalid index must not try to list the empty
    // path.
    m_invisibleRoot->listed = true;
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node *FolderTreeModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_invisibleRoot.get();
}

QModelIndex FolderTreeModel::indexOf(Node *node) const
{
    return node == m_invisibleRoot.get() ? QModelIndex() : createIndex(node->row, 0, node);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    return child.isValid() ? indexOf(nodeOf(child)->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    return int(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    // A folder not yet listed claims children, so that a view offers to expand it and so triggers
    // the listing.
    return !node->listed || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    return !nodeOf(parent)->listed;
}

void FolderTreeModel::fetchMore(const QModelIndex &parent)
{
    Node *node = nodeOf(parent);
    if (node->listed)
        return;
    listChildren(*node);
}

void FolderTreeModel::listChildren(Node &node)
{
    // Set before reading, so a folder that fails to open is not tried again at each fetch.
    node.listed = true;
    const QByteArray rawPath = platform::encodePath(node.path);
    platform::DirListing listing = platform::DirListing::openPath(rawPath);
    std::vector<std::unique_ptr<Node>> found;
    while (listing.isOpen()) {
        const platform::DirListing::RawEntry entry = listing.nextEntry();
        if (entry.name.isEmpty())
            break;
        if (entry.name == "." || entry.name == ".." || !isListedFolder(listing, entry))
            continue;
        auto child = std::make_unique<Node>();
        // Shown as the user reads it; the path keeps the bytes.
        child->name = platform::shownFileName(entry.name);
        child->path = childPath(node.path, platform::decodeFileName(rawPath, entry.name.toByteArray()));
        child->parent = &node;
        found.push_back(std::move(child));
    }
    // A folder that cannot be listed (gone, no access) shows no children.
    if (found.empty()) {
        // With no rows there is nothing to insert, yet hasChildren has just turned false;
        // dataChanged lets views redraw the item.
        const QModelIndex index = indexOf(&node);
        emit dataChanged(index, index);
        return;
    }
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return QString::localeAwareCompare(a->name, b->name) < 0; });
    for (size_t i = 0; i < found.size(); ++i)
        found[i]->row = int(i);
    // Views must hear of the rows before rowCount changes, so the children are gathered and
    // numbered aside and moved in between the two calls. Three folders are announced as rows 0 to
    // 2.
    beginInsertRows(indexOf(&node), 0, int(found.size()) - 1);
    node.children = std::move(found);
    endInsertRows();
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node->name;
    case Qt::ToolTipRole:
        return node->path;
    case Qt::DecorationRole:
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    default:
        return {};
    }
}

QString FolderTreeModel::pathOf(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->path : QString();
}

bool FolderTreeModel::confirmFolder(const QModelIndex &index)
{
    Node *node = nodeOf(index);
    // An invalid index maps to the invisible root, so validity is tested before the disk is asked;
    // such an index returns false and removes nothing.
    if (!index.isValid() || platform::pathKind(platform::encodePath(node->path)) == platform::PathKind::Folder)
        return index.isValid();
    Node *parent = node->parent;
    const int row = node->row;
    beginRemoveRows(indexOf(parent), row, row);
    // Destroys the node and its whole subtree, which is why parent and row were copied first.
    // Removing row 1 of four moves old rows 2 and 3 to 1 and 2, and their row fields follow before
    // endRemoveRows.
    parent->children.erase(parent->children.begin() + row);
    for (size_t i = size_t(row); i < parent->children.size(); ++i)
        parent->children[i]->row = int(i);
    endRemoveRows();
    return false;
}
