/*
 * Asks how many leading characters group the numbers on export, starting at 3. The box takes at
 * most two digits. "确定" converts the text with integerValue and accepts, and ask() returns that
 * length, or nullopt if the dialog closed any other way.
 */
#include "processing/ui/PrefixExportDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/ui/Controls.h"
#include "processing/NumberText.h"

namespace qorvane {

PrefixExportDialog::PrefixExportDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("按号码段导出"));
    setWindowTitle(QStringLiteral("按号码段导出"));
    setFixedSize(380, 250);
    move(50, 50);

    controls::makeLabel(this, "标签1", "按号码的前", QRect(80, 72, 104, 16));
    m_box = new QLineEdit(QStringLiteral("3"), this);
    m_box->setObjectName(QStringLiteral("编辑框1"));
    m_box->setGeometry(152, 72, 72, 24);
    // Together with the validator, the box holds 0 to 99 or nothing.
    m_box->setMaxLength(2);
    m_box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_box));
    controls::makeLabel(this, "标签2", "位进行导出。", QRect(224, 72, 88, 16));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(104, 152, 64, 24);
    connect(ok, &QPushButton::clicked, this, &PrefixExportDialog::confirm);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(200, 152, 64, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PrefixExportDialog::confirm()
{
    // "12" gives 12, and an empty box gives 0, which ExportGroup then treats as a cancel.
    m_length = static_cast<std::size_t>(integerValue(m_box->text().toStdString()));
    accept();
}

std::optional<std::size_t> PrefixExportDialog::ask(QWidget* parent)
{
    PrefixExportDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Set by confirm() before accept(), so it holds a value here.
    return dialog.prefixLength();
}

} // namespace qorvane
