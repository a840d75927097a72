/*
 * Signals reach the callback through a non-blocking pipe: the handler writes one byte, the socket
 * notifier wakes the event loop, and readSignals drains the pipe and reports the last number read.
 * The pipe is global because a signal handler is given no object to work on.
 */
#include "platform/TerminationSignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace platform {
namespace {

constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};
int g_pipe[2] = {-1, -1};

void writeSignal(int signal)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; losing this one changes nothing.
    (void)!::write(g_pipe[1], &number, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal))
{
    // An object made while another holds the pipe gets no notifier and stays inactive.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readSignals(); });
    setHandler(writeSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    setHandler(SIG_DFL);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readSignals()
{
    unsigned char numbers[16];
    ssize_t got;
    int last = 0;
    // Pending signals merge into one call: SIGHUP (1), then SIGTERM (15), reports 15.
    while ((got = ::read(g_pipe[0], numbers, sizeof numbers)) > 0)
        last = numbers[got - 1];
    if (last != 0)
        m_onSignal(last);
}

} // namespace platform
