#include "app/findlist/RowOrder.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/PathCodec.h"
#include "util/FileOperation.h"

namespace {

// Sizes: no size (a kind read alone) first, then byte counts, then "<Dir>",
// as their texts order.
enum SizeClass : quint64 { NoSize, Bytes, Folder };

// The six attribute letters read as one number orders as the text does.
quint64 attributeKey(qint32 bits)
{
    char text[FileOperation::AttributeTextLength];
    FileOperation::WriteAttributeText(bits, text);
    quint64 key = 0;
    for (char c : text)
        key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

// A UTF-8 lead byte of U+E000 to U+FFFF sorts above one of U+10000 and up in
// UTF-16, whose surrogates are below U+E000.
bool startsBmpAboveSurrogates(unsigned char lead)
{
    return lead == 0xEE || lead == 0xEF;
}

bool startsSupplementary(unsigned char lead)
{
    return lead >= 0xF0 && lead <= 0xF4;
}

// The tree of folder texts: one node per distinct text, whatever records
// show it, so that folders whose texts are equal share one place.
class TextTree {
public:
    static constexpr quint32 None = ~quint32(0);

    quint32 nodeOf(const FolderNode &folder)
    {
        return valueAlongFolders<quint32>(folder, m_nodeOf, [this](const FolderNode &at, std::optional<quint32> above) {
            return at.isTop() ? placeTop(at) : child(*above, keyOf(at));
        });
    }

    // Places in depth-first order with siblings in text order: the order of
    // the whole texts, since each is its parent's followed by its key.
    std::vector<quint32> ranks()
    {
        std::vector<quint32> rank(m_keys.size(), 0);
        std::vector<std::vector<quint32>> children(m_keys.size());
        std::vector<quint32> roots;
        for (quint32 node = 0; node < m_parents.size(); ++node)
            (m_parents[node] == None ? roots : children[m_parents[node]]).push_back(node);
        const auto byKey = [this](quint32 a, quint32 b) { return m_keys[a].compare(m_keys[b]) < 0; };
        std::vector<quint32> stack;
        std::sort(roots.begin(), roots.end(), byKey);
        stack.assign(roots.rbegin(), roots.rend());
        quint32 next = 0;
        while (!stack.empty()) {
            const quint32 node = stack.back();
            stack.pop_back();
            rank[node] = next++;
            std::vector<quint32> &below = children[node];
            std::sort(below.begin(), below.end(), byKey);
            stack.insert(stack.end(), below.rbegin(), below.rend());
        }
        return rank;
    }

private:
    static QString keyOf(const FolderNode &folder)
    {
        QString key = platform::shownFileName(folder.rawName());
        if (!folder.isArchive())
            key.append(u'/');
        return key;
    }

    // The top's text piece by piece, each up to and with its "/".
    quint32 placeTop(const FolderNode &top)
    {
        const QString text = top.shownPath();
        quint32 above = None;
        for (qsizetype from = 0; from < text.size();) {
            const qsizetype slash = text.indexOf(u'/', from);
            const qsizetype end = slash < 0 ? text.size() : slash + 1;
            above = child(above, text.sliced(from, end - from));
            from = end;
        }
        return above;
    }

    quint32 child(quint32 parent, const QString &key)
    {
        const std::pair<quint32, QString> at{parent, key};
        const auto known = m_children.constFind(at);
        if (known != m_children.constEnd())
            return known.value();
        const auto node = quint32(m_keys.size());
        m_children.insert(at, node);
        m_keys.push_back(key);
        m_parents.push_back(parent);
        return node;
    }

    std::unordered_map<const FolderNode *, quint32> m_nodeOf;
    QHash<std::pair<quint32, QString>, quint32> m_children;
    std::vector<QString> m_keys;
    std::vector<quint32> m_parents;
};

} // namespace

RowOrder::RowOrder(const ResultRows &rows, int column) : m_rows(rows), m_column(column)
{
    if (column == ResultRows::FolderColumn)
        rankFolders();
}

void RowOrder::rankFolders()
{
    TextTree tree;
    const std::vector<FolderNode::Ptr> &folders = m_rows.folders();
    std::vector<quint32> nodes;
    nodes.reserve(folders.size());
    for (const FolderNode::Ptr &folder : folders)
        nodes.push_back(tree.nodeOf(*folder));
    const std::vector<quint32> rank = tree.ranks();
    m_folderRanks.reserve(nodes.size());
    for (quint32 node : nodes)
        m_folderRanks.push_back(rank[node]);
}

RowOrder::Key RowOrder::keyOf(RowId id) const
{
    Key key;
    key.id = id;
    switch (m_column) {
    case ResultRows::NameColumn: {
        const QByteArrayView raw = m_rows.rawName(id);
        if (!m_rows.nameIsUtf8(id)) {
            // Shown decoded (or, inside an archive, with U+FFFD marks): that
            // text's UTF-8 orders it among the others.
            m_converted.push_back(m_rows.nameText(id).toStdString());
            key.text = m_converted.back().data();
            key.textSize = quint32(m_converted.back().size());
        } else {
            key.text = raw.data();
            key.textSize = quint32(raw.size());
        }
        break;
    }
    case ResultRows::FolderColumn:
        key.major = m_folderRanks[m_rows.folderId(id)];
        break;
    case ResultRows::SizeColumn:
        key.major = m_rows.isFolderOnDisk(id) ? Folder : m_rows.described(id) ? Bytes : NoSize;
        key.minor = key.major == Bytes ? m_rows.byteCount(id) : 0;
        break;
    case ResultRows::AttributeColumn:
        key.major = attributeKey(m_rows.attributes(id));
        break;
    default:
        // No time (a kind read alone) shows as the empty text, first.
        key.major = m_rows.described(id) ? 1 : 0;
        key.minor = key.major ? quint64(m_rows.time(id, m_column)) ^ (quint64(1) << 63) : 0;
        break;
    }
    return key;
}

int RowOrder::compare(const Key &a, const Key &b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (!a.text && !b.text)
        return 0;
    return compareUtf8AsUtf16(a.text, a.textSize, b.text, b.textSize);
}

int RowOrder::compareUtf8AsUtf16(const char *a, size_t aSize, const char *b, size_t bSize)
{
    const auto *ua = reinterpret_cast<const unsigned char *>(a);
    const auto *ub = reinterpret_cast<const unsigned char *>(b);
    const size_t common = std::min(aSize, bSize);
    size_t i = 0;
    while (i < common && ua[i] == ub[i])
        ++i;
    if (i == common)
        return aSize == bSize ? 0 : (aSize < bSize ? -1 : 1);
    // Equal bytes before the first difference end on the same character
    // boundaries in both, so the differing bytes are leads in both or in neither.
    const unsigned char x = ua[i];
    const unsigned char y = ub[i];
    if (startsBmpAboveSurrogates(x) && startsSupplementary(y))
        return 1;
    if (startsSupplementary(x) && startsBmpAboveSurrogates(y))
        return -1;
    return x < y ? -1 : 1;
}
