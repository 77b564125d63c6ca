/*
 * Paints a widget entirely in code: a two-colour diagonal gradient over its whole area, then white
 * text laid out by the Kind fixed at construction. Banner puts a bold name at the left and a
 * smaller line at the right; Welcome centres a bold greeting above a smaller hint.
 */
#include "shell/ui/BannerWidget.h"

#include <QLinearGradient>
#include <QPainter>

namespace qorvane {

BannerWidget::BannerWidget(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
}

void BannerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient is rebuilt from the current rect on each paint, so it spans the widget after
    // any resize.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    gradient.setColorAt(1, QColor(0x3a, 0x8f, 0xd6));
    painter.fillRect(rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    if (m_kind == Kind::Banner) {
        font.setPixelSize(26);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Qorvane"));
        font.setPixelSize(14);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(rect().adjusted(0, 0, -20, 0), Qt::AlignVCenter | Qt::AlignRight,
                         QStringLiteral("手机号码采集 · 整理 · 生成"));
    } else {
        font.setPixelSize(30);
        font.setBold(true);
        painter.setFont(font);
        // Cutting 60 px off the bottom moves the centre up 30 px, and the hint's rect, cut 60 px
        // at the top, sits 30 px below centre, leaving 60 px between the two lines' centres.
        painter.drawText(rect().adjusted(0, 0, 0, -60), Qt::AlignCenter,
                         QStringLiteral("欢迎使用 Qorvane"));
        font.setPixelSize(15);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(rect().adjusted(0, 60, 0, 0), Qt::AlignCenter,
                         QStringLiteral("请从左侧选择功能"));
    }
}

} // namespace qorvane
