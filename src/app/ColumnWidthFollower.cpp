/*
 * Estimates text widths on a helper thread while rows are still arriving. The owner raises the
 * count of finished rows with rowsReady, and run wakes and feeds the new range into fits that only
 * its thread touches. finish hands over the last count, joins the thread and returns the fits;
 * destruction without finish abandons them. The mutex guards the counters and flags, not the rows,
 * so a row must be complete before it is counted.
 */
#include "ColumnWidthFollower.h"

#include <QStringList>

namespace {

// Bounds how many rows the destructor may wait for once it asks the thread to stop.
constexpr ColumnWidthFollower::RowId StopCheckEvery = 1024;

// Two fonts that compare equal may share one private part, whose engine
// cache is per thread; a font made afresh from the description has its own.
QFont fontOfItsOwn(const QFont &font)
{
    QFont own;
    own.fromString(font.toString());
    own.setFamilies(font.families());
    return own;
}

} // namespace

ColumnWidthFollower::ColumnWidthFollower(const ResultRows &rows, const QFont &font)
    : m_rows(rows)
    , m_font(fontOfItsOwn(font))
{
    // Started in the body, when the members that run uses are all constructed.
    m_thread = std::thread([this] { run(); });
}

ColumnWidthFollower::~ColumnWidthFollower()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void ColumnWidthFollower::rowsReady(RowId count)
{
    {
        const std::lock_guard lock(m_mutex);
        m_ready = count;
    }
    m_wake.notify_one();
}

ColumnWidthFollower::Fits ColumnWidthFollower::finish(RowId count)
{
    {
        const std::lock_guard lock(m_mutex);
        // Set together with the finishing flag under one lock, so the thread cannot finish on an
        // older count.
        m_ready = count;
        m_finishing = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    // The join has ended the only writer, so no lock is needed.
    return std::move(m_fits);
}

void ColumnWidthFollower::run()
{
    // Made here, so the font's engines belong to this thread.
    m_widths = std::make_unique<TextWidths>(m_font);
    Fits fits;
    fits[ResultRows::NameColumn].emplace(*m_widths, true);
    fits[ResultRows::FolderColumn].emplace(*m_widths, true);
    if (!m_widths->digitsAreTabular()) {
        for (int d = 0; d < ResultRows::DateCount; ++d)
            fits[size_t(ResultRows::FirstDateColumn + d)].emplace(*m_widths, false);
    }
    RowId done = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stopping || m_finishing || m_ready > done; });
        if (m_stopping)
            return;
        // Rows announced during feeding only raise m_ready; the next wait then passes at once.
        const RowId ready = m_ready;
        const bool finishing = m_finishing;
        // feed locks this same mutex, so holding it here would deadlock. It would also make
        // rowsReady wait for the measuring.
        lock.unlock();
        const bool fed = feed(fits, done, ready);
        lock.lock();
        if (!fed)
            return;
        done = ready;
        if (finishing) {
            m_fits = std::move(fits);
            return;
        }
    }
}

bool ColumnWidthFollower::feed(Fits &fits, RowId from, RowId to)
{
    for (RowId id = from; id < to; ++id) {
        if (id % StopCheckEvery == 0) {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                return false;
        }
        for (int column = 0; column < ResultRows::ColumnCount; ++column) {
            std::optional<ColumnFit> &fit = fits[size_t(column)];
            if (!fit)
                continue;
            if (!ResultRows::isDateColumn(column)) {
                fit->considerEstimate(m_rows.storedText(id, column));
                continue;
            }
            // Texts that are not packed live in a map the search still
            // fills; they are fitted at the end (ResultRows::dateForms).
            const PackedDate::Value date = m_rows.packedDate(id, column);
            if (date != PackedDate::NotPacked && date != PackedDate::Empty)
                fit->considerEstimate(PackedDate::unpack(date));
        }
    }
    return true;
}
