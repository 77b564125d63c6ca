#pragma once

#include <cstddef>
#include <optional>

#include <QDialog>

#include "base/Prompts.h"

class QCheckBox;
class QLineEdit;

namespace qorvane {

/// "号码保存参数设置": the batch size of "分批导出号码" and whether every batch is written.
class BatchExportDialog : public QDialog {
    Q_OBJECT
public:
    struct Choice {
        std::size_t batchSize;
        bool autoBatch;
    };

    BatchExportDialog(MessageBox& messages, QWidget* parent);

    /// Shows a fresh dialog modally: the choice, or nullopt when cancelled.
    static std::optional<Choice> ask(MessageBox& messages, QWidget* parent);

    const std::optional<Choice>& choice() const { return m_choice; }

private:
    void confirm();

    MessageBox& m_messages;
    QLineEdit* m_size = nullptr;
    QCheckBox* m_auto = nullptr;
    std::optional<Choice> m_choice;
};

} // namespace qorvane
