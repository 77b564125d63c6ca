#pragma once

#include <QWidget>

namespace qorvane {

/// A picture box that paints its own picture: the banner and the welcome picture.
class BannerWidget : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Banner, Welcome };
    BannerWidget(Kind kind, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

} // namespace qorvane
