/*
 * Builds a fixed-size dialog with ten one-digit boxes for positions 2 to 11, shown after a fixed
 * "1" for the first position. "确定" copies each box's text, empty or one digit, into a
 * DigitCriterion in box order and accepts. ask() builds the dialog on the stack, runs it modally
 * and returns the stored criterion only when it was accepted.
 */
#include "processing/ui/DigitCriterionDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/ui/Controls.h"

namespace qorvane {

DigitCriterionDialog::DigitCriterionDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("按号码数值特性移动号码"));
    setWindowTitle(QStringLiteral("按号码数值特性移动号码"));
    setFixedSize(307, 226);
    move(50, 50);

    // Shortens the label calls below; every label is parented to the dialog.
    auto label = [this](const char* name, const char* caption, QRect geometry) {
        return controls::makeLabel(this, name, caption, geometry);
    };
    label("标签1", "移动符合下列条件的号码：", {40, 16, 232, 24});
    label("标签2", "1", {56, 48, 16, 24});

    // Positions 2 to 11; the gaps group the digits 1-2-3, 4-7 and 8-11.
    struct Box {
        const char* name;
        int left;
    };
    constexpr Box kBoxes[] = {{"二位", 72},  {"三位", 88},   {"四位", 112}, {"五位", 128},
                              {"六位", 144}, {"七位", 160},  {"八位", 184}, {"九位", 200},
                              {"十位", 216}, {"十一位", 232}};
    // One validator, owned by the dialog, serves all ten boxes; "[0-9]?" allows an empty box or a
    // single digit.
    auto* digit =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), this);
    // The loop bound is m_boxes.size() (10), so kBoxes must list exactly ten entries in
    // left-to-right order.
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromUtf8(kBoxes[i].name));
        box->setGeometry(kBoxes[i].left, 48, 16, 24);
        box->setMaxLength(1);
        box->setValidator(digit);
        m_boxes[i] = box;
        // Chains the tab order in creation order, so Tab walks the boxes left to right.
        if (i > 0)
            setTabOrder(m_boxes[i - 1], box);
    }

    label("标签3", "注：", {16, 80, 24, 16});
    controls::makeNote(this, "标签4",
                       "1、在需要控制的位上设定号码数值，如某位不控制请保留为空。"
                       "2、如某位为空，侧表示该位不作限制，可为任意值。"
                       "3、请不要每位都填入数字，这样可能没有符合条件的号码。"
                       "4、如果全部为空的话，那么可能所有号码都需要移动。",
                       {40, 80, 248, 80});

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(72, 160, 64, 24);
    connect(ok, &QPushButton::clicked, this, &DigitCriterionDialog::confirm);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(168, 160, 64, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DigitCriterionDialog::confirm()
{
    DigitCriterion criterion;
    // Box i fills positions[i], so "二位" is positions[0]; empty texts are passed on as they are,
    // and the note tells the user that an empty box does not restrict its position.
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        criterion.positions[i] = m_boxes[i]->text().toStdString();
    // Stored before accept(), so ask() can read it once exec() has returned.
    m_criterion = std::move(criterion);
    accept();
}

std::optional<DigitCriterion> DigitCriterionDialog::ask(QWidget* parent)
{
    DigitCriterionDialog dialog(parent);
    // "取消" and the close box both end in rejection, which gives nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.criterion();
}

} // namespace qorvane
