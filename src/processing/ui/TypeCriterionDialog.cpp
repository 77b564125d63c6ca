/*
 * Builds a fixed-size modal dialog that picks either one carrier or a range of segments, and turns
 * that pick into a TypeCriterion. Turning a radio button on copies its kind and carrier into
 * m_kind and m_carrier. The two digit boxes are read only when 确定 is pressed. confirm then fills
 * m_criterion and accepts, and ask runs a fresh dialog with exec and returns that criterion, or
 * nullopt on any other close.
 */
#include "processing/ui/TypeCriterionDialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include "base/ui/Controls.h"

namespace qorvane {

TypeCriterionDialog::TypeCriterionDialog(MessageBox& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("按号码类型移动号码"));
    setWindowTitle(QStringLiteral("按号码类型移动号码"));
    setFixedSize(295, 238);
    move(50, 50);

    auto* group = new QGroupBox(QStringLiteral("号码类型"), this);
    group->setObjectName(QStringLiteral("分组框1"));
    group->setGeometry(8, 8, 272, 160);

    struct Choice {
        const char* name;
        const char* caption;
        int top;
        TypeCriterion::Kind kind;
        Carrier carrier;
    };
    // The range row's carrier is never read: confirm looks at m_carrier only when the kind is
    // Carrier.
    constexpr Choice kChoices[] = {
        {"中国移动", "中国移动号码", 24, TypeCriterion::Kind::Carrier, Carrier::Mobile},
        {"中国联通", "中国联通号码", 48, TypeCriterion::Kind::Carrier, Carrier::Unicom},
        {"中国电信", "中国电信号码", 72, TypeCriterion::Kind::Carrier, Carrier::Telecom},
        {"指定号码", "指定号码范围", 96, TypeCriterion::Kind::Range, Carrier::Mobile},
    };
    for (const Choice& choice : kChoices) {
        auto* radio = new QRadioButton(QString::fromUtf8(choice.caption), group);
        radio->setObjectName(QString::fromUtf8(choice.name));
        radio->setGeometry(24, choice.top, 192, 16);
        // Only the first row starts checked, and this happens before the toggled handler is
        // connected, so m_kind and m_carrier depend on their defaults (Carrier, Mobile) matching
        // that row.
        radio->setChecked(choice.top == 24);
        // Radio buttons in the same group are exclusive, so turning one on turns the previous one
        // off; only the on edge updates the fields.
        connect(radio, &QRadioButton::toggled, this, [this, choice](bool on) {
            if (on) {
                m_kind = choice.kind;
                m_carrier = choice.carrier;
            }
        });
    }

    auto label = [group](const char* name, const char* caption, QRect geometry) {
        controls::makeLabel(group, name, caption, geometry);
    };
    auto rangeBox = [group](const char* name, QRect geometry) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setGeometry(geometry);
        // Digits 2 to 7 of a segment.
        edit->setMaxLength(6);
        // The pattern accepts zero to six digits, so an empty box is valid input and confirm has
        // to reject it itself.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,6}")), edit));
        return edit;
    };
    label("标签1", "1", {40, 120, 8, 24});
    m_low = rangeBox("范围1", {48, 120, 48, 24});
    label("标签3", "0000 --> 1", {96, 120, 80, 24});
    m_high = rangeBox("范围2", {168, 120, 48, 24});
    label("标签2", "9999", {216, 120, 32, 24});

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(72, 176, 64, 24);
    connect(ok, &QPushButton::clicked, this, &TypeCriterionDialog::confirm);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(168, 176, 64, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TypeCriterionDialog::confirm()
{
    if (m_kind == TypeCriterion::Kind::Carrier) {
        m_criterion = TypeCriterion::ofCarrier(m_carrier);
        accept();
        return;
    }
    // A range needs both ends; if either box is empty the message is shown and the dialog stays
    // open for another try.
    if (m_low->text().isEmpty() || m_high->text().isEmpty()) {
        m_messages.show("请指定要移动的号码范围！");
        return;
    }
    m_criterion =
        TypeCriterion::ofRangeBoxes(m_low->text().toStdString(), m_high->text().toStdString());
    accept();
}

std::optional<TypeCriterion> TypeCriterionDialog::ask(MessageBox& messages, QWidget* parent)
{
    TypeCriterionDialog dialog(messages, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepted is reached only through confirm, which sets m_criterion first, so the optional
    // returned here always holds a value.
    return dialog.criterion();
}

} // namespace qorvane
