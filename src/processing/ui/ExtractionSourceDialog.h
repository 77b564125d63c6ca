#pragma once

#include <QDialog>

class QRadioButton;

namespace qorvane {

/// "提取来源": asks whether "提取号码" reads a text file or the clipboard. Created afresh for
/// every use; only "确定" keeps the choice, any other way of closing cancels.
class ExtractionSourceDialog : public QDialog {
    Q_OBJECT
public:
    /// The dialog's result: what the caller should read.
    enum Choice { Cancelled = 0, FromTextFile = 1, FromClipboard = 2 };

    explicit ExtractionSourceDialog(QWidget* parent = nullptr);

    /// Shows the dialog modally and returns the choice.
    Choice ask();

private:
    QRadioButton* m_fromFile = nullptr;
    Choice m_choice = Cancelled;
};

} // namespace qorvane
