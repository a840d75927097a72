#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archivers::arj {

// Corrupt data can send arj(1) into an endless loop, so every run is bounded.
struct RunLimits {
    uint64_t wallMilliseconds = 0;
    uint64_t cpuSeconds = 0;
    uint64_t maxFileSize = 0;
};

// Limits for a run that writes about expectedBytes: a base of 5 s (or
// VEMO_ARCHIVER_ARJ_BASE_MS) plus 1 s per 16 MiB, some ten times what arj
// needs on a slow machine; the CPU limit is the same time.
RunLimits limitsFor(uint64_t expectedBytes, uint64_t maxFileSize);

// Runs program without a shell, its output on /dev/null, in a process group
// of its own, under a small watcher process: past the wall-clock limit the
// group is killed; when we die first the watcher kills it and removes
// cleanupFolder. The program dies with the watcher. True when the program
// ended by itself within the limits.
bool runBounded(const std::string &program, const std::vector<std::string> &argv, const RunLimits &limits,
                const std::string &cleanupFolder);

// Removes a folder tree made by the staging; links are removed, never
// followed. Safe in a forked child.
void removeFolderTree(int parentFd, const char *name);

} // namespace archivers::arj
