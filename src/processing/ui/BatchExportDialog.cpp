/*
 * The modal dialog for batch export: a digits-only size box defaulting to 5000 and a checked
 * "write every batch" box. Confirm parses the size and keeps the dialog open with a message when
 * it is not above zero; otherwise it stores the choice and accepts. ask runs a fresh dialog and
 * returns that choice, or nullopt when cancelled.
 */
#include "processing/ui/BatchExportDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/ui/Controls.h"
#include "processing/NumberText.h"

namespace qorvane {

BatchExportDialog::BatchExportDialog(MessageBox& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("号码保存参数设置"));
    setWindowTitle(QStringLiteral("号码保存参数设置"));
    setFixedSize(250, 145);
    move(50, 50);

    controls::makeLabel(this, "标签1", "每个文件包含号码：", QRect(24, 16, 128, 24));
    // The default batch size shown when the dialog opens.
    m_size = new QLineEdit(QStringLiteral("5000"), this);
    m_size->setObjectName(QStringLiteral("编辑框1"));
    m_size->setGeometry(128, 16, 80, 24);
    // Only digits can be typed, but the box may be left empty.
    m_size->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_size));
    controls::selectAllOnFocus(m_size); // a new size is typed over the old
    controls::makeLabel(this, "标签2", "个", QRect(216, 16, 16, 24));
    m_auto = new QCheckBox(QStringLiteral("全部号码自动分批保存"), this);
    m_auto->setObjectName(QStringLiteral("选择框1"));
    m_auto->setGeometry(24, 40, 184, 32);
    // Checked by default, so every batch is written unless the user unticks it.
    m_auto->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(48, 80, 64, 24);
    connect(ok, &QPushButton::clicked, this, &BatchExportDialog::confirm);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(136, 80, 64, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void BatchExportDialog::confirm()
{
    // An empty box gives 0 and is refused below; a huge number saturates at the 64-bit maximum.
    const std::int64_t size = integerValue(m_size->text().toStdString());
    if (size <= 0) {
        // The dialog stays open so the size can be corrected.
        m_messages.show("请输入文件包含号码数！", MessageIcon::Information);
        return;
    }
    // Stored before accept() so ask can read it after exec returns.
    m_choice = Choice{static_cast<std::size_t>(size), m_auto->isChecked()};
    accept();
}

std::optional<BatchExportDialog::Choice> BatchExportDialog::ask(MessageBox& messages,
                                                                QWidget* parent)
{
    BatchExportDialog dialog(messages, parent);
    // Cancel and closing the window both give a result other than Accepted.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

} // namespace qorvane
