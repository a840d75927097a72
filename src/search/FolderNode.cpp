#include "search/FolderNode.h"

#include <vector>

#include "platform/PathCodec.h"

FolderNode::FolderNode(Token, Ptr parent, QByteArray rawName, Kind kind, QString topText)
    : m_parent(std::move(parent)), m_rawName(std::move(rawName)), m_topText(std::move(topText)),
      m_depth(m_parent ? m_parent->m_depth + 1 : 0), m_kind(kind)
{
}

FolderNode::Ptr FolderNode::top(QByteArray rawPath, QString text)
{
    return std::make_shared<const FolderNode>(Token{}, nullptr, std::move(rawPath), Kind::Folder, std::move(text));
}

FolderNode::Ptr FolderNode::child(Ptr parent, QByteArrayView rawName, Kind kind)
{
    return std::make_shared<const FolderNode>(Token{}, std::move(parent), rawName.toByteArray(), kind, QString());
}

FolderNode::~FolderNode()
{
    // Releasing the parent from its child's destructor would recurse once per
    // level; a node nobody else holds gives up its own parent first instead.
    Ptr parent = std::move(m_parent);
    while (parent && parent.use_count() == 1) {
        Ptr next = std::move(parent->m_parent);
        parent.reset();
        parent = std::move(next);
    }
}

namespace {

// The nodes from the top down to node.
std::vector<const FolderNode *> chainOf(const FolderNode &node)
{
    std::vector<const FolderNode *> chain(size_t(node.depth() + 1));
    const FolderNode *at = &node;
    for (size_t i = chain.size(); i-- > 0; at = at->parent())
        chain[i] = at;
    return chain;
}

} // namespace

QByteArray FolderNode::rawPath() const
{
    QByteArray path;
    for (const FolderNode *node : chainOf(*this)) {
        path.append(node->m_rawName);
        if (!node->isTop() && !node->isArchive())
            path.append('/');
    }
    return path;
}

QString FolderNode::shownPath() const
{
    QString path;
    for (const FolderNode *node : chainOf(*this))
        appendShownName(path, *node);
    return path;
}

void FolderNode::appendShownName(QString &path, const FolderNode &node)
{
    if (!node.isTop()) {
        platform::appendShownFileName(path, node.m_rawName);
        // An archive entry's folder is the archive file itself.
        if (!node.isArchive())
            path.append(u'/');
        return;
    }
    // Name by name, so that one name in code page 932 does not take the
    // UTF-8 ones with it.
    const QByteArrayView raw = node.m_rawName;
    for (qsizetype from = 0; from <= raw.size();) {
        qsizetype slash = raw.sliced(from).indexOf('/');
        const qsizetype end = slash < 0 ? raw.size() : from + slash;
        platform::appendShownFileName(path, raw.sliced(from, end - from));
        if (slash < 0)
            break;
        path.append(u'/');
        from = end + 1;
    }
}

const QString &FolderTextCache::shownPath(const FolderNode &folder)
{
    if (m_folder.get() == &folder)
        return m_text;
    if (m_folder && folder.parent() == m_folder.get() && !m_folder->isArchive()) {
        FolderNode::appendShownName(m_text, folder);
    } else {
        m_text.truncate(0);
        for (const FolderNode *node : chainOf(folder))
            FolderNode::appendShownName(m_text, *node);
    }
    // Held, so that no later folder at the same address passes for it.
    m_folder = folder.shared_from_this();
    return m_text;
}

QString FolderNode::pathText() const
{
    QString path;
    QByteArray rawParent;
    for (const FolderNode *node : chainOf(*this)) {
        if (node->isTop()) {
            path = node->m_topText;
            rawParent = node->m_rawName;
            continue;
        }
        path.append(platform::decodeFileName(rawParent, node->m_rawName));
        rawParent.append(node->m_rawName);
        if (!node->isArchive()) {
            path.append(u'/');
            rawParent.append('/');
        }
    }
    return path;
}
