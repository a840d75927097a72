/*
 * Talks to a peer program over a local socket in blocking steps, each with a deadline. initiate
 * connects, checks which user the peer runs as and only then sends the first line; poke sends one
 * item with its text; both need acknowledged to succeed. The steps share g_budget, which can
 * shorten their time-out but not lengthen it.
 */
#include "platform/channel/DdeConversation.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>

namespace platform {
namespace {

constexpr int defaultTimeoutMs = 5000;
// "ACK\n" is all a peer may say; a longer line is not waited for.
constexpr qint64 longestReply = 16;

// The deadline of the innermost live DdeTimeBudget; the channel is used
// from the window's thread only.
QDeadlineTimer g_budget(QDeadlineTimer::Forever);

QDeadlineTimer stepDeadline()
{
    const QDeadlineTimer step(ddeTimeoutMs());
    // With 1200 ms of budget left and a 5000 ms time-out the step gets 1200 ms; with 8000 ms left
    // it gets 5000.
    return g_budget < step ? g_budget : step;
}

bool isOwnPeer(const QLocalSocket &socket)
{
    // The kernel supplies these credentials, so nothing the peer says is relied on.
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
        && peer.uid == ::geteuid();
}

} // namespace

QString ddeChannelPath(const QString &service)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir(runtime).filePath(service);
    return QDir(QDir::tempPath()).filePath(service + u'-' + QString::number(::geteuid()));
}

int ddeTimeoutMs()
{
    static const int timeout = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("VEMO_DDE_TIMEOUT_MS", &ok);
        // Unset, non-numeric, zero and negative values all give the default.
        return ok && value > 0 ? value : defaultTimeoutMs;
    }();
    return timeout;
}

DdeTimeBudget::DdeTimeBudget(int timeoutMs) : m_outer(g_budget)
{
    const QDeadlineTimer own(timeoutMs);
    // A 3000 ms budget opened inside one with 1000 ms left changes nothing.
    if (own < g_budget)
        g_budget = own;
}

DdeTimeBudget::~DdeTimeBudget()
{
    // Budgets must end in reverse order of their creation, or this would bring back the wrong
    // deadline.
    g_budget = m_outer;
}

std::unique_ptr<DdeConversation> DdeConversation::initiate(const QString &service, const QString &topic)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(ddeChannelPath(service));
    if (!socket->waitForConnected(int(stepDeadline().remainingTime())) || !isOwnPeer(*socket))
        return nullptr;
    std::unique_ptr<DdeConversation> conversation(new DdeConversation(std::move(socket)));
    if (!conversation->send("INITIATE " + service.toUtf8() + ' ' + topic.toUtf8() + '\n')
        || !conversation->acknowledged())
        return nullptr;
    return conversation;
}

DdeConversation::DdeConversation(std::unique_ptr<QLocalSocket> socket) : m_socket(std::move(socket)) {}

DdeConversation::~DdeConversation() = default;

bool DdeConversation::poke(const QString &item, const QByteArray &text)
{
    if (!isOpen())
        return false;
    // The length counts bytes, not characters: "é" in UTF-8 is announced as 2.
    const QByteArray header = "POKE " + item.toUtf8() + ' ' + QByteArray::number(text.size()) + '\n';
    if (send(header + text) && acknowledged())
        return true;
    // Otherwise a late ACK for this poke could pass for the answer to the next.
    end();
    return false;
}

bool DdeConversation::isOpen()
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return false;
    // Notices a peer that has gone; a peer that speaks unasked breaks the protocol.
    m_socket->waitForReadyRead(0);
    if (m_socket->bytesAvailable() > 0)
        end();
    return m_socket->state() == QLocalSocket::ConnectedState;
}

bool DdeConversation::send(const QByteArray &bytes)
{
    // One deadline spans all rounds of the write loop.
    const QDeadlineTimer deadline = stepDeadline();
    if (m_socket->write(bytes) != bytes.size())
        return false;
    while (m_socket->bytesToWrite() > 0) {
        if (deadline.hasExpired() || !m_socket->waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

bool DdeConversation::acknowledged()
{
    // The wait has its own deadline, so without a budget a poke at 5000 ms per step may take about
    // 10 s.
    const QDeadlineTimer deadline = stepDeadline();
    QByteArray reply;
    while (!reply.endsWith('\n')) {
        if (reply.size() >= longestReply)
            return false;
        // Bytes already buffered are used first, since waitForReadyRead waits for new ones and
        // could time out with the reply at hand.
        if (m_socket->bytesAvailable() == 0
            && (deadline.hasExpired() || !m_socket->waitForReadyRead(int(deadline.remainingTime()))))
            return false;
        // One byte at a time: what follows the reply is not ours to take.
        char byte;
        if (m_socket->read(&byte, 1) != 1)
            return false;
        reply.append(byte);
    }
    return reply == "ACK\n";
}

void DdeConversation::end()
{
    // abort closes at once and drops unsent bytes instead of waiting to write them.
    m_socket->abort();
}

} // namespace platform
