#pragma once

#include <QDialog>

#include "numbers/AppContext.h"

class QCheckBox;
class QLineEdit;

namespace qorvane {

/// "系统设置": edits the four prefix settings and whether numbers written in groups or in
/// full-width digits are recognised. Reads sys.ini afresh on opening; "确认" writes
/// the file and replaces the program's rules, anything else changes nothing.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(AppContext& context, QWidget* parent);

private:
    void confirm();

    AppContext& m_context;
    QLineEdit* m_firstTwo = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_unicom = nullptr;
    QLineEdit* m_telecom = nullptr;
    QCheckBox* m_writtenForms = nullptr;
};

} // namespace qorvane
