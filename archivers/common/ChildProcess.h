#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EntrySource.h"

namespace archivers {

// Outside decoders (arj, unar, lsar) can be sent into endless loops or made
// to write without end by corrupt data, so every run is bounded by limits
// taken from what we can measure.
struct ChildLimits {
    uint64_t wallMilliseconds = 0;
    uint64_t cpuSeconds = 0;
    uint64_t maxFileSize = 0;   // the most any file it writes may hold
    uint64_t maxFolderBytes = 0; // the most its working folder may hold in all; 0: not watched
    uint64_t maxMemory = 0;     // address space
};

// Limits for a run over an archive of this size on disk: a base of 5 s (or
// VEMO_ARCHIVER_CHILD_BASE_MS) plus 1 s per 16 MiB that the archive can hold
// (writeBound), some ten times what the decoders need on a slow machine; the
// same CPU time; no file larger than writeBound, and the working folder no
// larger than writeBound and the archive; 512 MiB of address space.
ChildLimits limitsForArchive(uint64_t sizeOnDisk);

struct ChildRun {
    std::string program; // a full path (see findProgram)
    std::vector<std::string> argv;
    std::string folder;  // its working folder; also removed if we die first
    int input = -1;      // a descriptor the program gets as 3, or -1
    ChildLimits limits;
};

// Runs the program without a shell, stdin and stderr on /dev/null, stdout
// to output (or /dev/null), in a process group of its own under a small
// watcher process: past the wall-clock limit, when the working folder grows
// past its limit, when output returns false, or when our process ends first,
// the group is killed; in the last case the watcher removes the folder too.
// The program dies with the watcher. A deadline of the call (ReadDeadline.h)
// cuts the time limits; past it nothing is started. Gives the program's exit
// status when it ended by itself within the limits.
std::optional<int> runBounded(const ChildRun &run, const ChunkSink *output = nullptr);

// The program of that name on PATH, or "". Looked up before forking, so that
// the forked child only makes calls that are safe there.
std::string findProgram(const char *name);

// Removes a folder tree; links are removed, never followed. Safe in a forked child.
void removeFolderTree(int parentFd, const char *name);

} // namespace archivers
