/*
 * Collects what may decide each column's width while rows arrive, so that the final fit lays out
 * few texts. follow() hands over a row count and wakes the thread, where run() takes everything
 * new as one batch and followHere() works through it without holding the mutex. widest() waits for
 * the thread to catch up before it uses the width tables and collected forms, since both threads
 * fill or read them without a lock. Names and folders are settled from their candidates, sizes and
 * attributes from their distinct forms, and dates by either way, depending on the font's digits.
 */
#include "app/findlist/ColumnWidthFollower.h"

#include <algorithm>
#include <optional>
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
// Kept estimates of the texts that may be widest; the rest are looked at
// again only when more than this come near.
constexpr size_t candidateCap = 16384;

// Against a best of 1000, an estimate of 980 reaches 1001.6 and counts as near, while 978 reaches
// 999.56 and does not.
bool nearBest(double estimate, double best)
{
    return estimate * slackFactor + slackPixels >= best;
}

// The six attribute bits the text shows, as its letters go.
constexpr qint32 shownAttributes[] = {FileAttribute::ReadOnly, FileAttribute::Hidden,    FileAttribute::System,
                                      FileAttribute::Archive,  FileAttribute::Directory, FileAttribute::Compressed};

// Packs the shown bits into a number from 0 to 63, by their place in shownAttributes: ReadOnly and
// Archive give 1 + 8 = 9. Rows that differ only in other bits share a form.
int attributeForm(qint32 bits)
{
    int form = 0;
    for (int i = 0; i < 6; ++i)
        form |= (bits & shownAttributes[i]) ? 1 << i : 0;
    return form;
}

// The way back from attributeForm() for the six shown bits, so 9 becomes ReadOnly and Archive
// again.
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

// From 0000/01/01 00:00:00 to 9999/12/31 23:59:59 the year has four digits.
bool hasFourDigitYear(qint64 seconds)
{
    return seconds >= -62167219200 && seconds <= 253402300799;
}

// A size text as one number: its unit (none, KB to TB, "<Dir>", or no
// size at all) above its count, or with digits of one width its count's
// length, which alone then decides its width.
constexpr quint64 unitShift = 58;
// The first five values are also indexes into the unit names in sizeTextOfForm(), so the two
// orders must match. All of them fit in the six bits above unitShift.
enum SizeUnit : quint64 { UnitBytes, UnitKilo, UnitMega, UnitGiga, UnitTera, UnitFolderMark, UnitNoSize };

quint64 sizeFormOf(const ResultRows &rows, ResultRows::RowId id, bool tabular)
{
    // Asked before described(), so a folder gets its mark whether or not the row is described.
    if (rows.isFolderOnDisk(id))
        return quint64(UnitFolderMark) << unitShift;
    if (!rows.described(id))
        return quint64(UnitNoSize) << unitShift;
    char text[FileOperation::MaxSizeTextLength];
    const int length = FileOperation::WriteSizeText(rows.byteCount(id), true, text);
    quint64 unit = UnitBytes;
    int digits = length;
    // A final B means a two-letter unit after the digits: "12KB" has length 4, so two digits and
    // UnitKilo. Without it the whole text is the count. The parsing relies on plain digits with no
    // separators or space.
    if (text[length - 1] == 'B') {
        digits = length - 2;
        unit = text[length - 2] == 'K'   ? UnitKilo
             : text[length - 2] == 'M' ? UnitMega
             : text[length - 2] == 'G' ? UnitGiga
                                       : UnitTera;
    }
    quint64 count = 0;
    for (int i = 0; i < digits; ++i)
        count = count * 10 + quint64(text[i] - '0');
    // A count too large for the bits left is kept by its length: few such.
    return unit << unitShift | (tabular || count >> unitShift ? quint64(digits) | quint64(1) << (unitShift - 1) : count);
}

