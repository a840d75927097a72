#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>
#include <QTreeView>

#include "AppTestSupport.h"
#include "ArchiveFixtures.h"
#include "HeldCall.h"
#include "RecordingOpener.h"
#include "app/MainModule.h"
#include "platform/DynamicLibrary.h"

using apptest::SearchWindowHarness;

namespace {

using namespace std::chrono_literals;

// The ZIP plugin the window loads, with its calls held in the test's hook.
class HeldZipPlugin {
public:
    HeldZipPlugin()
        : m_plugin(platform::DynamicLibrary::open(QStringLiteral(VEMO_PLUGIN_DIR "/unzip32.so")))
    {
        if (m_plugin)
            m_setHook = reinterpret_cast<SetHook>(m_plugin->symbol("UnZipSetCallHook"));
        call.patience = 5s;
    }
    ~HeldZipPlugin() { stop(); }
    bool usable() const { return m_setHook != nullptr; }
    void start() { m_setHook(&testsupport::HeldCall::hold, &call); }
    void stop()
    {
        if (m_setHook)
            m_setHook(nullptr, nullptr);
        call.release();
    }

    testsupport::HeldCall call;

private:
    using SetHook = void (*)(void (*)(void *), void *);
    std::optional<platform::DynamicLibrary> m_plugin;
    SetHook m_setHook = nullptr;
};

class BackgroundExtraction : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_held.usable())
            GTEST_SKIP() << "unzip32.so has no call hook";
        const std::string zip = testsupport::makeZip(m_tree.path().toStdString(), "a.zip",
                                                     {{"a.txt", "held back"}, {"b.txt", "after it"}});
        ASSERT_FALSE(zip.empty());
        apptest::writeFile(m_tree.path(), QStringLiteral("plain.txt"), "plain");
        m_ui.setLocation(m_tree.path());
        m_ui.control<QCheckBox>("ChkZIP")->setChecked(true);
        m_ui.startSearch();
        // Every text the viewer's box shows from now on.
        QObject::connect(m_ui.viewer().findChild<QPlainTextEdit *>(QStringLiteral("Text1")),
                         &QPlainTextEdit::textChanged, [this] {
                             m_shown << m_ui.viewer().findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText();
                         });
    }

    int row(const QString &name) const { return int(m_ui.column(0).indexOf(name)); }
    QString extracted(const QString &name) const { return MainModule::WorkFolder() + name; }

    QTemporaryDir m_tree;
    SearchWindowHarness m_ui;
    HeldZipPlugin m_held;
    QStringList m_shown;
};

// The plugin works on a thread of its own while the window answers input;
// a newer preview supersedes the held one, whose copy is never shown.
TEST_F(BackgroundExtraction, APreviewExtractsOffTheWindowsThreadAndANewerOneWins)
{
    m_held.start();
    m_ui.clickRow(row(QStringLiteral("a.txt")));
    ASSERT_TRUE(m_held.call.waitUntilEntered());
    EXPECT_TRUE(m_held.call.isHeld()) << "the click waited for the plugin";
    EXPECT_NE(m_held.call.enteredOn, std::this_thread::get_id());
    // Input meanwhile: typing and the newer preview of a plain file.
    m_ui.typeInto("SearchName", QStringLiteral("*.txt"));
    m_ui.clickRow(row(QStringLiteral("plain.txt")));
    EXPECT_EQ(m_ui.viewer().Tag(), m_tree.path() + QStringLiteral("/plain.txt"));

    // The entry after it waits its turn; once it shows, the held one is done.
    m_ui.clickRow(row(QStringLiteral("b.txt")));
    EXPECT_TRUE(m_held.call.isHeld());
    m_held.stop();
    EXPECT_TRUE(testsupport::waitUntil([&] { return m_ui.viewer().Tag() == extracted(QStringLiteral("b.txt")); }))
        << m_ui.viewer().Tag().toStdString();
    EXPECT_FALSE(m_shown.contains(QStringLiteral("held back"))) << m_shown.join(u'|').toStdString();
    EXPECT_TRUE(m_shown.contains(QStringLiteral("after it")));
}

// A double-click opens the copy once the plugin has written it.
TEST_F(BackgroundExtraction, ADoubleClickOpensTheCopyOnceExtracted)
{
    testsupport::RecordingOpener opener;
    m_held.start();
    QTreeView *list = m_ui.findList();
    const QPoint place = list->visualRect(list->model()->index(row(QStringLiteral("a.txt")), 0)).center();
    // As the window system delivers it: press, release, double-click, release.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, place);
    ASSERT_TRUE(m_held.call.waitUntilEntered());
    EXPECT_TRUE(m_held.call.isHeld()) << "the double-click waited for the plugin";
    EXPECT_TRUE(opener.takeCalls().isEmpty());
    m_held.stop();
    EXPECT_EQ(opener.waitForArguments(1), QList<QList<QByteArray>>{{QFile::encodeName(extracted(QStringLiteral("a.txt")))}});
}

} // namespace
