#include "base/ui/QtPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "base/ui/Translations.h"
#include "support/GuiTest.h"

namespace qorvane {
namespace {

TEST(QtPrompts, StandardDialogsSpeakChineseAndShowEachFilterOnce)
{
    ASSERT_TRUE(installChineseTranslations(*QApplication::instance()));
    QtMessageBox messages;
    QtFileDialogs files;

    // The exit question: Chinese buttons, and a stray Return answers No.
    QString yes;
    QString no;
    bool noIsDefault = false;
    test::whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        yes = box->button(QMessageBox::Yes)->text();
        no = box->button(QMessageBox::No)->text();
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(static_cast<MessageBox&>(messages).show("确定要退出！", MessageIcon::Information,
                                                      MessageButtons::YesNoDefaultNo),
              MessageAnswer::No);
    EXPECT_TRUE(noIsDefault);
    EXPECT_TRUE(yes.startsWith(QStringLiteral("是"))) << yes.toStdString();
    EXPECT_TRUE(no.startsWith(QStringLiteral("否"))) << no.toStdString();

    // Any other question keeps Yes as its default.
    test::whenModalOpens([&](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(static_cast<MessageBox&>(messages).show(
                  "是否重新开始搜索？", MessageIcon::Information, MessageButtons::YesNo),
              MessageAnswer::Yes);

    // The file dialog: its own words in Chinese, each type's patterns shown once.
    QStringList types;
    QString lookIn;
    test::whenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            types << combo->itemText(i);
        if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel")))
            lookIn = label->text();
        dialog->reject();
    });
    EXPECT_EQ(static_cast<FileDialogs&>(files).openFile(
                  {{"文本文件(*.txt)", "*.txt"}, {"文本文件（*.txt）", "*.txt "}}),
              "");
    EXPECT_EQ(types, (QStringList{QStringLiteral("文本文件(*.txt)"),
                                  QStringLiteral("文本文件（*.txt）")}));
    EXPECT_FALSE(lookIn.isEmpty());
    EXPECT_FALSE(lookIn.contains(QStringLiteral("Look"))) << lookIn.toStdString();
}

} // namespace
} // namespace qorvane