QString sizeTextOfForm(quint64 form, bool tabular)
{
    static const char *const units[] = {"", "KB", "MB", "GB", "TB"};
    const quint64 unit = form >> unitShift;
    // Both forms without a count must return here, as their unit values lie beyond the end of the
    // units array.
    if (unit == UnitFolderMark)
        return FileOperation::FolderSizeText();
    if (unit == UnitNoSize)
        return QString();
    const quint64 value = form & ((quint64(1) << unitShift) - 1);
    // A form kept by length is written as that many zeros: two digits of UnitKilo become "00KB",
    // as wide as "12KB" when digits share one width. The low byte holds the length and leaves out
    // the marker bit above it.
    const bool byLength = tabular || (value >> (unitShift - 1));
    const QString count = byLength ? QString(int(value & 0xFF), u'0') : QString::number(value);
    return count + QLatin1String(units[unit]);
}

QString digitForm(QString text)
{
    for (QChar &c : text) {
        if (c >= u'0' && c <= u'9')
            c = u'0';
    }
    return text;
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
    // The best is updated even after an overflow, because settle() starts by measuring m_bestId in
    // either case.
    if (estimate > m_best) {
        m_best = estimate;
        m_bestId = id;
    }
    if (m_overflowed || !nearBest(estimate + narrowingMargin, m_best))
        return;
    m_candidates.emplace_back(estimate, id);
    if (m_candidates.size() <= candidateCap)
        return;
    // Texts kept while the best was still low may have fallen far behind it by now, so they are
    // dropped before the list is judged too long.
    std::erase_if(m_candidates, [this](const auto &c) { return !nearBest(c.first + narrowingMargin, m_best); });
    // Going on with a list still over half full would bring the next costly pruning soon. Without
    // the list, settle() goes through every text once instead.
    if (m_candidates.size() > candidateCap / 2) {
        m_overflowed = true;
        m_candidates.clear();
    }
}

template <typename TextOf, typename EachId>
double ColumnWidthFollower::Widest::settle(TextWidths &widths, const TextOf &textOf, const EachId &eachId) const
{
    // Still at the initial -1, so no text was considered.
    if (m_best < 0)
        return 0;
    // An infinite estimate only says that the text must be measured.
    if (std::isfinite(m_best) && m_best >= MaxTextWidth)
        return MaxTextWidth;
    // Texts that differ only in their digits measure alike where digits
    // share one width: each such form is measured once.
    QSet<QString> measured;
    // An empty result means that the form was measured before and is already counted in widest.
    const auto measureNew = [&](quint64 id) -> std::optional<double> {
        const QString text = textOf(id);
        const QString form = widths.digitsAreTabular() ? digitForm(text) : text;
        if (measured.contains(form))
            return std::nullopt;
        measured.insert(form);
        return measure(widths, text);
    };
    // The best estimate goes first, so that widest starts high and rules out most of the others
    // unmeasured.
    double widest = measureNew(m_bestId).value_or(0);
    // Reads widest by reference, so the bar rises with each wider text found.
    const auto mayBeWider = [&](double estimate) {
        return estimate * slackFactor + slackPixels >= widest;
    };
    // Every text left out of the candidates estimates below the best less
    // the margin; that rules it out unless shaping narrowed the best text by
    // more than the margin.
    if (m_overflowed || widest + narrowingMargin < m_best) {
        // Once the cap is reached no more texts are made, though the remaining calls still come. A
        // finite estimate at the cap is taken as the cap; an infinite one is measured.
        eachId([&](double estimate, quint64 id) {
            if (widest >= MaxTextWidth || !mayBeWider(estimate))
                return;
            if (std::isfinite(estimate) && estimate >= MaxTextWidth)
                widest = MaxTextWidth;
            else if (const auto width = measureNew(id))
                widest = std::max(widest, *width);
        });
        return std::min(widest, MaxTextWidth);
    }
    // Sorted as a copy because settle() is const and leaves the collected state as it was, so more
    // rows may be followed afterwards.
    std::vector<std::pair<double, quint64>> candidates = m_candidates;
    std::sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[estimate, id] : candidates) {
        // The order is descending, so the first text that cannot be wider ends the search. At a
        // widest of 300, an estimate of 293 reaches 300.86 and is measured, while 292 reaches
        // 299.84 and stops the loop.
        if (!mayBeWider(estimate))
            break;
        if (const auto width = measureNew(id))
            widest = std::max(widest, *width);
    }
    return std::min(widest, MaxTextWidth);
}

