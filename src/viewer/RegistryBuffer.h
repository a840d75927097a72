#pragma once

#include <QString>

// The file-class descriptions were read into a buffer of 80 bytes of the
// ANSI code page (CP932); a value that did not fit, its closing NUL
// included, read as nothing.
bool fitsRegistryBuffer(const QString &value);
