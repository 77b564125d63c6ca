#include "processing/ui/ProcessingPage.h"

#include <QPushButton>

#include "numbers/ui/SettingsDialog.h"

namespace qorvane {

ProcessingPage::ProcessingPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("处理重复号码"));

    auto* settings = new QPushButton(QStringLiteral("系统设置"), this);
    settings->setObjectName(QStringLiteral("按钮46"));
    settings->setGeometry(654, 6, 64, 24);
    connect(settings, &QPushButton::clicked, this, [this] {
        SettingsDialog dialog(m_context, this);
        dialog.exec();
    });
}

} // namespace qorvane
