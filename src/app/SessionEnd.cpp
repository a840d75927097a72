/*
 * Leads three kinds of ending, a termination signal, the session's commit request and the
 * application quitting, to the same closing of the search window. The watcher is a child of that
 * window, which deletes it.
 */
#include "app/SessionEnd.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include "platform/TerminationSignals.h"

namespace {

// Owned by the window, so no signal reaches a window that is gone.
class SessionEndWatcher : public QObject {
public:
    // The signal number is ignored, as each signal closes the window alike.
    explicit SessionEndWatcher(QWidget &window)
        : QObject(&window)
        , m_signals([this](int) { closeWindow(); })
    {
        connect(qApp, &QGuiApplication::commitDataRequest, this, &SessionEndWatcher::closeWindow);
        connect(qApp, &QCoreApplication::aboutToQuit, this, &SessionEndWatcher::closeWindow);
    }

private:
    void closeWindow()
    {
        if (auto *window = qobject_cast<QWidget *>(parent()))
            window->close();
    }

    platform::TerminationSignals m_signals;
};

} // namespace

void CloseOnSessionEnd(QWidget &searchWindow)
{
    new SessionEndWatcher(searchWindow);
}
