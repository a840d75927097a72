#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/ArchiverApi.h"

// One archiver plugin loaded with dlopen from the build's plugin folder, with
// the calls bound by prefix, and a whole-archive listing on top.
struct ListedEntry {
    std::string name;
    uint32_t size32 = 0;
    uint64_t size = 0;
    int32_t createTime = 0, writeTime = 0, accessTime = 0;
    std::optional<int64_t> createTimeEx, writeTimeEx, accessTimeEx;
    int attribute = 0;
};

class Plugin {
public:
    Plugin(const std::string &file, const std::string &prefix);
    ~Plugin();
    Plugin(const Plugin &) = delete;
    Plugin &operator=(const Plugin &) = delete;

    bool loaded() const { return m_library != nullptr; }
    // Every entry; nothing when the archive does not open.
    std::optional<std::vector<ListedEntry>> list(const std::string &archive) const;
    int command(const std::string &line) const;

    ArcGetRunningFn getRunning = nullptr;
    ArcOpenArchiveFn openArchive = nullptr;
    ArcFindFirstFn findFirst = nullptr;
    ArcFindNextFn findNext = nullptr;
    ArcGetTimeFn getCreateTime = nullptr, getWriteTime = nullptr, getAccessTime = nullptr;
    ArcGetAttributeFn getAttribute = nullptr;
    ArcCloseArchiveFn closeArchive = nullptr;
    ArcCommandFn run = nullptr;
    ArcGetSizeExFn getOriginalSizeEx = nullptr;
    ArcGetTimeExFn getCreateTimeEx = nullptr, getWriteTimeEx = nullptr, getAccessTimeEx = nullptr;
    void (*setCallHook)(void (*)(void *), void *) = nullptr;

private:
    void *m_library = nullptr;
};

// The plugin for a kind: "lzh", "zip", "cab", "arj", "tar", "rar".
const Plugin &pluginFor(const std::string &kind);
