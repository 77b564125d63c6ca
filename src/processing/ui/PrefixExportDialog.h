#pragma once

#include <cstddef>
#include <optional>

#include <QDialog>

class QLineEdit;

namespace qorvane {

/// "按号码段导出": how many leading characters name a prefix group.
class PrefixExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrefixExportDialog(QWidget* parent);

    /// Shows a fresh dialog modally: the prefix length (0 for an empty box), or nullopt when
    /// cancelled.
    static std::optional<std::size_t> ask(QWidget* parent);

    const std::optional<std::size_t>& prefixLength() const { return m_length; }

private:
    void confirm();

    QLineEdit* m_box = nullptr;
    std::optional<std::size_t> m_length;
};

} // namespace qorvane
