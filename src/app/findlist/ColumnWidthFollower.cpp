#include "app/findlist/ColumnWidthFollower.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/FileAttributes.h"
#include "platform/PathCodec.h"
#include "util/FileOperation.h"

namespace {

// As ColumnFit keeps its candidates (ColumnFit.h says why).
constexpr double narrowingMargin = 0.5;
constexpr double slackFactor = 1.02;
constexpr double slackPixels = 2.0;
constexpr size_t candidateCap = 128;

bool nearBest(double estimate, double best)
{
    return estimate * slackFactor + slackPixels >= best;
}

// The six attribute bits the text shows, as its letters go.
constexpr qint32 shownAttributes[] = {FileAttribute::ReadOnly, FileAttribute::Hidden,    FileAttribute::System,
                                      FileAttribute::Archive,  FileAttribute::Directory, FileAttribute::Compressed};

int attributeForm(qint32 bits)
{
    int form = 0;
    for (int i = 0; i < 6; ++i)
        form |= (bits & shownAttributes[i]) ? 1 << i : 0;
    return form;
}

qint32 attributesOfForm(int form)
{
    qint32 bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= (form & (1 << i)) ? shownAttributes[i] : 0;
    return bits;
}

// With digits of one width, a text stands for every other that differs
// only in its digits.
QString digitForm(const char *text, int length, bool tabularDigits)
{
    QString form = QString::fromLatin1(text, length);
    if (tabularDigits) {
        for (QChar &c : form) {
            if (c >= u'0' && c <= u'9')
                c = u'0';
        }
    }
    return form;
}

QString dateTextOf(const ResultRows &rows, ResultRows::RowId id, int column)
{
    return rows.text(id, column);
}

double measure(TextWidths &widths, const QString &text)
{
    return widths.exact(text);
}

} // namespace

void ColumnWidthFollower::Widest::consider(double estimate, quint64 id)
{
    if (estimate > m_best) {
        m_best = estimate;
        m_bestId = id;
    }
    if (m_overflowed || !nearBest(estimate + narrowingMargin, m_best))
        return;
    m_candidates.emplace_back(estimate, id);
    if (m_candidates.size() <= candidateCap)
        return;
    std::erase_if(m_candidates, [this](const auto &c) { return !nearBest(c.first + narrowingMargin, m_best); });
    if (m_candidates.size() > candidateCap / 2) {
        m_overflowed = true;
        m_candidates.clear();
    }
}

template <typename TextOf, typename EachId>
double ColumnWidthFollower::Widest::settle(TextWidths &widths, const TextOf &textOf, const EachId &eachId) const
{
    if (m_best < 0)
        return 0;
    // An infinite estimate only says that the text must be measured.
    if (std::isfinite(m_best) && m_best >= MaxTextWidth)
        return MaxTextWidth;
    double widest = measure(widths, textOf(m_bestId));
    // Every text left out of the candidates estimates below the best less
    // the margin; that rules it out unless shaping narrowed the best text by
    // more than the margin.
    if (m_overflowed || widest + narrowingMargin < m_best) {
        eachId([&](double estimate, quint64 id) {
            if (widest >= MaxTextWidth || id == m_bestId
                || estimate * slackFactor + slackPixels < widest)
                return;
            widest = std::isfinite(estimate) && estimate >= MaxTextWidth ? MaxTextWidth
                                                                          : std::max(widest, measure(widths, textOf(id)));
        });
        return std::min(widest, MaxTextWidth);
    }
    for (const auto &[estimate, id] : m_candidates) {
        if (id != m_bestId && nearBest(estimate, widest))
            widest = std::max(widest, measure(widths, textOf(id)));
    }
    return std::min(widest, MaxTextWidth);
}

ColumnWidthFollower::ColumnWidthFollower(const QFont &font) : m_widths(font)
{
}

double ColumnWidthFollower::folderEstimate(const FolderNode &folder)
{
    const auto known = m_folderEstimates.find(&folder);
    if (known != m_folderEstimates.end())
        return known->second;
    // Up to the nearest folder estimated already, then down again.
    std::vector<const FolderNode *> chain;
    const FolderNode *at = &folder;
    double estimate = 0;
    for (; at; at = at->parent()) {
        const auto placed = m_folderEstimates.find(at);
        if (placed != m_folderEstimates.end()) {
            estimate = placed->second;
            break;
        }
        chain.push_back(at);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const FolderNode &node = **it;
        if (node.isTop()) {
            estimate = m_widths.estimate(node.shownPath());
        } else {
            const QByteArray &raw = node.rawName();
            estimate += raw.isValidUtf8() ? m_widths.estimateUtf8(raw)
                                          : m_widths.estimate(platform::shownFileName(raw));
            if (!node.isArchive())
                estimate += m_widths.estimateLatin1("/", 1);
        }
        m_folderEstimates.emplace(&node, estimate);
    }
    return estimate;
}

