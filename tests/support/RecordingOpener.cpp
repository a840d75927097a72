/*
 * Turns the ".call" files in the sandbox's records folder into calls and deletes each file once it
 * is read. Waiting polls that folder until enough files are there, then collects them through
 * takeCalls, which the constructor also uses to discard leftovers. The state is kept in the
 * folder, not in the object.
 */
#include "RecordingOpener.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "DesktopSandbox.h"

namespace testsupport {
namespace {

QList<QByteArray> splitNulEnded(const QByteArray &bytes)
{
    // With each item ended by a NUL, the split leaves one empty piece after the last: "a\0b\0"
    // gives a, b and "". Dropping it also turns empty input into an empty list.
    QList<QByteArray> parts = bytes.split('\0');
    parts.removeLast();
    return parts;
}

QDir records()
{
    return QDir(DesktopSandbox::recordsFolder());
}

} // namespace

RecordingOpener::RecordingOpener()
{
    takeCalls();
}

QList<RecordingOpener::Call> RecordingOpener::takeCalls()
{
    const QDir folder = records();
    QStringList names = folder.entryList({QStringLiteral("*.call")}, QDir::Files);
    // Compares the number before the first dot, since as text "10.call" would sort before
    // "9.call".
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.section(u'.', 0, 0).toLongLong() < b.section(u'.', 0, 0).toLongLong(); });
    QList<Call> calls;
    for (const QString &name : names) {
        QFile record(folder.filePath(name));
        if (!record.open(QIODevice::ReadOnly))
            continue;
        const qsizetype count = record.readLine().trimmed().toInt();
        const QList<QByteArray> parts = splitNulEnded(record.readAll());
        // The first line counts the arguments and the remaining items are descriptor targets; qMin
        // keeps first() in range when a record holds fewer items than it announced.
        calls.append({parts.first(qMin(count, parts.size())), parts.mid(count)});
        record.remove();
    }
    return calls;
}

QList<RecordingOpener::Call> RecordingOpener::waitForCalls(int count)
{
    QDeadlineTimer patience(30000);
    // When the time runs out the loop just ends, so the caller may get fewer than count calls.
    while (records().entryList({QStringLiteral("*.call")}, QDir::Files).size() < count && !patience.hasExpired()) {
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
