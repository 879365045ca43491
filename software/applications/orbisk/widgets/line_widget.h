#pragma once

#include "tarnix_widgets/proxy_widget.h"

#include <QFrame>

// A thin separator rule between sections or panels.
class LineWidget : public ProxyWidget<QFrame>
{
    Q_OBJECT
public:
    explicit LineWidget(Qt::Orientation orientation, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

private:
    Qt::Orientation m_orientation;
};
