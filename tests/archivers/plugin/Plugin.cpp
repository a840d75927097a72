/*
 * Loads archiver plugins and binds their exported calls to function pointers, which tests use
 * directly or through list and command. A plugin's exports share a prefix, so one constructor
 * serves them all. pluginFor makes each instance on first use and keeps it until the program ends.
 * After a failed load the pointers stay null, so loaded() must hold before any call.
 */
#include "Plugin.h"

#include <cstring>
#include <map>
#include <memory>

#include <dlfcn.h>

namespace {

// A symbol the library lacks gives null. Nothing checks Fn against the real export, so the type
// named by the caller must match it.
template <typename Fn>
Fn bind(void *library, const std::string &name)
{
    return reinterpret_cast<Fn>(dlsym(library, name.c_str()));
}

// Only a result of 1 counts as success; nullopt keeps a missing time apart from a time of 0.
std::optional<int64_t> timeEx(ArcGetTimeExFn fn, HARC h)
{
    int64_t value = 0;
    return fn(h, &value) == 1 ? std::optional(value) : std::nullopt;
}

} // namespace

Plugin::Plugin(const std::string &file, const std::string &prefix)
{
    // RTLD_NOW makes an unresolved symbol fail here and not in a later call. RTLD_LOCAL keeps one
    // plugin's symbols from resolving those of the next.
    m_library = dlopen((std::string(VEMO_PLUGIN_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        return;
    getRunning = bind<ArcGetRunningFn>(m_library, prefix + "GetRunning");
    openArchive = bind<ArcOpenArchiveFn>(m_library, prefix + "OpenArchive");
    findFirst = bind<ArcFindFirstFn>(m_library, prefix + "FindFirst");
    findNext = bind<ArcFindNextFn>(m_library, prefix + "FindNext");
    getCreateTime = bind<ArcGetTimeFn>(m_library, prefix + "GetCreateTime");
    getWriteTime = bind<ArcGetTimeFn>(m_library, prefix + "GetWriteTime");
    getAccessTime = bind<ArcGetTimeFn>(m_library, prefix + "GetAccessTime");
    getAttribute = bind<ArcGetAttributeFn>(m_library, prefix + "GetAttribute");
    closeArchive = bind<ArcCloseArchiveFn>(m_library, prefix + "CloseArchive");
    // The command call is exported under the bare prefix, such as "Unlha".
    run = bind<ArcCommandFn>(m_library, prefix);
    getOriginalSizeEx = bind<ArcGetSizeExFn>(m_library, prefix + "GetOriginalSizeEx");
    getCreateTimeEx = bind<ArcGetTimeExFn>(m_library, prefix + "GetCreateTimeEx");
    getWriteTimeEx = bind<ArcGetTimeExFn>(m_library, prefix + "GetWriteTimeEx");
    getAccessTimeEx = bind<ArcGetTimeExFn>(m_library, prefix + "GetAccessTimeEx");
    setCallHook = bind<decltype(setCallHook)>(m_library, prefix + "SetCallHook");
}

Plugin::~Plugin()
{
    if (m_library)
        dlclose(m_library);
}

std::optional<std::vector<ListedEntry>> Plugin::list(const std::string &archive) const
{
    HARC h = openArchive(0, archive.c_str(), 0);
    if (h == 0)
        return std::nullopt;
    std::vector<ListedEntry> entries;
    ArchiveEntryInfo info{};
    // The getters take only the handle and answer for the entry found last, so they must run
    // before findNext moves on.
    for (int r = findFirst(h, "*.*", &info); r == 0; r = findNext(h, &info)) {
        ListedEntry e;
        // Bounded, in case a name fills the field without a terminator.
        e.name = std::string(info.szFileName, strnlen(info.szFileName, sizeof info.szFileName));
        e.size32 = info.dwOriginalSize;
        getOriginalSizeEx(h, &e.size);
        e.createTime = getCreateTime(h);
        e.writeTime = getWriteTime(h);
        e.accessTime = getAccessTime(h);
        e.createTimeEx = timeEx(getCreateTimeEx, h);
        e.writeTimeEx = timeEx(getWriteTimeEx, h);
        e.accessTimeEx = timeEx(getAccessTimeEx, h);
        e.attribute = getAttribute(h);
        entries.push_back(std::move(e));
    }
    closeArchive(h);
    return entries;
}

int Plugin::command(const std::string &line) const
{
    // The plugin's text output is dropped; only the result code is given back.
    char output[1024] = {};
    return run(0, line.c_str(), output, sizeof output);
}

const Plugin &pluginFor(const std::string &kind)
{
    static const std::map<std::string, std::pair<std::string, std::string>> files = {
        {"lzh", {"unlha32.so", "Unlha"}}, {"zip", {"unzip32.so", "UnZip"}}, {"cab", {"cab32.so", "Cab"}},
        {"arj", {"unarj32.so", "Unarj"}}, {"tar", {"tar32.so", "Tar"}},     {"rar", {"unrar32.so", "Unrar"}}};
    static std::map<std::string, std::unique_ptr<Plugin>> loaded;
    auto &slot = loaded[kind];
    if (!slot) {
        // An unknown kind makes at() throw std::out_of_range.
        const auto &[file, prefix] = files.at(kind);
        slot = std::make_unique<Plugin>(file, prefix);
    }
    return *slot;
}
