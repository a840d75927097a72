#pragma once

#include <memory>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

class QLocalSocket;

// A DDE client conversation over a local stream socket, for the suite's
// companion programs. The peer listens on channelPath(service), a socket in
// the user's runtime folder, and speaks lines of ASCII ended by LF:
//
//   client: INITIATE <service> <topic>        peer: ACK  (or anything else: refused)
//   client: POKE <item> <length>              peer: ACK  once it has taken the text
//           followed by exactly <length> bytes of UTF-8 text (no LF of its own)
//
// A connection is one conversation and may carry any number of pokes;
// closing it ends the conversation. A reply counts only when it is exactly
// "ACK" and LF within the time-out; anything else, a longer line or a closed
// connection fails the step and ends the conversation. The peer must run as
// the same user: a socket held by anyone else is never spoken to.
namespace platform {

// $XDG_RUNTIME_DIR/<service>, or <temp>/<service>-<uid> without a runtime folder.
QString ddeChannelPath(const QString &service);
// Each step's time-out: 5 s, or VEMO_DDE_TIMEOUT_MS when set (read once).
int ddeTimeoutMs();

// While it lives, every step on the channel also ends by its deadline, so
// that a conversation of several steps takes no longer than timeoutMs in
// all; a step begun after it has passed fails at once. Budgets nest.
class DdeTimeBudget {
public:
    explicit DdeTimeBudget(int timeoutMs);
    ~DdeTimeBudget();
    DdeTimeBudget(const DdeTimeBudget &) = delete;
    DdeTimeBudget &operator=(const DdeTimeBudget &) = delete;

private:
    QDeadlineTimer m_outer;
};

class DdeConversation {
public:
    // Nothing when no peer of ours acknowledges the initiate in time.
    static std::unique_ptr<DdeConversation> initiate(const QString &service, const QString &topic);
    ~DdeConversation();
    DdeConversation(const DdeConversation &) = delete;
    DdeConversation &operator=(const DdeConversation &) = delete;

    // True when the peer acknowledged the text in time; a failed poke ends
    // the conversation.
    bool poke(const QString &item, const QByteArray &text);
    // False once the peer has ended the conversation.
    bool isOpen();

private:
    explicit DdeConversation(std::unique_ptr<QLocalSocket> socket);
    bool send(const QByteArray &bytes);
    bool acknowledged();
    void end();

    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace platform
