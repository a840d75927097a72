#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// One folder the walk has entered, or one archive it has listed, shared by
// every entry reported in it: the bytes of its own name and its parent, so
// that a deep tree costs memory per folder rather than per character of its
// paths. The texts of a path are made when they are asked for. Whoever keeps
// a node past the event that gave it holds it (shared_from_this()).
class FolderNode : public std::enable_shared_from_this<FolderNode> {
public:
    using Ptr = std::shared_ptr<const FolderNode>;
    enum class Kind { Folder, Archive };

    // The folder a search starts at: its raw path, ending with "/", and the
    // text the walker was given for it.
    static Ptr top(QByteArray rawPath, QString text);
    // rawName of a folder (or archive) inside parent.
    static Ptr child(Ptr parent, QByteArrayView rawName, Kind kind = Kind::Folder);

    FolderNode(const FolderNode &) = delete;
    FolderNode &operator=(const FolderNode &) = delete;
    // Lets go of a chain of parents one by one, however deep.
    ~FolderNode();

    const FolderNode *parent() const { return m_parent.get(); }
    const Ptr &parentPtr() const { return m_parent; }
    // The name within the parent; the whole path for the top.
    const QByteArray &rawName() const { return m_rawName; }
    bool isArchive() const { return m_kind == Kind::Archive; }
    bool isTop() const { return !m_parent; }
    int depth() const { return m_depth; }

    // The bytes on disk: the top's path and each name after it, a folder's
    // followed by "/", an archive's not.
    QByteArray rawPath() const;
    // As a user reads it (PathCodec's shown form of each name).
    QString shownPath() const;
    // Appends node's part of the shown path: its name and "/".
    static void appendShownName(QString &path, const FolderNode &node);
    // The lossless path form, starting from the top's text.
    QString pathText() const;

private:
    struct Token {};

public:
    FolderNode(Token, Ptr parent, QByteArray rawName, Kind kind, QString topText);

private:
    mutable Ptr m_parent;
    QByteArray m_rawName;
    QString m_topText; // the top's only
    int m_depth = 0;
    Kind m_kind = Kind::Folder;
};

// The shown paths of folders asked for one after another: a child's is made
// from its parent's when that was the one before.
class FolderTextCache {
public:
    const QString &shownPath(const FolderNode &folder);
    void clear()
    {
        m_folder.reset();
        m_text = QString();
    }

private:
    FolderNode::Ptr m_folder;
    QString m_text;
};

// A value of every folder made from its parent's (a width, a place in an
// order), each made once: from node up to the nearest folder known holds,
// then down again, make(folder, parent's value or none for the top) gives
// each one's, which known keeps.
template <typename Value, typename Make>
Value valueAlongFolders(const FolderNode &node, std::unordered_map<const FolderNode *, Value> &known, const Make &make)
{
    std::vector<const FolderNode *> chain;
    std::optional<Value> above;
    for (const FolderNode *at = &node; at; at = at->parent()) {
        const auto found = known.find(at);
        if (found != known.end()) {
            above = found->second;
            break;
        }
        chain.push_back(at);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        above = make(**it, above);
        known.emplace(*it, *above);
    }
    return *above;
}
