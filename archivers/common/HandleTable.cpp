/*
 * Maps handles to open archives in one process-wide table, whose mutex guards each lookup,
 * insertion and removal.
 */
#include "HandleTable.h"

#include <mutex>
#include <unordered_map>

namespace archivers {
namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<HARC, std::unique_ptr<OpenArchive>> archives;
    HARC lastHandle = 0;
};

Table &table()
{
    static Table t;
    return t;
}

} // namespace

HARC addHandle(std::unique_ptr<OpenArchive> archive)
{
    Table &t = table();
    std::lock_guard guard(t.lock);
    // Counting up before use makes the first handle 1.
    HARC handle = ++t.lastHandle;
    t.archives.emplace(handle, std::move(archive));
    return handle;
}

OpenArchive *findHandle(HARC handle)
{
    Table &t = table();
    std::lock_guard guard(t.lock);
    auto it = t.archives.find(handle);
    // The lock ends with this call, so callers must not remove the handle while still using the
    // pointer.
    return it == t.archives.end() ? nullptr : it->second.get();
}

bool removeHandle(HARC handle)
{
    Table &t = table();
    std::lock_guard guard(t.lock);
    return t.archives.erase(handle) == 1;
}

} // namespace archivers
