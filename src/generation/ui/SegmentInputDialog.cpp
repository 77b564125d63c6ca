/*
 * A modal dialog for typing one segment by hand. The line edit admits only ASCII digits, up to a
 * segment's length. confirm() hands the text to checkTypedSegment and then either shows the
 * refusal and stays open, or stores the checked segment and accepts. Cancel rejects without
 * setting m_segment.
 */
#include "generation/ui/SegmentInputDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/ui/Controls.h"
#include "generation/Segment.h"
#include "generation/SegmentInput.h"

namespace qorvane {

SegmentInputDialog::SegmentInputDialog(MessageBox& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("手工书写要导入的号码段"));
    setWindowTitle(QStringLiteral("手工书写要导入的号码段"));
    setFixedSize(256, 198);

    controls::makeLabel(this, "标签1", "导入号段：", QRect(16, 16, 96, 32));

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("编辑框1"));
    m_edit->setGeometry(56, 56, 152, 24);
    // Typing cannot go past a segment's length, so the check only meets text that is at most that
    // long.
    m_edit->setMaxLength(static_cast<int>(kSegmentLength));
    // ASCII digits only: \d would also let full-width and other scripts' digits in.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));

    controls::makeLabel(this, "标签2", "七位数，不包含最后四位", QRect(64, 88, 216, 24));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(48, 128, 64, 24);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &SegmentInputDialog::confirm);

    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(144, 128, 64, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SegmentInputDialog::confirm()
{
    // The check decides acceptance and supplies the refusal text; the dialog only shows it.
    const SegmentInputCheck check = checkTypedSegment(m_edit->text().toStdString());
    if (!check.accepted()) {
        // Cleared on each refusal, so segment() never reports text that failed the check.
        m_segment.clear();
        m_messages.show(check.refusal, MessageIcon::Information);
        return;
    }
    // The stored value is the check's segment, not the raw text from the box.
    m_segment = check.segment;
    accept();
}

} // namespace qorvane
