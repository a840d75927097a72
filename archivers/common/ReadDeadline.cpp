/*
 * Keeps one deadline per thread, as a point on the monotonic clock, so changes to the wall clock
 * do not move it. Nested objects must end in reverse order, because each puts back the value it
 * found.
 */
#include "ReadDeadline.h"

#include <algorithm>
#include <ctime>

namespace archivers {
namespace {

thread_local std::optional<int64_t> t_deadline; // CLOCK_MONOTONIC milliseconds

int64_t nowMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

// The outer value is saved even for 0 milliseconds, so such an object leaves an outer deadline in
// force and its destructor changes nothing.
ReadDeadline::ReadDeadline(uint64_t milliseconds) : m_previous(t_deadline)
{
    if (milliseconds == 0)
        return;
    // The cap keeps the sum with the current time from overflowing when a caller passes a huge
    // limit.
    const int64_t at = nowMilliseconds() + int64_t(std::min<uint64_t>(milliseconds, INT64_MAX / 4));
    // A deadline inside another keeps the earlier of the two.
    t_deadline = t_deadline ? std::min(*t_deadline, at) : at;
}

ReadDeadline::~ReadDeadline()
{
    t_deadline = m_previous;
}

std::optional<uint64_t> ReadDeadline::remaining()
{
    if (!t_deadline)
        return std::nullopt;
    return uint64_t(std::max<int64_t>(0, *t_deadline - nowMilliseconds()));
}

} // namespace archivers