ColumnWidthFollower::ColumnWidthFollower(const QFont &font) : m_widths(font)
{
    // Started in the body and not in the initializer list: m_thread is declared before m_followed
    // and the collected state, which run() uses and which must be constructed by then.
    m_thread = std::thread([this] { run(); });
}

ColumnWidthFollower::~ColumnWidthFollower()
{
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check of it and its going to sleep.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    // The flag is looked at only between batches, so this waits for the batch in hand to end; rows
    // handed over but not yet taken are dropped. The members must not be destroyed before the
    // thread has ended.
    m_thread.join();
}

void ColumnWidthFollower::follow(const ResultRows &rows, RowId count)
{
    {
        std::lock_guard lock(m_mutex);
        // A count that does not grow is ignored. Past this point count is at least 1, so count - 1
        // is a valid row.
        if (count <= m_handed)
            return;
        m_rows = &rows;
        // The thread reads the folder records through its own handles: the
        // table of them grows as rows are added.
        const ResultRows::FolderId folders = rows.folderId(count - 1) + 1;
        for (size_t id = m_folderRecords.size() + m_newFolders.size(); id < folders; ++id)
            m_newFolders.push_back(rows.folders()[id]);
        m_handed = count;
    }
    m_wake.notify_one();
}

void ColumnWidthFollower::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The condition is checked before sleeping, so rows handed over during a batch are not
        // missed. Several calls merge: if 100 rows were followed and the count has since gone to
        // 150 and then 250, the next batch is rows 100 to 249.
        m_wake.wait(lock, [this] { return m_stop || m_handed > m_followed; });
        if (m_stop)
            return;
        const RowId from = m_followed;
        const RowId to = m_handed;
        const ResultRows *rows = m_rows;
        std::vector<FolderNode::Ptr> folders = std::move(m_newFolders);
        m_newFolders.clear();
        m_busy = true;
        // The long work runs unlocked, so that follow() does not hold up its caller for a whole
        // batch.
        lock.unlock();
        m_folderRecords.insert(m_folderRecords.end(), folders.begin(), folders.end());
        followHere(*rows, from, to, m_folderRecords);
        lock.lock();
        // Moved on only after the batch is done and under the mutex, so a waiter that sees the new
        // count also sees everything collected for it.
        m_followed = to;
        m_busy = false;
        m_done.notify_all();
    }
}

void ColumnWidthFollower::waitUntilFollowed()
{
    std::unique_lock lock(m_mutex);
    // If more rows were handed over during a batch, the counts still differ at its end and the
    // wait goes on. With nothing handed over both are 0 and it returns at once.
    m_done.wait(lock, [this] { return !m_busy && m_followed == m_handed; });
}

double ColumnWidthFollower::folderEstimate(const FolderNode &folder)
{
    // A folder's text is its parent's text and its own name, so its estimate is the parent's plus
    // that of the name. Values are kept in m_folderEstimates, so a deep path is not added up from
    // the top for each of its folders.
    return valueAlongFolders<double>(folder, m_folderEstimates, [this](const FolderNode &at, std::optional<double> above) {
        if (at.isTop())
            return m_widths.estimate(at.shownPath());
        // estimateUtf8() decodes without checking, so a name that is not valid UTF-8 is estimated
        // from its shown form.
        const QByteArray &raw = at.rawName();
        double estimate = *above + (raw.isValidUtf8() ? m_widths.estimateUtf8(raw)
                                                       : m_widths.estimate(platform::shownFileName(raw)));
        // An archive's part brings no closing slash, unlike that of any other folder below the
        // top.
        if (!at.isArchive())
            estimate += m_widths.estimateLatin1("/", 1);
        return estimate;
    });
}

