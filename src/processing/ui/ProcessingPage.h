#pragma once

#include <QWidget>

#include "app/AppContext.h"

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
