#pragma once

#include <QByteArray>

// A wildcard as the shell reads it ("*", "?", "[...]", "\" quoting the next
// character) against a name's or a path's bytes; "*" matches "/" too, and a
// leading "." needs no dot in the pattern.
namespace platform {
bool globMatches(const QByteArray &pattern, const char *text);
}
