#pragma once

#include <optional>

#include <QDialog>

#include "base/Prompts.h"
#include "processing/TypeCriterion.h"

class QLineEdit;

namespace qorvane {

/// "按号码类型移动号码": a carrier, or a range of segments from "1" + `范围1` to "1" + `范围2`.
/// Also chooses what "按运营商导出" writes. "确定" closes with the criterion (for a range only
/// once both boxes hold digits); "取消" and the close box cancel.
class TypeCriterionDialog : public QDialog {
    Q_OBJECT
public:
    TypeCriterionDialog(MessageBox& messages, QWidget* parent);

    /// Shows a fresh dialog modally: the criterion, or nullopt when cancelled.
    static std::optional<TypeCriterion> ask(MessageBox& messages, QWidget* parent);

    const std::optional<TypeCriterion>& criterion() const { return m_criterion; }

private:
    void confirm();

    MessageBox& m_messages;
    TypeCriterion::Kind m_kind = TypeCriterion::Kind::Carrier;
    Carrier m_carrier = Carrier::Mobile;
    QLineEdit* m_low = nullptr;
    QLineEdit* m_high = nullptr;
    std::optional<TypeCriterion> m_criterion;
};

} // namespace qorvane