void ColumnWidthFollower::follow(const ResultRows &rows, RowId count)
{
    const bool tabular = m_widths.digitsAreTabular();
    char text[FileOperation::MaxDateTextLength];
    std::string lastSize;
    for (RowId id = m_followed; id < count; ++id) {
        const QByteArrayView raw = rows.rawName(id);
        m_names.consider(rows.nameIsUtf8(id) ? m_widths.estimateUtf8(raw) : m_widths.estimate(rows.nameText(id)), id);
        const ResultRows::FolderId folder = rows.folderId(id);
        for (; m_foldersFollowed <= folder; ++m_foldersFollowed)
            m_folders.consider(folderEstimate(*rows.folders()[m_foldersFollowed]), m_foldersFollowed);

        int length = 0;
        if (rows.isFolderOnDisk(id)) {
            std::memcpy(text, "<Dir>", 5);
            length = 5;
        } else if (rows.described(id)) {
            length = FileOperation::WriteSizeText(rows.byteCount(id), true, text);
        }
        if (std::string_view(text, size_t(length)) != lastSize) {
            lastSize.assign(text, size_t(length));
            m_sizeTexts.insert(digitForm(text, length, tabular));
        }
        m_attributesSeen |= quint64(1) << attributeForm(rows.attributes(id));
        for (int d = 0; d < ResultRows::DateCount; ++d) {
            const int column = ResultRows::FirstDateColumn + d;
            const int dateLength = rows.described(id) ? FileOperation::WriteDateText(rows.time(id, column), text) : 0;
            if (tabular) {
                // Dates of four-digit years all share one form.
                if (dateLength != 19 || m_dateForms[d].isEmpty())
                    m_dateForms[d].insert(digitForm(text, dateLength, true));
            } else {
                m_dates[d].consider(m_widths.estimateLatin1(text, dateLength), id);
            }
        }
    }
    m_followed = std::max(m_followed, count);
}

std::vector<double> ColumnWidthFollower::widest(const ResultRows &rows)
{
    std::vector<double> widest(ResultRows::ColumnCount, 0);
    const auto everyRow = [&](auto estimateOf) {
        return [&, estimateOf](const auto &visit) {
            for (RowId id = 0; id < m_followed; ++id)
                visit(estimateOf(id), id);
        };
    };
    widest[ResultRows::NameColumn] = m_names.settle(
        m_widths, [&](quint64 id) { return rows.nameText(RowId(id)); },
        everyRow([&](RowId id) {
            return rows.nameIsUtf8(id) ? m_widths.estimateUtf8(rows.rawName(id)) : m_widths.estimate(rows.nameText(id));
        }));
    widest[ResultRows::FolderColumn] = m_folders.settle(
        m_widths, [&](quint64 id) { return rows.folderText(ResultRows::FolderId(id)); },
        [&](const auto &visit) {
            for (ResultRows::FolderId id = 0; id < m_foldersFollowed; ++id)
                visit(folderEstimate(*rows.folders()[id]), id);
        });
    const auto fitTexts = [&](const auto &texts) {
        ColumnFit fit(m_widths, true);
        for (const QString &text : texts)
            fit.considerEstimate(text);
        if (fit.startExactPass()) {
            for (const QString &text : texts)
                fit.considerExact(text);
        }
        return fit.widest();
    };
    widest[ResultRows::SizeColumn] = fitTexts(m_sizeTexts);
    QStringList attributes;
    for (int form = 0; form < 64; ++form) {
        if (m_attributesSeen & (quint64(1) << form))
            attributes.append(FileOperation::FormatAttributes(attributesOfForm(form)));
    }
    widest[ResultRows::AttributeColumn] = fitTexts(attributes);
    for (int d = 0; d < ResultRows::DateCount; ++d) {
        const int column = ResultRows::FirstDateColumn + d;
        if (m_widths.digitsAreTabular()) {
            widest[size_t(column)] = fitTexts(m_dateForms[d]);
            continue;
        }
        char text[FileOperation::MaxDateTextLength];
        widest[size_t(column)] = m_dates[d].settle(
            m_widths, [&](quint64 id) { return dateTextOf(rows, RowId(id), column); },
            everyRow([&](RowId id) {
                const int length = rows.described(id) ? FileOperation::WriteDateText(rows.time(id, column), text) : 0;
                return m_widths.estimateLatin1(text, length);
            }));
    }
    return widest;
}
