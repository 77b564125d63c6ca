#pragma once

#include <optional>

#include <QDialog>

#include "processing/CombinationCriterion.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qorvane {

/// "按照组合特征移动号码": a digit string, a run of equal digits and a repeated digit, each with
/// its check box. "确定" closes with the criterion; "取消" and the close box cancel.
class CombinationCriterionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CombinationCriterionDialog(QWidget* parent);

    /// Shows a fresh dialog modally: the criterion, or nullopt when cancelled.
    static std::optional<CombinationCriterion> ask(QWidget* parent);

    const std::optional<CombinationCriterion>& criterion() const { return m_criterion; }

private:
    void confirm();

    QCheckBox* m_stringOn = nullptr;
    QLineEdit* m_string = nullptr;
    QCheckBox* m_runOn = nullptr;
    QComboBox* m_runLength = nullptr;
    QCheckBox* m_countOn = nullptr;
    QComboBox* m_count = nullptr;
    QLineEdit* m_digit = nullptr;
    std::optional<CombinationCriterion> m_criterion;
};

} // namespace qorvane
