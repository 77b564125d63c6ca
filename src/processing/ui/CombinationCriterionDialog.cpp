/*
 * The modal dialog for moving by combination: three check boxes, each with its own input — a digit
 * string of up to 11, a run length, and a count with one digit. The two length boxes are editable
 * combos listing 2 to 10. Confirm reads every control into a CombinationCriterion whatever the
 * check boxes say, and accepts; ask returns that criterion, or nullopt on cancel.
 */
#include "processing/ui/CombinationCriterionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/ui/Controls.h"
#include "processing/NumberText.h"

namespace qorvane {
namespace {

/// An editable combo box with the items "2" to "10" and the text "2"; typed text is digits.
QComboBox* lengthCombo(QWidget* parent, const char* name, QRect geometry)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    combo->setGeometry(geometry);
    combo->setEditable(true);
    // Index 0 is "2", so both combos start at 2.
    for (int n = 2; n <= 10; ++n)
        combo->addItem(QString::number(n));
    combo->setCurrentIndex(0);
    // Up to two digits may be typed, including none or values beyond the list such as "99".
    combo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), combo));
    return combo;
}

} // namespace

CombinationCriterionDialog::CombinationCriterionDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("按照组合特征移动号码"));
    setWindowTitle(QStringLiteral("按照组合特征移动号码"));
    setFixedSize(279, 182);
    move(50, 50);

    auto check = [this](const char* name, const char* caption, QRect geometry) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), this);
        box->setObjectName(QString::fromUtf8(name));
        box->setGeometry(geometry);
        return box;
    };
    auto label = [this](const char* name, const char* caption, QRect geometry) {
        controls::makeLabel(this, name, caption, geometry);
    };
    // maxLength and the pattern both limit the box: at most maxLength digits, possibly none.
    auto digits = [this](const char* name, int maxLength, QRect geometry) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setGeometry(geometry);
        edit->setMaxLength(maxLength);
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxLength)), edit));
        return edit;
    };

    m_stringOn = check("包含特定数字串", "包含特定数字串:", {8, 24, 136, 16});
    m_string = digits("包含数字串", 11, {120, 24, 120, 24});
    m_runOn = check("至少包含连续号码长度为", "至少包含连续号码长度为：", {8, 56, 168, 16});
    m_runLength = lengthCombo(this, "长度为", {176, 56, 40, 20});
    label("标签1", "位", {216, 56, 32, 16});
    m_countOn = check("至少包含多少个某为数", "至少包含多少个某位数：", {8, 88, 152, 16});
    m_count = lengthCombo(this, "包含数", {160, 88, 48, 20});
    label("标签2", "个", {208, 88, 16, 16});
    m_digit = digits("某位数号", 1, {224, 88, 40, 24});

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("按钮1"));
    ok->setGeometry(56, 120, 64, 24);
    connect(ok, &QPushButton::clicked, this, &CombinationCriterionDialog::confirm);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("按钮2"));
    cancel->setGeometry(160, 120, 64, 24);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CombinationCriterionDialog::confirm()
{
    // Fields are filled even when their check box is unticked; the on flags decide which ones the
    // criterion uses.
    CombinationCriterion criterion;
    criterion.stringOn = m_stringOn->isChecked();
    criterion.text = m_string->text().toStdString();
    criterion.runOn = m_runOn->isChecked();
    // An empty combo text gives 0, since integerValue returns 0 without leading digits.
    criterion.runLength = integerValue(m_runLength->currentText().toStdString());
    criterion.countOn = m_countOn->isChecked();
    criterion.count = integerValue(m_count->currentText().toStdString());
    criterion.digit = m_digit->text().toStdString();
    // Set before accept() so ask can read it once exec returns.
    m_criterion = std::move(criterion);
    accept();
}

std::optional<CombinationCriterion> CombinationCriterionDialog::ask(QWidget* parent)
{
    CombinationCriterionDialog dialog(parent);
    // Cancel and closing the window both give nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.criterion();
}

} // namespace qorvane
