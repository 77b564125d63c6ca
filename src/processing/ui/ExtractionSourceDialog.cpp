/*
 * Builds a small fixed dialog with two radio buttons in one group, the text file checked at first.
 * "确定" records which button is checked and accepts; "取消" rejects. ask() resets the choice and runs
 * the dialog modally, returning Cancelled unless it was accepted.
 */
#include "processing/ui/ExtractionSourceDialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace qorvane {

ExtractionSourceDialog::ExtractionSourceDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("提取来源"));
    setWindowTitle(QString());
    setFixedSize(252, 185);

    auto* group = new QGroupBox(QStringLiteral("提取来源"), this);
    group->setObjectName(QStringLiteral("分组框1"));
    group->setGeometry(24, 8, 200, 80);

    m_fromFile = new QRadioButton(QStringLiteral("从指定文本文件中提起"), group);
    m_fromFile->setObjectName(QStringLiteral("单选框1"));
    m_fromFile->setGeometry(32, 24, 144, 16);
    // Checked at first, so "确定" without a click gives FromTextFile.
    m_fromFile->setChecked(true);

    auto* fromClipboard = new QRadioButton(QStringLiteral("从粘贴板直接提取"), group);
    fromClipboard->setObjectName(QStringLiteral("单选框2"));
    fromClipboard->setGeometry(32, 48, 128, 16);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(40, 112, 64, 24);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The two radios share one group and exclude each other, so unchecked file means
        // clipboard.
        m_choice = m_fromFile->isChecked() ? FromTextFile : FromClipboard;
        accept();
    });

    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(136, 112, 64, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ExtractionSourceDialog::Choice ExtractionSourceDialog::ask()
{
    // The reset keeps a reused dialog from returning an earlier choice.
    m_choice = Cancelled;
    return exec() == QDialog::Accepted ? m_choice : Cancelled;
}

} // namespace qorvane
