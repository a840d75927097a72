/*
 * Checks the conversation with a companion program over a local socket in the runtime folder, both
 * from inside the test process and with the whole program run as a child. A CompanionPeer plays
 * the other side on its own thread, records what it is sent and answers in a chosen manner. Each
 * fixture points XDG_RUNTIME_DIR at a temporary folder, so the peer must be created after SetUp
 * and before the call under test. The child runs get the same folder through their environment,
 * and are judged by output, exit code, recorded requests and the folders they leave.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "AppTestSupport.h"
#include "ChildProgram.h"
#include "WaitUntil.h"
#include "platform/channel/DdeConversation.h"
#include "viewer/FileViewerModule.h"

namespace {

// Short enough to keep the tests quick, long enough for a loaded machine.
constexpr const char *testTimeoutMs = "400";

// A companion on the channel, on a thread of its own, that records each
// request it gets ("INITIATE service topic", "POKE item text") and answers
// as told.
class CompanionPeer {
public:
    // Slow: acknowledges one byte at a time, a fifth of the time-out apart.
    enum class Answer { Acknowledge, Silent, Refuse, Flood, HangUp, Slow };

    // Returns only after the thread has tried to listen, so a test can connect at once. The wait
    // also keeps the local flag alive: the thread writes it through a reference, and does so
    // before it sets m_started.
    CompanionPeer(const QString &runtimeFolder, Answer answer) : m_answer(answer)
    {
        const QString path = QDir(runtimeFolder).filePath(QStringLiteral("Tavrenic"));
        std::atomic<bool> listening{false};
        m_thread.reset(QThread::create([this, path, &listening] {
            QLocalServer server;
            listening = server.listen(path);
            m_started = true;
            while (!m_stop) {
                // Short waits instead of an event loop, so that m_stop is seen soon. Connections
                // are served one after another, and the socket closes at the end of each round.
                if (server.waitForNewConnection(20)) {
                    std::unique_ptr<QLocalSocket> socket(server.nextPendingConnection());
                    serve(*socket);
                }
            }
        }));
        m_thread->start();
        while (!m_started)
            QThread::msleep(1);
        EXPECT_TRUE(listening.load()) << path.toStdString();
    }
    ~CompanionPeer()
    {
        // The thread uses the members until it ends, so it is stopped and joined before any of
        // them goes away.
        m_stop = true;
        m_thread->wait();
        // QThread's own hand-off is out of ThreadSanitizer's sight; the
        // records' lock shows it the thread's last write came before.
        std::lock_guard lock(m_mutex);
    }

    QStringList requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    int conversations() const { return m_conversations; }

private:
    // Lines already buffered are still delivered after the other side has closed. False means that
    // no whole line came, because of a disconnect or because the peer is being stopped.
    bool readLine(QLocalSocket &socket, QByteArray &line)
    {
        while (!m_stop && !socket.canReadLine()) {
            if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
                return false;
            socket.waitForReadyRead(20);
        }
        line = socket.readLine();
        // When m_stop ends the wait, readLine can return a part of a line or nothing, which must
        // not be taken for a request.
        if (!line.endsWith('\n'))
            return false;
        line.chop(1);
        return true;
    }
    // Reads the text of a poke, which has a byte count in the line before it and no newline of its
    // own. A count of 0 succeeds without waiting, so an empty poke needs no further data.
    bool readBytes(QLocalSocket &socket, qsizetype count, QByteArray &bytes)
    {
        while (!m_stop && socket.bytesAvailable() < count && socket.state() == QLocalSocket::ConnectedState)
            socket.waitForReadyRead(20);
        bytes = socket.read(count);
        return bytes.size() == count;
    }
    void answer(QLocalSocket &socket)
    {
        switch (m_answer) {
        case Answer::Acknowledge:
            socket.write("ACK\n");
            break;
        case Answer::Refuse:
            socket.write("NAK\n");
            break;
        case Answer::Flood:
            // A megabyte without a single newline, so the sender never gets a complete answer line
            // however much it reads.
            socket.write(QByteArray(1 << 20, 'A'));
            break;
        case Answer::Slow:
            // With a time-out of 400 ms each byte comes 80 ms after the one before, so the four
            // bytes of an acknowledgement take about 320 ms. The flush sends each byte by itself.
            for (const char byte : QByteArrayLiteral("ACK\n")) {
                QThread::msleep(QByteArray(testTimeoutMs).toInt() / 5);
                socket.write(&byte, 1);
                socket.flush();
            }
            break;
        case Answer::Silent:
        case Answer::HangUp:
            break;
        }
        socket.flush();
    }
    // Handles one conversation to its end. HangUp returns before reading anything, and the caller
    // then closes the socket, so such a conversation is counted but leaves no request.
    void serve(QLocalSocket &socket)
    {
        ++m_conversations;
        if (m_answer == Answer::HangUp)
            return;
        QByteArray line;
        while (readLine(socket, line)) {
            const QList<QByteArray> words = line.split(' ');
            QString request = QString::fromUtf8(line);
            // The line "POKE DDESource 4" followed by the bytes "Quit" is recorded as "POKE
            // DDESource 'Quit'". Other lines are recorded as they came.
            if (words.size() == 3 && words[0] == "POKE") {
                QByteArray text;
                if (!readBytes(socket, words[2].toInt(), text))
                    return;
                request = QStringLiteral("POKE %1 '%2'").arg(QString::fromUtf8(words[1]), QString::fromUtf8(text));
            }
            {
                // Recorded before the answer goes out, so that whoever has received the
                // acknowledgement already finds the request in requests().
                std::lock_guard lock(m_mutex);
                m_requests << request;
            }
            answer(socket);
        }
    }

    const Answer m_answer;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_conversations{0};
    mutable std::mutex m_mutex;
    QStringList m_requests;
};

// The records in the form serve() writes them; a poke of no bytes leaves the quotes empty.
const QStringList initiate{QStringLiteral("INITIATE Tavrenic Tavrenic")};
const QString emptyPoke = QStringLiteral("POKE DDESource ''");
const QString quitPoke = QStringLiteral("POKE DDESource 'Quit'");

// Gives each test a runtime folder of its own, which keeps it away from a companion that may
// really be running for the user, and puts the old folder back afterwards.
class CompanionLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        qputenv("VEMO_DDE_TIMEOUT_MS", testTimeoutMs);
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
};

TEST_F(CompanionLinkTest, AnsweringCompanionTakesEmptyPokesAndTheCommandInOneConversation)
{
    CompanionPeer peer(m_runtime.path(), CompanionPeer::Answer::Acknowledge);
    EXPECT_TRUE(FileViewerModule::IsFileViewerRunning());
    FileViewerModule::SendToFileViewer(QStringLiteral("Quit"));
    // Asking and sending together must give one INITIATE, two empty pokes and then the command. A
    // second INITIATE or a second conversation would mean that the link opened by the first call
    // was not used again.
    const QStringList pokes{emptyPoke, emptyPoke, quitPoke};
    EXPECT_EQ(peer.requests(), initiate + pokes);
    EXPECT_EQ(peer.conversations(), 1);
}

// Each case asks twice, and the peer must count two conversations: a failed attempt is not kept,
// so the second question connects anew.
TEST_F(CompanionLinkTest, APeerThatDoesNotAcknowledgeCountsAsNotRunning)
{
    struct Case {
        const char *label;
        std::optional<CompanionPeer::Answer> answer;
    };
    const Case cases[] = {
        {"no peer", std::nullopt},
        {"never answers", CompanionPeer::Answer::Silent},
        {"answers something else", CompanionPeer::Answer::Refuse},
        {"floods the channel", CompanionPeer::Answer::Flood},
        {"hangs up at once", CompanionPeer::Answer::HangUp},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew in each round and destroyed at its end, which frees the socket path for the
        // next peer.
        std::unique_ptr<CompanionPeer> peer;
        if (c.answer)
            peer = std::make_unique<CompanionPeer>(m_runtime.path(), *c.answer);
        EXPECT_FALSE(FileViewerModule::IsFileViewerRunning());
        EXPECT_FALSE(FileViewerModule::IsFileViewerRunning());
        if (peer) {
            EXPECT_EQ(peer->conversations(), 2);
        }
    }
}

TEST_F(CompanionLinkTest, ACompanionThatNeverAnswersGivesTheFailureMessage)
{
    CompanionPeer peer(m_runtime.path(), CompanionPeer::Answer::Silent);
    apptest::MessageBoxAnswerer answerer;
    FileViewerModule::SendToFileViewer(QStringLiteral("Quit"));
    EXPECT_EQ(answerer.answered(), QStringList{QStringLiteral("エラー|ファイルビューアとのDDE通信に失敗しました。")});
    // The send tries twice before it reports failure. No poke is recorded, since neither INITIATE
    // was acknowledged.
    EXPECT_EQ(peer.requests(), initiate + initiate);
}

TEST_F(CompanionLinkTest, ASocketHeldByAnotherUserIsNeverSpokenTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    // QTemporaryDir makes a folder for its owner only; the other user needs access to create the
    // socket in it.
    ASSERT_TRUE(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                            | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    const QByteArray path = QFile::encodeName(m_runtime.path()) + "/Tavrenic";
    // The stranger answers everything, and says whether anyone spoke.
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        // The group goes first, because a process that has given up root can no longer change it.
        // The child leaves by _exit so that it does not run the cleanup of the test program it was
        // forked from.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0)
            ::_exit(3);
        const int client = ::accept(listener, nullptr, nullptr);
        char byte;
        // A read of 0 means that the caller connected and closed without sending a byte, which is
        // allowed; one byte is enough to count as spoken to.
        const bool spoken = ::read(client, &byte, 1) == 1;
        (void)!::write(client, "ACK\n", 4);
        ::_exit(spoken ? 1 : 0);
    }
    // Also catches a child that could not change its user or bind, since no socket appears then.
    EXPECT_TRUE(testsupport::waitUntil([&path] { return QFile::exists(QString::fromUtf8(path)); }));
    EXPECT_FALSE(FileViewerModule::IsFileViewerRunning());
    int status = -1;
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, &status, 0);
    // Only exit code 1 says that a byte arrived. A child still waiting in accept is ended by the
    // signal, so it has no exit code and passes.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the stranger was spoken to";
}

// The program run whole, from a folder of its own that holds a Lantho which
// only notes that it was started.
class ProgramEndingTest : public CompanionLinkTest {
protected:
    void SetUp() override
    {
        CompanionLinkTest::SetUp();
        // The program is copied rather than run in place, so that the folder it starts from is the
        // one with the recording script.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VEMO_WINDOW_PROBE), probe()));
        apptest::writeFile(m_programFolder.path(), QStringLiteral("Lantho"),
                           "#!/bin/sh\necho started > \"$VEMO_LANTHO_RECORD\"\n");
        // The script has to be executable to be started, and is made so only after its text is
        // written.
        QFile::setPermissions(m_programFolder.filePath(QStringLiteral("Lantho")), QFile::ReadOwner | QFile::ExeOwner);
    }

    QString probe() const { return m_programFolder.filePath(QStringLiteral("vemo-window-probe")); }
    QStringList workFolders() const { return apptest::workFoldersIn(m_cache.path()); }
    QString lanthoRecord() const { return m_cache.path() + QStringLiteral("/lantho-started"); }

    testsupport::Launch launch(const QStringList &arguments) const
    {
        // The child shares the peer's runtime folder and time-out, but keeps its cache in a folder
        // used by this test alone, so whatever workFolders() finds there was left by this run.
        return {probe(),
                testsupport::encodedArguments(arguments),
                {"QT_QPA_PLATFORM=offscreen", testsupport::variable("XDG_CACHE_HOME", m_cache.path()),
                 testsupport::variable("XDG_RUNTIME_DIR", m_runtime.path()),
                 QByteArray("VEMO_DDE_TIMEOUT_MS=") + testTimeoutMs,
                 testsupport::variable("VEMO_LANTHO_RECORD", lanthoRecord())},
                {},
                testsupport::ErrorOutput::Forwarded};
    }
    // The output of a run to its end, and its exit code.
    QString finish(testsupport::ChildProgram &process, int &exitCode)
    {
        EXPECT_TRUE(process.started());
        EXPECT_TRUE(process.waitForExit(120000));
        // Read after the wait, as there is no exit code before the end. The two minutes are only a
        // ceiling for a loaded machine.
        exitCode = process.exitCode();
        return QString::fromUtf8(process.output());
    }
    QString run(const QStringList &arguments, int &exitCode)
    {
        testsupport::ChildProgram process(launch(arguments));
        return finish(process, exitCode);
    }

    QTemporaryDir m_programFolder;
    QTemporaryDir m_cache;
};

TEST_F(ProgramEndingTest, ClosingTellsTheRunningCompanionToQuit)
{
    CompanionPeer peer(m_runtime.path(), CompanionPeer::Answer::Acknowledge);
    int exitCode = -1;
    EXPECT_EQ(run({QStringLiteral("close-now")}, exitCode), QStringLiteral("closing\nquit\n"));
    EXPECT_EQ(exitCode, 0);
    const QStringList pokes{emptyPoke, emptyPoke, quitPoke};
    // The same sequence as from inside the test process: closing asks whether the companion is
    // there before it sends Quit.
    EXPECT_EQ(peer.requests(), initiate + pokes);
    EXPECT_EQ(workFolders(), QStringList());
    EXPECT_FALSE(QFile::exists(lanthoRecord()));
}

// Each step of a slow companion is answered within the time-out, but the
// conversation at closing has only one time-out in all: it ends before Quit.
TEST_F(ProgramEndingTest, ClosingWaitsForASlowCompanionOnceInAll)
{
    CompanionPeer peer(m_runtime.path(), CompanionPeer::Answer::Slow);
    int exitCode = -1;
    EXPECT_EQ(run({QStringLiteral("close-now")}, exitCode), QStringLiteral("closing\nquit\n"));
    EXPECT_EQ(exitCode, 0);
    const QStringList requests = peer.requests();
    EXPECT_FALSE(requests.contains(quitPoke)) << requests.join(u',').toStdString();
    // The acknowledgement of INITIATE uses about 320 of the 400 ms. The first empty poke may still
    // go out in the remaining 80, but its answer cannot be complete in time, so two requests are
    // the most.
    EXPECT_LE(requests.size(), 2) << requests.join(u',').toStdString();
    EXPECT_FALSE(QFile::exists(lanthoRecord()));
}

// The counterpart of the next test: at closing, a companion that is not there is no error, so
// neither a message nor a start of Lantho may follow.
TEST_F(ProgramEndingTest, ClosingWithoutACompanionSendsStartsAndShowsNothing)
{
    int exitCode = -1;
    EXPECT_EQ(run({QStringLiteral("close-now")}, exitCode), QStringLiteral("closing\nquit\n"));
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(QFile::exists(lanthoRecord()));
    EXPECT_EQ(workFolders(), QStringList());
}

TEST_F(ProgramEndingTest, SendingWithoutACompanionStartsLanthoFromTheProgramsFolder)
{
    int exitCode = -1;
    EXPECT_EQ(run({QStringLiteral("send-quit")}, exitCode),
              QStringLiteral("message エラー|ファイルビューアとのDDE通信に失敗しました。|buttons=1\nsent\n"));
    // The script runs as a process of its own, so its record may appear after the program has
    // ended.
    EXPECT_TRUE(testsupport::waitUntil([this] { return QFile::exists(lanthoRecord()); }));
}

TEST_F(ProgramEndingTest, TerminationSignalsRunTheClosingSequence)
{
    QTemporaryDir tree;
    // 20 folders of 100 files each, so that the search has 2000 files to go through when the
    // signal comes.
    for (int f = 0; f < 20; ++f) {
        for (int i = 0; i < 100; ++i)
            apptest::writeFile(tree.path(), QStringLiteral("d%1/file%2.txt").arg(f).arg(i));
    }
    struct Case {
        const char *label;
        QStringList arguments;
        QString output;
    };
    const Case cases[] = {
        {"SIGTERM during a search", {QStringLiteral("signal-during-search"), tree.path()}, QStringLiteral("searching\n")},
        {"SIGTERM while idle", {QStringLiteral("stay")}, QStringLiteral("ready\nquit\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CompanionPeer peer(m_runtime.path(), CompanionPeer::Answer::Acknowledge);
        testsupport::ChildProgram process(launch(c.arguments));
        // Only the idle case is signalled from here, and only after its first line shows that it
        // is up; an earlier SIGTERM could end it by the default action, without the closing
        // sequence.
        if (c.arguments[0] == QStringLiteral("stay")) {
            EXPECT_TRUE(process.waitForLines(1, 120000));
            process.sendSignal(SIGTERM);
        }
        int exitCode = -1;
        EXPECT_EQ(finish(process, exitCode), c.output);
        EXPECT_EQ(exitCode, 0);
        // Quit is the fourth record, after INITIATE and two empty pokes. With fewer records
        // value() gives a default string, so the comparison fails instead of reading past the end.
        EXPECT_EQ(peer.requests().value(3), quitPoke);
        EXPECT_EQ(workFolders(), QStringList());
    }
}

} // namespace
