#pragma once

#include "ColumnFit.h"
#include "ResultRows.h"

#include <QFont>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The widest-text estimates of the columns that hold a text per row (name,
// folder, and the dates where the font's digits differ in width), gathered
// on a helper thread while a search appends rows, so that fitting the
// columns at the end does not read every row again. The rows must not be
// cleared or destroyed before this object is.
class ColumnWidthFollower {
public:
    using RowId = ResultRows::RowId;
    // One fit per column; none for the columns fitted from their few distinct
    // texts or forms (ResultRows::codedTexts, dateForms).
    using Fits = std::array<std::optional<ColumnFit>, ResultRows::ColumnCount>;

    ColumnWidthFollower(const ResultRows &rows, const QFont &font);
    ~ColumnWidthFollower();
    ColumnWidthFollower(const ColumnWidthFollower &) = delete;
    ColumnWidthFollower &operator=(const ColumnWidthFollower &) = delete;

    // Rows below count are complete and will not change.
    void rowsReady(RowId count);
    // Waits until the rows below count are looked at; the fits then need
    // widths of the calling thread (ColumnFit::useWidths) before any use.
    Fits finish(RowId count);

    const QFont &font() const { return m_font; }

private:
    void run();
    bool feed(Fits &fits, RowId from, RowId to);

    const ResultRows &m_rows;
    // A copy of its own: the font's shared data caches engines per thread.
    const QFont m_font;
    std::unique_ptr<TextWidths> m_widths;
    Fits m_fits;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    RowId m_ready = 0;
    bool m_finishing = false;
    bool m_stopping = false;
    std::thread m_thread;
};
