// A search that meets a folder that never answers (a FUSE mount whose
// server takes requests and answers none): the stop button still ends the
// search, and closing the window still ends the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <unistd.h>

#include "AppTestSupport.h"

namespace {

bool isMounted(const QString &mountPoint)
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = ' ' + QFile::encodeName(mountPoint) + ' ';
    return mounts.readAll().contains(wanted);
}

// The stuck file system, mounted at a folder of the tree while it lives.
class StuckMount {
public:
    StuckMount(const QString &mountPoint, const QString &mode) : m_mountPoint(mountPoint)
    {
        QDir().mkpath(mountPoint);
        m_server.start(QStringLiteral(VEMO_STUCK_FS), {mountPoint, mode});
        if (!waitForLine("mounted") || !isMounted(mountPoint))
            return;
        // The request that hangs the server; it ends when the server dies.
        if (mode == u"all") {
            m_hanger.start(QStringLiteral("stat"), {mountPoint});
            if (!waitForLine("hung"))
                return;
        }
        m_mounted = true;
    }
    // Killing the server aborts every request it holds; the mount then goes.
    ~StuckMount()
    {
        m_server.kill();
        m_server.waitForFinished(10000);
        m_hanger.waitForFinished(10000);
        QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    }
    bool mounted() const { return m_mounted; }

private:
    bool waitForLine(const char *line)
    {
        while (!m_said.contains(QByteArray(line) + '\n')) {
            if (!m_server.waitForReadyRead(10000))
                return false;
            m_said += m_server.readAllStandardOutput();
        }
        return true;
    }

    QString m_mountPoint;
    QProcess m_server;
    QProcess m_hanger;
    QByteArray m_said;
    bool m_mounted = false;
};

struct ProbeRun {
    bool finished = false;
    int exitCode = -1;
    QString output;
    qint64 closingToExitMs = -1;
};

ProbeRun stopThenClose(const QString &root, const QString &text)
{
    QTemporaryDir cache;
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    // The leak check at exit stops every thread first, and one held by the
    // dead mount cannot be stopped: it would wait for ever.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(VEMO_WINDOW_PROBE), {QStringLiteral("stop-then-close"), root, text});
    ProbeRun run;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceClosing;
    while (!run.finished && sinceStart.elapsed() < 60000) {
        // False too once the process is known to have ended.
        run.finished = probe.waitForFinished(50) || probe.state() == QProcess::NotRunning;
        run.output += QString::fromUtf8(probe.readAllStandardOutput());
        if (!sinceClosing.isValid() && run.output.contains(QStringLiteral("closing\n")))
            sinceClosing.start();
    }
    if (sinceClosing.isValid())
        run.closingToExitMs = sinceClosing.elapsed();
    if (!run.finished) {
        probe.kill();
        probe.waitForFinished();
    }
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    return run;
}

class DeadMount : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no /dev/fuse here";
        apptest::writeFile(m_tree.path(), QStringLiteral("a.txt"), "needle");
        apptest::writeFile(m_tree.path(), QStringLiteral("z.txt"), "needle");
    }

    QTemporaryDir m_tree;
};

// "all": the mount answers nothing, so listing its parent holds a worker in
// a stat; "reads": it lists a file and never gives its bytes, so a worker
// deciding the contained text is held in a read.
TEST_P(DeadMount, StopEndsTheSearchAndClosingEndsTheProgram)
{
    const QString mode = QString::fromLatin1(GetParam());
    const StuckMount mount(m_tree.path() + QStringLiteral("/dead"), mode);
    ASSERT_TRUE(mount.mounted());
    const ProbeRun run = stopThenClose(m_tree.path(), mode == u"reads" ? QStringLiteral("needle") : QString());
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("stopped after"))) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("closing\n")));
    std::printf("  %s: %s  exit %lld ms after closing\n", GetParam(),
                qPrintable(run.output.section(u'\n', 0, 0)), run.closingToExitMs);
}

INSTANTIATE_TEST_SUITE_P(Modes, DeadMount, ::testing::Values("all", "reads"));

} // namespace
