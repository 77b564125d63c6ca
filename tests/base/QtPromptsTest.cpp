/*
 * Tests QtMessageBox and QtFileDialogs, the Qt versions of the MessageBox and FileDialogs prompts.
 * Each test queues a callback to run once the modal dialog opens; the callback inspects or answers
 * the dialog and closes it. The test then checks what the prompt call returned or what the
 * callback saw. The prompt blocks while its dialog is open, so the callback has to be queued
 * before the call that opens it.
 */
#include "base/ui/QtPrompts.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "base/ui/Translations.h"
#include "support/GuiTest.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace qorvane {
namespace {

TEST(QtPrompts, StandardDialogsSpeakChineseAndShowEachFilterOnce)
{
    // Chinese translations must be installed first for Qt's own button and dialog texts to come
    // out in Chinese.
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
        // The default button is read before Return is pressed, since Return then picks that
        // default.
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The calls go through the MessageBox and FileDialogs base types, the same way callers use
    // them.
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
    // The two filters differ in their brackets and in a trailing space in one pattern. Each shows
    // up as its name alone, once, and rejecting the dialog gives an empty path.
    EXPECT_EQ(static_cast<FileDialogs&>(files).openFile(
                  {{"文本文件(*.txt)", "*.txt"}, {"文本文件（*.txt）", "*.txt "}}),
              "");
    EXPECT_EQ(types, (QStringList{QStringLiteral("文本文件(*.txt)"),
                                  QStringLiteral("文本文件（*.txt）")}));
    EXPECT_FALSE(lookIn.isEmpty());
    // The look-in label must not be Qt's English default text.
    EXPECT_FALSE(lookIn.contains(QStringLiteral("Look"))) << lookIn.toStdString();
}

/// Runs `step` on the first modal window of type T once it is up.
template <typename T> void whenOpens(std::function<void(T*)> step)
{
    // The callback holds a shared_ptr to itself, so it can re-arm every 10 ms until a modal of
    // type T appears.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [step, poll] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget()))
            step(modal);
        else
            QTimer::singleShot(10, *poll);
    };
    // The first poll runs only once an event loop is running, which the prompt call provides.
    QTimer::singleShot(0, *poll);
}

TEST(QtPrompts, PromptsBelongToTheDialogThatRaisedThem)
{
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 1200, 900);
    mainWindow.show();
    // Both prompts are given the main window as their parent.
    QtMessageBox messages(&mainWindow);
    QtFileDialogs files(&mainWindow);

    QWidget* owner = nullptr;
    whenOpens<QMessageBox>([&](QMessageBox* box) {
        owner = box->parentWidget();
        box->accept();
    });
    static_cast<MessageBox&>(messages).show("没原始手机号！", MessageIcon::Information);
    EXPECT_EQ(owner, &mainWindow); // no dialog open: the main window

    // A dialog open at a corner of the main window: the box and the file dialog are its own.
    QDialog dialog(&mainWindow);
    dialog.setGeometry(700, 500, 250, 145);
    dialog.setModal(true);
    dialog.show();
    // The prompts are opened only once the dialog has become the active modal widget.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeModalWidget() == &dialog; }));
    QPoint boxCentre;
    whenOpens<QMessageBox>([&](QMessageBox* box) {
        owner = box->parentWidget();
        boxCentre = box->frameGeometry().center();
        box->accept();
    });
    static_cast<MessageBox&>(messages).show("请输入文件包含号码数！", MessageIcon::Information);
    EXPECT_EQ(owner, &dialog);
    // The box is centred over the dialog to within 40 pixels.
    EXPECT_LT((boxCentre - dialog.frameGeometry().center()).manhattanLength(), 40);

    whenOpens<QFileDialog>([&](QFileDialog* fileDialog) {
        owner = fileDialog->parentWidget();
        fileDialog->reject();
    });
    static_cast<FileDialogs&>(files).saveFile({{"文本文件", "*.txt"}}, {});
    EXPECT_EQ(owner, &dialog);
}

TEST(QtPrompts, FileSizesAndDatesReadChineseWhateverTheSessionLocale)
{
    test::TempDir dir;
    // 23893 bytes is a size whose text differs between locales and unit systems.
    dir.write("号码.txt", std::string(23893, '1'));
    const QString path = QString::fromStdString(dir.file("号码.txt").string());
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QtFileDialogs files;
    QString size;
    QString date;
    whenOpens<QFileDialog>([&](QFileDialog* dialog) {
        auto* shown = dialog->proxyModel(); // what the dialog's list shows
        auto* model = shown ? qobject_cast<QFileSystemModel*>(shown->sourceModel()) : nullptr;
        if (model) {
            // Columns 1 and 3 of QFileSystemModel are the size and the date modified. Their
            // indices are mapped through the dialog's proxy to read the text it actually shows.
            size = shown->mapFromSource(model->index(path, 1)).data().toString();
            date = shown->mapFromSource(model->index(path, 3)).data().toString();
        }
        dialog->reject();
    });
    static_cast<FileDialogs&>(files).openFile({{"文本文件", "*.txt"}});
    EXPECT_EQ(size, chinese.formattedDataSize(23893)); // not "23.33 KB" nor "23,33 KiB"
    EXPECT_EQ(date, chinese.toString(QFileInfo(path).lastModified(), QLocale::ShortFormat));
}

} // namespace
} // namespace qorvane
