/*
 * Drives the search window's criteria panel through its named controls. The first tests change the
 * mode boxes and check which controls become enabled and what their captions say; the later ones
 * set criteria, run a real search over a small temporary tree and compare the names listed.
 * CriteriaPanel supplies the window and the lookups by name, and CriteriaGathering adds files
 * whose sizes and dates lie right at the bounds under test. Panel settings persist between
 * searches within one test, so the order of steps matters there.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "AppTestSupport.h"

using apptest::SearchWindowHarness;

namespace {

// A control's own Enabled setting; a disabled frame does not change it.
bool ownEnabled(const QWidget *control)
{
    // isEnabled() would also be false for a control inside a disabled parent. This attribute is
    // set only when the control itself was disabled, which is what the handlers under test decide.
    return !control->testAttribute(Qt::WA_ForceDisabled);
}

class CriteriaPanel : public ::testing::Test {
protected:
    QWidget *panelControl(const QString &name) const
    {
        // Searches below TabBase only, so a control of the same name elsewhere in the window is
        // not picked up.
        QWidget *control = ui.control<QWidget>("TabBase")->findChild<QWidget *>(name);
        EXPECT_TRUE(control) << name.toStdString();
        return control;
    }
    QComboBox *combo(const char *name) const { return qobject_cast<QComboBox *>(panelControl(QString::fromLatin1(name))); }
    QString caption(const char *name) const { return qobject_cast<QLabel *>(panelControl(QString::fromLatin1(name)))->text(); }
    void expectEnabled(const QStringList &names, bool enabled) const
    {
        for (const QString &name : names)
            EXPECT_EQ(ownEnabled(panelControl(name)), enabled) << name.toStdString();
    }
    SearchWindowHarness ui;
};

const QStringList sizeMinControls{"TxtSearchFSMin", "cmbSearchFSMinUnit", "LblSearchFSMin"};
const QStringList sizeMaxControls{"TxtSearchFSMax", "cmbSearchFSMaxUnit", "LblSearchFSMax"};
// The frame is listed with its boxes because the attribute mode switches them together.
const QStringList attributeControls{"FrmAttribute",    "ChkAttribute(0)", "ChkAttribute(1)", "ChkAttribute(2)",
                                    "ChkAttribute(3)", "ChkAttribute(4)", "ChkAttribute(5)", "ChkAttribute(6)"};

TEST_F(CriteriaPanel, FirstEntriesAtLoad)
{
    EXPECT_FALSE(ui.control<QWidget>("TabBase")->isVisible());
    for (const char *name : {"CmbUseFS", "CmbUseDate", "CmbUseDateMode", "cmbSearchFSMinUnit", "cmbSearchFSMaxUnit",
                             "CmbUseAttribute"})
        EXPECT_EQ(combo(name)->currentIndex(), 0) << name;
    expectEnabled({"FrmFS"}, false);
    expectEnabled(sizeMinControls + sizeMaxControls, false);
    expectEnabled({"FrmDate", "CmbUseDateMode"}, false);
    // The date mode handler runs after the date kind handler.
    expectEnabled({"PicDateFrom", "PicDateTo", "LblDateFrom", "LblDateTo"}, true);
    EXPECT_EQ(caption("LblDateFrom"), QStringLiteral("から"));
    EXPECT_EQ(caption("LblDateTo"), QStringLiteral("の間"));
    expectEnabled(attributeControls, false);
    EXPECT_EQ(caption("LblSearchFSMin"), QStringLiteral("以上"));
    EXPECT_EQ(caption("LblSearchFSMax"), QStringLiteral("以下"));
    for (const char *name : {"ChkZIP", "ChkCAB", "ChkARJ", "ChkTAR", "ChkRAR"}) {
        auto *box = qobject_cast<QCheckBox *>(panelControl(QString::fromLatin1(name)));
        EXPECT_FALSE(box->isChecked()) << name;
        // isHidden() tells the box's own setting; isVisible() would be false anyway while the
        // panel around it is not shown.
        EXPECT_TRUE(box->isHidden()) << name;
    }
    const auto *picker = panelControl("PicDateFrom")->findChild<QDateTimeEdit *>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->date(), QDate::currentDate());
    EXPECT_EQ(combo("CmbUseAttribute")->itemText(6), QStringLiteral("指定属性を一つでも持つファイルを除外"));
    EXPECT_EQ(panelControl("ChkAttribute(4)")->toolTip(), QStringLiteral("書いてあるとおり（笑）"));
}

TEST_F(CriteriaPanel, SizeModeEnablesItsBounds)
{
    struct Case {
        int index;
        bool frame, min, max;
    };
    // Index 0 comes last because it is already current at load, and setting a combo box to its
    // current index sends no change signal. At index 2 only the upper bound is in use, at index 3
    // only the lower.
    const Case cases[] = {{1, true, true, true}, {2, true, false, true}, {3, true, true, false}, {0, false, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        combo("CmbUseFS")->setCurrentIndex(c.index);
        expectEnabled({"FrmFS"}, c.frame);
        expectEnabled(sizeMinControls, c.min);
        expectEnabled(sizeMaxControls, c.max);
        EXPECT_EQ(caption("LblSearchFSMin"), QStringLiteral("以上"));
        EXPECT_EQ(caption("LblSearchFSMax"), QStringLiteral("以下"));
    }
}

TEST_F(CriteriaPanel, DateModeEnablesItsBoundsAndCaptions)
{
    struct Case {
        int mode;
        bool from, to;
        const char *fromCaption, *toCaption;
    };
    // Mode 0 is the starting one, so it comes last to be a real change. It uses both bounds and so
    // reads "から" and "の間"; the one-sided modes share the other pair of captions.
    const Case cases[] = {{1, true, false, "以降", "以前"}, {2, false, true, "以降", "以前"}, {0, true, true, "から", "の間"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        combo("CmbUseDateMode")->setCurrentIndex(c.mode);
        expectEnabled({"PicDateFrom", "LblDateFrom"}, c.from);
        expectEnabled({"PicDateTo", "LblDateTo"}, c.to);
        EXPECT_EQ(caption("LblDateFrom"), QString::fromUtf8(c.fromCaption));
        EXPECT_EQ(caption("LblDateTo"), QString::fromUtf8(c.toCaption));
    }
    // A date kind enables all six, whatever the mode held.
    combo("CmbUseDateMode")->setCurrentIndex(1);
    combo("CmbUseDate")->setCurrentIndex(2);
    expectEnabled({"FrmDate", "PicDateFrom", "PicDateTo", "LblDateFrom", "LblDateTo", "CmbUseDateMode"}, true);
    // Here all six go off, unlike at load, where the mode handler ran afterwards and turned the
    // bounds on again.
    combo("CmbUseDate")->setCurrentIndex(0);
    expectEnabled({"FrmDate", "PicDateFrom", "PicDateTo", "LblDateFrom", "LblDateTo", "CmbUseDateMode"}, false);
}

TEST_F(CriteriaPanel, AttributeModeEnablesTheBoxes)
{
    for (int index : {1, 6, 0}) {
        SCOPED_TRACE(index);
        combo("CmbUseAttribute")->setCurrentIndex(index);
        expectEnabled(attributeControls, index != 0);
    }
}

// What the panel holds reaches the filter at the next search.
class CriteriaGathering : public CriteriaPanel {
protected:
    void SetUp() override
    {
        const QString root = tree.path();
        // 1536 bytes are exactly 1.5 KB and 1537 are one too many, so the pair tells an inclusive
        // bound from a strict or rounded one.
        apptest::writeFile(root, QStringLiteral("exact.bin"), QByteArray(1536, 'x'));
        apptest::writeFile(root, QStringLiteral("over.bin"), QByteArray(1537, 'x'));
        apptest::writeFile(root, QStringLiteral("old.bin"), "o");
        apptest::makeFolder(root, QStringLiteral("folder"));
        // Dates are set after the contents are written, since writing would renew them. They run
        // over three neighbouring days; the folder keeps the time of its creation.
        setModified(root + QStringLiteral("/exact.bin"), QDate(2001, 2, 3));
        setModified(root + QStringLiteral("/over.bin"), QDate(2001, 2, 4));
        setModified(root + QStringLiteral("/old.bin"), QDate(2001, 2, 2));
        ui.setLocation(root);
    }
    static void setModified(const QString &path, QDate day)
    {
        QFile file(path);
        // ReadWrite keeps the contents; opening for writing alone would empty the file and spoil
        // the sizes.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(day, QTime(4, 5, 6)), QFileDevice::FileModificationTime));
    }
    QStringList foundNames()
    {
        ui.startSearch();
        QStringList names = ui.column(0);
        // Sorted so that the comparison does not depend on the order in which the search lists its
        // finds.
        names.sort();
        return names;
    }
    QTemporaryDir tree;
};

TEST_F(CriteriaGathering, SizeBoundsWithUnits)
{
    combo("CmbUseFS")->setCurrentIndex(2); // at most SizeMax
    qobject_cast<QLineEdit *>(panelControl("TxtSearchFSMax"))->setText(QStringLiteral("1.5"));
    combo("cmbSearchFSMaxUnit")->setCurrentIndex(1); // KB
    // 1.5 times 1024 is 1536: exact.bin is just within the bound, over.bin is out by a byte, and
    // old.bin holds a single byte.
    EXPECT_EQ(foundNames(), (QStringList{"exact.bin", "old.bin"}));
    // The unit boxes are editable: a typed unit counts in any case, text that
    // names no unit counts as bytes (1.5 rounds to 2).
    combo("cmbSearchFSMaxUnit")->setEditText(QStringLiteral("kb"));
    EXPECT_EQ(foundNames(), (QStringList{"exact.bin", "old.bin"}));
    combo("cmbSearchFSMaxUnit")->setEditText(QStringLiteral("XB"));
    // With a limit of 2 bytes only the one-byte old.bin remains.
    EXPECT_EQ(foundNames(), QStringList{"old.bin"});
    // At least SizeMin, "0" whatever its unit; a folder has no size to compare.
    combo("CmbUseFS")->setCurrentIndex(3);
    combo("cmbSearchFSMinUnit")->setCurrentIndex(3);
    EXPECT_EQ(foundNames(), (QStringList{"exact.bin", "old.bin", "over.bin"}));
}

TEST_F(CriteriaGathering, DateBoundIsTheCalendarDayOfThePicker)
{
    combo("CmbUseDate")->setCurrentIndex(2);     // last write
    combo("CmbUseDateMode")->setCurrentIndex(1); // on or after DateFrom
    auto *picker = panelControl("PicDateFrom")->findChild<QDateTimeEdit *>();
    // The picker says 15:00 while exact.bin was modified at 04:05:06 the same day. It is still
    // found, so the time of day plays no part; old.bin, a day earlier, is not.
    picker->setDateTime(QDateTime(QDate(2001, 2, 3), QTime(15, 0)));
    EXPECT_EQ(foundNames(), (QStringList{"exact.bin", "folder", "over.bin"}));
}

TEST_F(CriteriaGathering, AttributeMaskAndEntryKinds)
{
    combo("CmbUseAttribute")->setCurrentIndex(3); // any bit of the mask
    qobject_cast<QCheckBox *>(panelControl("ChkAttribute(5)"))->setChecked(true);
    EXPECT_EQ(foundNames(), QStringList{"folder"});
    // The mask is switched off first, so that the empty list that follows is due to ChkNormal
    // alone.
    combo("CmbUseAttribute")->setCurrentIndex(0);
    // ChkNormal lies outside the panel helpers' use and is fetched from the window itself. The
    // click lands near the left edge, where a check box has its indicator, as the middle of a wide
    // one may not react.
    QTest::mouseClick(ui.control<QCheckBox>("ChkNormal"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(foundNames(), QStringList{});
}

} // namespace
