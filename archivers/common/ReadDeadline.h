#pragma once

#include <cstdint>
#include <optional>

namespace archivers {

// The time by which a call that its caller bounded in time (ReadEntries)
// must end. It holds on the calling thread while the object lives; the
// readers that can run long without handing bytes on (a compressed stream
// skipped over, an outside decoder) ask it. Plugin calls run on their
// caller's thread, so the scope is exactly the call.
class ReadDeadline {
public:
    // No deadline for 0 milliseconds.
    explicit ReadDeadline(uint64_t milliseconds);
    ~ReadDeadline();
    ReadDeadline(const ReadDeadline &) = delete;
    ReadDeadline &operator=(const ReadDeadline &) = delete;

    // Milliseconds left on this thread's deadline, 0 once it passed; nothing
    // when none is set.
    static std::optional<uint64_t> remaining();
    static bool passed() { return remaining() == uint64_t(0); }

private:
    std::optional<int64_t> m_previous;
};

} // namespace archivers
