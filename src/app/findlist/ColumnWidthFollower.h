#pragma once

#include "app/findlist/ColumnFit.h"
#include "app/findlist/ResultRows.h"

#include <QFont>
#include <QSet>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The widest texts of the result list's columns, estimated as rows become
// visible, so that fitting the columns at the end of a search reads no row
// again: each name and, where the font's digits differ in width, each date
// by its own estimate; each folder once, by its parent's estimate and its
// own name; the sizes, attributes and date forms by the few distinct texts
// they come in. Only the texts that may be widest are made and measured.
// The estimates are made on a thread of the follower's own, beside the walk.
class ColumnWidthFollower {
public:
    using RowId = ResultRows::RowId;

    explicit ColumnWidthFollower(const QFont &font);
    ColumnWidthFollower(const ColumnWidthFollower &) = delete;
    ColumnWidthFollower &operator=(const ColumnWidthFollower &) = delete;
    // Stops and joins its thread; the rows must outlive it.
    ~ColumnWidthFollower();

    // Looks at the rows from the last call's count up to count, on its
    // thread; rows and their folders must stay as they are until widest()
    // or the end.
    void follow(const ResultRows &rows, RowId count);
    RowId followed() const { return m_handed; }
    const QFont &font() const { return m_widths.font(); }
    // The widest text of each column among the rows followed, exact; waits
    // for the thread to be done with them.
    std::vector<double> widest(const ResultRows &rows);

    // Wider than this no column is made: a deep folder's text can run to
    // millions of pixels, and is not measured to the pixel.
    static constexpr double MaxTextWidth = 30000;

    // The widest of many texts known by a number, from their estimates: the
    // texts that may be widest are kept and measured at the end.
    class Widest {
    public:
        void consider(double estimate, quint64 id);
        // textOf(id) makes a text; eachId(f) calls f(estimate, id) for every
        // text again, for when the kept ones cannot settle it.
        template <typename TextOf, typename EachId>
        double settle(TextWidths &widths, const TextOf &textOf, const EachId &eachId) const;

    private:
        double m_best = -1;
        quint64 m_bestId = 0;
        std::vector<std::pair<double, quint64>> m_candidates;
        bool m_overflowed = false;
    };

private:
    void followHere(const ResultRows &rows, RowId from, RowId to, const std::vector<FolderNode::Ptr> &folders);
    double folderEstimate(const FolderNode &folder);
    void waitUntilFollowed();
    void run();

    TextWidths m_widths;
    // Handed to the thread (guarded by m_mutex); read by it alone: m_followed.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const ResultRows *m_rows = nullptr;
    RowId m_handed = 0;
    std::vector<FolderNode::Ptr> m_newFolders; // of the rows handed, not yet taken
    bool m_busy = false;
    bool m_stop = false;
    std::vector<FolderNode::Ptr> m_folderRecords; // by folder id, as the thread took them
    std::thread m_thread;

    RowId m_followed = 0;
    Widest m_names;
    Widest m_folders; // by folder id
    ResultRows::FolderId m_foldersFollowed = 0;
    std::unordered_map<const FolderNode *, double> m_folderEstimates;
    Widest m_dates[ResultRows::DateCount]; // by row, when digits differ in width
    // The distinct texts of the columns that have few: sizes by their unit
    // and count (or, with digits of one width, the count's length).
    std::unordered_set<quint64> m_sizeForms;
    quint64 m_attributesSeen = 0; // by the six bits the text shows
    QSet<QString> m_dateForms[ResultRows::DateCount];
};
