/*
 * Builds the fixed-size settings window from the values read from the ini file when it opens. On
 * confirm it writes the edits back and installs the typed rules. Each line edit's pointer is kept
 * in a member so that confirm can read it. Every widget is created with the dialog as parent, so
 * Qt deletes them with it. Cancel only rejects, leaving the file and the rules untouched.
 */
#include "numbers/ui/SettingsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/ui/Controls.h"
#include "numbers/RulesSettings.h"

namespace qorvane {

SettingsDialog::SettingsDialog(AppContext& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("系统设置"));
    setWindowTitle(QStringLiteral("系统设置"));
    setFixedSize(401, 284);
    move(50, 50);

    const RulesSettings settings = RulesSettings::read(context.iniPath());
    // One label-and-edit pair. value refers into settings, which outlives the loop, and edit tells
    // where to store the new line edit's pointer.
    struct Row {
        const char* labelName;
        const char* caption;
        const char* editName;
        const std::string& value;
        QLineEdit** edit;
    };
    const Row rows[] = {
        {"标签1", "置可能是手机号的前两位（用分号隔开）", "号码前两位", settings.firstTwoDigits,
         &m_firstTwo},
        {"标签2", "置中国移动号码的前三位（用分号隔开）", "移动号码", settings.mobile, &m_mobile},
        {"标签3", "置中国联通号码的前三位（用分号隔开）", "联通号码", settings.unicom, &m_unicom},
        {"标签4", "置中国电信号码的前三位（用分号隔开）", "电信号码", settings.telecom, &m_telecom},
    };
    int top = 0;
    for (const auto& row : rows) {
        controls::makeLabel(this, row.labelName, row.caption, QRect(8, top, 376, 24));
        auto* edit = new QLineEdit(QString::fromStdString(row.value), this);
        edit->setObjectName(QString::fromUtf8(row.editName));
        edit->setGeometry(8, top + 24, 376, 24);
        // A long value shows its start, not its end.
        edit->setCursorPosition(0);
        *row.edit = edit;
        // Each row takes 48 pixels, a 24-pixel label above a 24-pixel edit, so the four rows end
        // at 192 and the check box sits at 196.
        top += 48;
    }

    m_writtenForms =
        new QCheckBox(QStringLiteral("同时识别分隔书写和全角数字的号码（如 138-1234-5678）"), this);
    m_writtenForms->setObjectName(QStringLiteral("识别分隔号码"));
    m_writtenForms->setGeometry(8, top + 4, 376, 24);
    m_writtenForms->setChecked(settings.writtenForms);

    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(88, 228, 56, 24);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::confirm);

    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(288, 228, 56, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingsDialog::confirm()
{
    // Fields in declaration order: the four edit texts, then the check box.
    RulesSettings settings{m_firstTwo->text().toStdString(), m_mobile->text().toStdString(),
                           m_unicom->text().toStdString(), m_telecom->text().toStdString(),
                           m_writtenForms->isChecked()};
    // A failed write is not reported; the rules change all the same.
    settings.write(m_context.iniPath());
    // The new rules come from the typed texts, untrimmed, unlike the start-up rules.
    m_context.rules = settings.toTypedRules();
    accept();
}

} // namespace qorvane
