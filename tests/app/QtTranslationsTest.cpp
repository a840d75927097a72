#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>

#include "app/QtTranslations.h"

namespace {

// The test runs under whatever locale the machine has; the texts must not follow it.
TEST(QtTranslations, MessageBoxButtonsSpeakJapanese)
{
    ASSERT_TRUE(InstallQtTranslations());
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("エラー"), QStringLiteral("本文"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    EXPECT_TRUE(InstallQtTranslations());
}

} // namespace
