#include <cstdlib>
#include <ctime>

// Every plugin test runs in Japan's zone (no daylight saving), so local
// wall-clock times differ from UTC by exactly 9 hours; the tools that make
// fixtures inherit it.
namespace {
const bool kZoneSet = [] {
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    return true;
}();
} // namespace
