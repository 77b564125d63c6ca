#pragma once

#include <string>

#include <QDialog>

#include "base/Prompts.h"

class QLineEdit;

namespace qorvane {

/// "手工书写要导入的号码段": one segment typed by hand. `确定` keeps the window open with a
/// message while the text is empty or not seven long; any other way of closing yields nothing.
class SegmentInputDialog : public QDialog {
    Q_OBJECT
public:
    SegmentInputDialog(MessageBox& messages, QWidget* parent);

    /// The accepted segment; empty unless the window was closed by `确定`.
    const std::string& segment() const { return m_segment; }

private:
    void confirm();

    MessageBox& m_messages;
    QLineEdit* m_edit = nullptr;
    std::string m_segment;
};

} // namespace qorvane
