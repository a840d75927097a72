#include "RecordingOpener.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace testsupport {
namespace {

// Writes the record under a temporary name and renames it, so a reader sees
// whole records only.
const char script[] =
    "#!/bin/sh\n"
    "r=\"$VEMO_OPENER_RECORDS/$$\"\n"
    "{ for a in \"$@\"; do printf '%s\\0' \"$a\"; done; printf '\\n';\n"
    "  for f in /proc/$$/fd/*; do printf '%s\\0' \"$(readlink \"$f\")\"; done; } > \"$r.part\"\n"
    "mv \"$r.part\" \"$r.call\"\n";

QList<QByteArray> splitNulEnded(const QByteArray &bytes)
{
    QList<QByteArray> parts = bytes.split('\0');
    parts.removeLast();
    return parts;
}

} // namespace

RecordingOpener::RecordingOpener(const QString &name) : m_savedPath(qgetenv("PATH"))
{
    QFile opener(m_bin.filePath(name));
    if (opener.open(QIODevice::WriteOnly)) {
        opener.write(script);
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_savedPath);
    qputenv("VEMO_OPENER_RECORDS", QFile::encodeName(m_records.path()));
}

RecordingOpener::~RecordingOpener()
{
    qputenv("PATH", m_savedPath);
    qunsetenv("VEMO_OPENER_RECORDS");
}

QList<RecordingOpener::Call> RecordingOpener::takeCalls()
{
    QDir records(m_records.path());
    QStringList names = records.entryList({QStringLiteral("*.call")}, QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.section(u'.', 0, 0).toLongLong() < b.section(u'.', 0, 0).toLongLong(); });
    QList<Call> calls;
    for (const QString &name : names) {
        QFile record(records.filePath(name));
        if (!record.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = record.readAll();
        const qsizetype split = bytes.indexOf('\n');
        calls.append({splitNulEnded(bytes.left(split)), splitNulEnded(bytes.mid(split + 1))});
        record.remove();
    }
    return calls;
}

QList<RecordingOpener::Call> RecordingOpener::waitForCalls(int count)
{
    QDeadlineTimer patience(30000);
    while (QDir(m_records.path()).entryList({QStringLiteral("*.call")}, QDir::Files).size() < count
           && !patience.hasExpired()) {
        // Openings may wait for an extraction whose end the event loop reports.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return takeCalls();
}

QList<QList<QByteArray>> RecordingOpener::waitForArguments(int count)
{
    QList<QList<QByteArray>> arguments;
    for (const Call &call : waitForCalls(count))
        arguments.append(call.arguments);
    return arguments;
}

} // namespace testsupport
