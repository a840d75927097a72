#pragma once

#include <QString>

namespace MainModule {
// The characters before the first NUL; empty when there is none.
QString TrimAtNull(const QString &text);
}
