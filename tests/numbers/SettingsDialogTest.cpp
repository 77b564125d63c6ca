/*
 * Drives the settings dialog that the processing page opens from its button "按钮46", with sys.ini
 * in a temporary program directory. Each test registers a script with whenModalOpens and then
 * clicks the button; the script reads or edits the dialog's boxes and closes it by "按钮1", "按钮2" or
 * its close box. Afterwards the test checks the bytes of sys.ini and the rules held in the shared
 * AppContext, which confirming replaces and cancelling leaves alone.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "base/Encoding.h"
#include "numbers/NumberScanner.h"
#include "numbers/RulesSettings.h"
#include "processing/ui/ProcessingPage.h"
#include "support/FakePrompts.h"
#include "support/GuiTest.h"
#include "support/TempDir.h"

namespace qorvane {
namespace {

using namespace test;

// CRLF line ends, a space inside "134; 135", and written forms off, so the tests can check that
// confirming keeps each of these as it stands.
const std::string kIni = "[系统设置]\r\n手机号前两位=13;15\r\n移动前三位=134; 135\r\n"
                         "联通前三位=130\r\n电信前三位=133;189\r\n识别分隔号码=0\r\n";

class SettingsDialogTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir and fakes exist before context uses
    // dir.path() and fakes.prompts(), and context exists before page takes it.
    SettingsDialogTest()
        : context{ProgramDir(dir.path()), {}, fakes.prompts()}
        , page(context, nullptr)
    {
    }

    /// Clicks "系统设置", lets `step` work the dialog, and returns once it has closed.
    void openSettings(std::function<void(QWidget*)> step)
    {
        // The script has to be in place before the click, because the click runs the modal dialog
        // and returns only once it has closed.
        whenModalOpens(std::move(step));
        click(&page, "按钮46");
    }

    TempDir dir;
    FakePrompts fakes;
    AppContext context;
    ProcessingPage page;
};

TEST_F(SettingsDialogTest, ConfirmRewritesTheSameValuesOfAGbkFile)
{
    // Confirming unchanged values must rewrite the GB18030 bytes exactly, so the comparison below
    // is against this encoded text, not kIni.
    const std::string gbk = utf8ToGb18030(kIni);
    dir.write("sys.ini", gbk);
    std::vector<QString> shown;
    openSettings([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("系统设置"));
        EXPECT_EQ(dialog->size(), QSize(401, 284));
        EXPECT_EQ(child<QLabel>(dialog, "标签2")->text(),
                  QStringLiteral("置中国移动号码的前三位（用分号隔开）"));
        for (const char* name : {"号码前两位", "移动号码", "联通号码", "电信号码"}) {
            shown.push_back(child<QLineEdit>(dialog, name)->text());
            // Zero means each box shows the start of its text rather than its end.
            EXPECT_EQ(child<QLineEdit>(dialog, name)->cursorPosition(), 0) << name; // its start
        }
        click(dialog, "按钮1");
    });
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("13;15"), QStringLiteral("134; 135"),
                                           QStringLiteral("130"), QStringLiteral("133;189")}));
    EXPECT_EQ(dir.read("sys.ini"), gbk);
    // Confirmed rules take the entries as typed: " 135" matches nothing until the next start.
    EXPECT_TRUE(context.rules.isCarrier("13412345678", Carrier::Mobile));
    EXPECT_FALSE(context.rules.isCarrier("13512345678", Carrier::Mobile));
    EXPECT_TRUE(context.rules.isCarrier("18912345678", Carrier::Telecom));
    EXPECT_EQ(context.rules.firstTwoDigits, "13;15");
}

TEST_F(SettingsDialogTest, ConfirmWritesTypedValuesToAUtf8File)
{
    dir.write("sys.ini", kIni);
    openSettings([&](QWidget* dialog) {
        child<QLineEdit>(dialog, "联通号码")->setText(QStringLiteral("130;186"));
        auto* writtenForms = child<QCheckBox>(dialog, "识别分隔号码");
        EXPECT_FALSE(writtenForms->isChecked());
        // The check box added for written forms has to sit wholly above the confirm button.
        EXPECT_LE(writtenForms->geometry().bottom(), child<QWidget>(dialog, "按钮1")->y());
        click(dialog, "识别分隔号码");
        click(dialog, "按钮1");
    });
    // The file began as UTF-8, and the check below expects it to stay so; the fifth field reads
    // back the ticked box.
    EXPECT_EQ(RulesSettings::read(dir.file("sys.ini")),
              (RulesSettings{"13;15", "134; 135", "130;186", "133;189", true}));
    EXPECT_TRUE(isValidUtf8(dir.read("sys.ini")));
    EXPECT_TRUE(context.rules.isCarrier("18612345678", Carrier::Unicom));
    // The next operation finds numbers in groups.
    EXPECT_TRUE(RecognitionRule::fromRules(context.rules).writtenForms);

    // And unticked again, the key reads off.
    openSettings([&](QWidget* dialog) {
        auto* writtenForms = child<QCheckBox>(dialog, "识别分隔号码");
        EXPECT_TRUE(writtenForms->isChecked());
        click(dialog, "识别分隔号码");
        click(dialog, "按钮1");
    });
    // Unticking writes the key as 0 with the file's CRLF line end instead of dropping it.
    EXPECT_NE(dir.read("sys.ini").find("识别分隔号码=0\r\n"), std::string::npos);
    EXPECT_FALSE(context.rules.writtenForms);
}

TEST_F(SettingsDialogTest, CancelAndCloseBoxChangeNothing)
{
    dir.write("sys.ini", kIni);
    // A value different from the file's, so an unchanged "19" proves that cancelling neither saves
    // the typed text nor reloads the rules from the file.
    context.rules.firstTwoDigits = "19";
    openSettings([&](QWidget* dialog) {
        child<QLineEdit>(dialog, "号码前两位")->setText(QStringLiteral("99"));
        click(dialog, "按钮2");
    });
    openSettings([&](QWidget* dialog) {
        child<QLineEdit>(dialog, "号码前两位")->setText(QStringLiteral("98"));
        dialog->close();
    });
    EXPECT_EQ(dir.read("sys.ini"), kIni);
    EXPECT_EQ(context.rules.firstTwoDigits, "19");
}

TEST_F(SettingsDialogTest, ReadsTheFileAfreshEachTime)
{
    dir.write("sys.ini", kIni);
    QString first;
    QString second;
    openSettings([&](QWidget* d) {
        first = child<QLineEdit>(d, "号码前两位")->text();
        click(d, "按钮2");
    });
    // LF line ends and one key only; the second dialog still has to show the new value.
    dir.write("sys.ini", "[系统设置]\n手机号前两位=18\n");
    openSettings([&](QWidget* d) {
        second = child<QLineEdit>(d, "号码前两位")->text();
        click(d, "按钮2");
    });
    EXPECT_EQ(first, QStringLiteral("13;15"));
    EXPECT_EQ(second, QStringLiteral("18"));
}

} // namespace
} // namespace qorvane
