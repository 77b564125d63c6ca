#pragma once

#include "app/AppContext.h"

#include <QWidget>

namespace qorvane {

/// The page "处理重复号码": the two number lists and their operations.
class ProcessingPage : public QWidget {
    Q_OBJECT
public:
    ProcessingPage(AppContext& context, QWidget* parent);

private:
    AppContext& m_context;
};

} // namespace qorvane
