#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// Starts program (looked up on PATH unless it holds a "/") with the given raw
// argument bytes, detached and without a shell; each argument reaches it as
// exactly one argument. True when the program was started.
bool startDetached(const QString &program, const QList<QByteArray> &rawArguments);

// True when something exists at the path (links followed).
bool pathExists(const QString &path);

} // namespace platform
