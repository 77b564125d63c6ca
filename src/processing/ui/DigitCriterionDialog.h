#pragma once

#include <array>
#include <optional>

#include <QDialog>

#include "processing/DigitCriterion.h"

class QLineEdit;

namespace qorvane {

/// "按号码数值特性移动号码": one box per digit position 2 to 11. "确定" closes with the boxes'
/// texts as a criterion; "取消" and the close box cancel.
class DigitCriterionDialog : public QDialog {
    Q_OBJECT
public:
    explicit DigitCriterionDialog(QWidget* parent);

    /// Shows a fresh dialog modally: the criterion, or nullopt when cancelled.
    static std::optional<DigitCriterion> ask(QWidget* parent);

    const std::optional<DigitCriterion>& criterion() const { return m_criterion; }

private:
    void confirm();

    std::array<QLineEdit*, 10> m_boxes{};
    std::optional<DigitCriterion> m_criterion;
};

} // namespace qorvane
