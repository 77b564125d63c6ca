/*
 * Scripts the five modal criterion dialogs through whenModalOpens and their static ask functions,
 * checking sizes, default values, labels that fit, and how their boxes filter typed keys. Each ask
 * returns a value when "按钮1" is clicked and nothing when "按钮2" or the close box ends the dialog.
 * TypeCriterionDialog and BatchExportDialog report refused input through a FakeMessageBox and stay
 * open, so one script can retry before confirming. The number of messages shown is checked after
 * each such dialog.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "processing/ui/BatchExportDialog.h"
#include "processing/ui/CombinationCriterionDialog.h"
#include "processing/ui/DigitCriterionDialog.h"
#include "processing/ui/PrefixExportDialog.h"
#include "processing/ui/TypeCriterionDialog.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/WaitUntil.h"

namespace qorvane {
namespace {

using namespace test;

// Does nothing when no line edit has that name. Keys are typed one by one, so the box's validator
// and length limit apply as they would for a user, which setText would skip.
void type(QWidget* root, const char* name, const char* keys)
{
    if (auto* edit = child<QLineEdit>(root, name))
        QTest::keyClicks(edit, QString::fromUtf8(keys));
}

/// Every label of `dialog` shows all of its caption inside its box.
void expectLabelsFit(QWidget* dialog)
{
    // Each label is measured at its own width with a very tall box, so a wrapping caption reports
    // the full height it needs, and this is compared with the label's real size.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        const int flags =
            (label->wordWrap() ? Qt::TextWordWrap : 0) | static_cast<int>(label->alignment());
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(QRect(0, 0, label->width(), 100000), flags, label->text());
        EXPECT_LE(needed.height(), label->height()) << label->objectName().toStdString();
        EXPECT_LE(needed.width(), label->width()) << label->objectName().toStdString();
    }
}

TEST(CriterionDialogs, LabelsShowAllTheirCaption)
{
    DigitCriterionDialog dialog(nullptr);
    expectLabelsFit(&dialog);
    // "标签4" must end above the confirm button's top edge.
    EXPECT_LE(child(&dialog, "标签4")->geometry().bottom(), child(&dialog, "按钮1")->y());
    FakePrompts fakes;
    expectLabelsFit(std::make_unique<CombinationCriterionDialog>(nullptr).get());
    expectLabelsFit(std::make_unique<TypeCriterionDialog>(fakes.messages, nullptr).get());
    expectLabelsFit(std::make_unique<BatchExportDialog>(fakes.messages, nullptr).get());
    expectLabelsFit(std::make_unique<PrefixExportDialog>(nullptr).get());
}

TEST(DigitCriterionDialog, BoxesTakeOneDigitAndConfirmRecordsThem)
{
    auto criterion = [] {
        whenModalOpens([](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("按号码数值特性移动号码"));
            EXPECT_EQ(dialog->size(), QSize(307, 226));
            EXPECT_EQ(child<QLineEdit>(dialog, "十一位")->geometry(), QRect(232, 48, 16, 24));
            EXPECT_EQ(child<QLabel>(dialog, "标签2")->text(), QStringLiteral("1"));
            // Only "8" stays: the letter and a second digit are refused. "十一位" lands in
            // positions[9], and "二位" in positions[0], since the index counts from the second digit
            // (11 - 2 = 9); "标签2" shows the fixed first digit "1".
            type(dialog, "十一位", "a89"); // a letter is refused, a second digit too
            type(dialog, "二位", "5");
            click(dialog, "按钮1");
        });
        return DigitCriterionDialog::ask(nullptr);
    }();
    ASSERT_TRUE(criterion);
    EXPECT_EQ(criterion->positions[9], "8");
    EXPECT_EQ(criterion->positions[0], "5");
    // Untouched boxes come back as empty strings, not as missing entries.
    EXPECT_EQ(criterion->positions[1], "");

    // A fresh dialog starts empty; closing it by its close box cancels.
    whenModalOpens([](QWidget* dialog) {
        // Nothing typed in an earlier confirmed dialog carries over to a new one.
        EXPECT_TRUE(child<QLineEdit>(dialog, "十一位")->text().isEmpty());
        dialog->close();
    });
    EXPECT_FALSE(DigitCriterionDialog::ask(nullptr));
    whenModalOpens([](QWidget* dialog) { click(dialog, "按钮2"); });
    EXPECT_FALSE(DigitCriterionDialog::ask(nullptr));
}

TEST(CombinationCriterionDialog, StartsOffWithComboTextTwo)
{
    whenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->size(), QSize(279, 182));
        auto* length = child<QComboBox>(dialog, "长度为");
        ASSERT_EQ(length->count(), 9);
        EXPECT_EQ(length->itemText(0), QStringLiteral("2"));
        EXPECT_EQ(length->itemText(8), QStringLiteral("10"));
        EXPECT_EQ(length->currentText(), QStringLiteral("2"));
        EXPECT_EQ(child<QComboBox>(dialog, "包含数")->currentText(), QStringLiteral("2"));
        for (const char* name :
             {"包含特定数字串", "至少包含连续号码长度为", "至少包含多少个某为数"})
            EXPECT_FALSE(child<QCheckBox>(dialog, name)->isChecked()) << name;
        EXPECT_EQ(child<QCheckBox>(dialog, "至少包含多少个某为数")->text(),
                  QStringLiteral("至少包含多少个某位数："));
        child<QCheckBox>(dialog, "至少包含连续号码长度为")->click();
        // The items run from "2" to "10", nine in all, so index 2 is "4".
        length->setCurrentIndex(2); // "4"
        child<QCheckBox>(dialog, "至少包含多少个某为数")->click();
        // Both combo boxes are editable; an empty edit text here yields a count of 0.
        child<QComboBox>(dialog, "包含数")->setEditText(QString());
        // One character is kept, so digit reads "6".
        type(dialog, "某位数号", "67");
        // Twelve digits typed, eleven kept.
        type(dialog, "包含数字串", "123456789012");
        click(dialog, "按钮1");
    });
    auto criterion = CombinationCriterionDialog::ask(nullptr);
    ASSERT_TRUE(criterion);
    // Off because its box was never ticked, although the typed text is still recorded in text.
    EXPECT_FALSE(criterion->stringOn);
    EXPECT_EQ(criterion->text, "12345678901"); // at most 11 characters
    EXPECT_TRUE(criterion->runOn);
    EXPECT_EQ(criterion->runLength, 4);
    EXPECT_TRUE(criterion->countOn);
    EXPECT_EQ(criterion->count, 0); // an empty combo text gives 0
    EXPECT_EQ(criterion->digit, "6");

    whenModalOpens([](QWidget* dialog) {
        // A freshly opened dialog starts with every box unticked again.
        EXPECT_FALSE(child<QCheckBox>(dialog, "至少包含连续号码长度为")->isChecked());
        click(dialog, "按钮2");
    });
    EXPECT_FALSE(CombinationCriterionDialog::ask(nullptr));
}

TEST(TypeCriterionDialog, CarrierByDefaultAndARangeNeedsBothBoxes)
{
    FakeMessageBox messages;
    whenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->size(), QSize(295, 238));
        // Mobile is chosen when the dialog opens, so confirming at once gives that carrier.
        EXPECT_TRUE(child<QRadioButton>(dialog, "中国移动")->isChecked());
        click(dialog, "按钮1");
    });
    EXPECT_EQ(TypeCriterionDialog::ask(messages, nullptr),
              TypeCriterion::ofCarrier(Carrier::Mobile));

    whenModalOpens([](QWidget* dialog) {
        child<QRadioButton>(dialog, "中国电信")->click();
        click(dialog, "按钮1");
    });
    EXPECT_EQ(TypeCriterionDialog::ask(messages, nullptr),
              TypeCriterion::ofCarrier(Carrier::Telecom));

    bool stayedOpen = false;
    whenModalOpens([&](QWidget* dialog) {
        child<QRadioButton>(dialog, "指定号码")->click();
        // The digits are taken after a leading 1: "380000" gives 1380000, while "3800139" keeps
        // six digits, "380013", giving 1380013.
        type(dialog, "范围1", "380000");
        // The refused confirm shows one message with no icon and leaves the dialog on screen, so
        // the script can go on.
        click(dialog, "按钮1"); // 范围2 empty: the message, and the dialog stays
        stayedOpen = dialog->isVisible();
        type(dialog, "范围2", "3800139");
        click(dialog, "按钮1");
    });
    EXPECT_EQ(TypeCriterionDialog::ask(messages, nullptr),
              TypeCriterion::ofRange(1380000, 1380013));
    EXPECT_TRUE(stayedOpen);
    // Only the refused confirm shows a message; the later one that succeeds shows none.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "请指定要移动的号码范围！");
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);

    // After an earlier confirmed use, the close box still cancels.
    whenModalOpens([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(TypeCriterionDialog::ask(messages, nullptr));
}

TEST(BatchExportDialog, SizeZeroOrEmptyIsRefused)
{
    FakeMessageBox messages;
    whenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->size(), QSize(250, 145));
        auto* size = child<QLineEdit>(dialog, "编辑框1");
        // Opening state: size 5000 with the automatic batching box ticked.
        EXPECT_EQ(size->text(), QStringLiteral("5000"));
        EXPECT_TRUE(child<QCheckBox>(dialog, "选择框1")->isChecked());
        size->clear();
        // An empty size is refused with a message, and so is "0" below, which makes two messages;
        // the dialog stays open after each.
        click(dialog, "按钮1");
        type(dialog, "编辑框1", "0");
        click(dialog, "按钮1");
        size->clear();
        // The minus sign is refused, so the box holds "12"; unticking the box then gives autoBatch
        // false.
        type(dialog, "编辑框1", "-12");
        child<QCheckBox>(dialog, "选择框1")->click();
        click(dialog, "按钮1");
    });
    auto choice = BatchExportDialog::ask(messages, nullptr);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->batchSize, 12u);
    EXPECT_FALSE(choice->autoBatch);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "请输入文件包含号码数！");
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::Information);

    whenModalOpens([](QWidget* dialog) { click(dialog, "按钮2"); });
    EXPECT_FALSE(BatchExportDialog::ask(messages, nullptr));
}

TEST(BatchExportDialog, ASizeTypedReplacesTheOneThere)
{
    FakeMessageBox messages;
    whenModalOpens([](QWidget* dialog) {
        auto* size = child<QLineEdit>(dialog, "编辑框1");
        // Focused at opening, its text selected: typing replaces "5000".
        ASSERT_TRUE(waitUntil([&] { return size->selectedText() == QStringLiteral("5000"); }));
        type(dialog, "编辑框1", "800");
        EXPECT_EQ(size->text(), QStringLiteral("800"));
        // Clicked into from elsewhere, the same.
        child<QCheckBox>(dialog, "选择框1")->setFocus();
        // A click near the box's left edge, coming from another widget, selects the whole text
        // again, so "3" replaces "800".
        QTest::mouseClick(size, Qt::LeftButton, {}, QPoint(4, size->height() / 2));
        ASSERT_TRUE(waitUntil([&] { return size->selectedText() == QStringLiteral("800"); }));
        type(dialog, "编辑框1", "3");
        click(dialog, "按钮1");
    });
    auto choice = BatchExportDialog::ask(messages, nullptr);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->batchSize, 3u);
}

TEST(PrefixExportDialog, LengthThreeAtOpenAndEmptyGivesZero)
{
    whenModalOpens([](QWidget* dialog) {
        EXPECT_EQ(dialog->size(), QSize(380, 250));
        // Opens with 3; an empty box confirms as 0, while the close box gives no value.
        EXPECT_EQ(child<QLineEdit>(dialog, "编辑框1")->text(), QStringLiteral("3"));
        click(dialog, "按钮1");
    });
    EXPECT_EQ(PrefixExportDialog::ask(nullptr), std::optional<std::size_t>(3));
    whenModalOpens([](QWidget* dialog) {
        child<QLineEdit>(dialog, "编辑框1")->clear();
        click(dialog, "按钮1");
    });
    EXPECT_EQ(PrefixExportDialog::ask(nullptr), std::optional<std::size_t>(0));
    whenModalOpens([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(PrefixExportDialog::ask(nullptr));
}

} // namespace
} // namespace qorvane