void ColumnWidthFollower::followHere(const ResultRows &rows, RowId from, RowId to,
                                     const std::vector<FolderNode::Ptr> &folders)
{
    const bool tabular = m_widths.digitsAreTabular();
    char text[FileOperation::MaxDateTextLength];
    // No size form has this value, as its top six bits would be unit 63, so the first row's form
    // is always inserted.
    quint64 lastSizeForm = ~quint64(0);
    for (RowId id = from; id < to; ++id) {
        const QByteArrayView raw = rows.rawName(id);
        // A UTF-8 name is estimated straight from its bytes, which spares making a string for each
        // row.
        m_names.consider(rows.nameIsUtf8(id) ? m_widths.estimateUtf8(raw) : m_widths.estimate(rows.nameText(id)), id);
        const ResultRows::FolderId folder = rows.folderId(id);
        // Takes in every folder id up to this row's, each once: after folder 2, a row in folder 5
        // brings in 3, 4 and 5, and later rows in any of these add nothing.
        for (; m_foldersFollowed <= folder; ++m_foldersFollowed)
            m_folders.consider(folderEstimate(*folders[m_foldersFollowed]), m_foldersFollowed);

        const quint64 sizeForm = sizeFormOf(rows, id, tabular);
        // Neighbouring rows often share a form, and this saves the set lookup for them.
        if (sizeForm != lastSizeForm) {
            lastSizeForm = sizeForm;
            m_sizeForms.insert(sizeForm);
        }
        // The form is at most 63, so each has a bit of its own in the 64-bit mask.
        m_attributesSeen |= quint64(1) << attributeForm(rows.attributes(id));
        for (int d = 0; d < ResultRows::DateCount; ++d) {
            const int column = ResultRows::FirstDateColumn + d;
            if (tabular) {
                // Dates of four-digit years all share one form; only the
                // others are written out.
                if (!rows.described(id) || !hasFourDigitYear(rows.time(id, column)) || m_dateForms[d].isEmpty()) {
                    const int length = rows.described(id) ? FileOperation::WriteDateText(rows.time(id, column), text) : 0;
                    m_dateForms[d].insert(digitForm(text, length, true));
                }
            } else {
                // A row not described counts as an empty text: its length is 0, so the buffer is
                // not read.
                const int length = rows.described(id) ? FileOperation::WriteDateText(rows.time(id, column), text) : 0;
                m_dates[d].consider(m_widths.estimateLatin1(text, length), id);
            }
        }
    }
}

std::vector<double> ColumnWidthFollower::widest(const ResultRows &rows)
{
    // Must come first: until the thread is idle it may still be filling the width tables and the
    // collections read below.
    waitUntilFollowed();
    std::vector<double> widest(ResultRows::ColumnCount, 0);
    // Builds the eachId argument of settle() from an estimating function. The rows are gone
    // through again only if the kept candidates cannot settle the column, and then only those
    // followed, even if the result list holds more.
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
    // Here the ids are folder ids, so each folder is weighed once however many rows it has.
    widest[ResultRows::FolderColumn] = m_folders.settle(
        m_widths, [&](quint64 id) { return rows.folderText(ResultRows::FolderId(id)); },
        [&](const auto &visit) {
            for (ResultRows::FolderId id = 0; id < m_foldersFollowed; ++id)
                visit(folderEstimate(*rows.folders()[id]), id);
        });
    const auto fitTexts = [&](const auto &texts) {
        // True is allowed because the container outlives both passes and does not change, so a
        // pointer to the previous text stays valid.
        ColumnFit fit(m_widths, true);
        for (const QString &text : texts)
            fit.considerEstimate(text);
        // Few texts come this way, so feeding them all a second time costs little.
        if (fit.startExactPass()) {
            for (const QString &text : texts)
                fit.considerExact(text);
        }
        return fit.widest();
    };
    QStringList sizes;
    for (quint64 form : m_sizeForms)
        sizes.append(sizeTextOfForm(form, m_widths.digitsAreTabular()));
    widest[ResultRows::SizeColumn] = fitTexts(sizes);
    QStringList attributes;
    // Six bits make 64 possible forms, and only those seen among the rows are written out.
    for (int form = 0; form < 64; ++form) {
        if (m_attributesSeen & (quint64(1) << form))
            attributes.append(FileOperation::FormatAttributes(attributesOfForm(form)));
    }
    widest[ResultRows::AttributeColumn] = fitTexts(attributes);
    for (int d = 0; d < ResultRows::DateCount; ++d) {
        const int column = ResultRows::FirstDateColumn + d;
        // The same test as in followHere(), so that the collection read is the one that was
        // filled.
        if (m_widths.digitsAreTabular()) {
            widest[size_t(column)] = fitTexts(m_dateForms[d]);
            continue;
        }
        // Each call of the estimating function below writes into this one buffer and reads it
        // before the next call.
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
