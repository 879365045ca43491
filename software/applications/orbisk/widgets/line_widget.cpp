#include "orbisk/widgets/line_widget.h"

#include "tarnix_widgets/dpi.h"

LineWidget::LineWidget(Qt::Orientation orientation, QWidget *parent)
    : ProxyWidget<QFrame>(parent), m_orientation(orientation)
{
    auto *frame = new QFrame;
    frame->setLineWidth(qRound(dpiScaled(2)));
    frame->setMidLineWidth(0);
    frame->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    frame->setFrameShadow(QFrame::Plain);
    if (orientation == Qt::Vertical)
        frame->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding, QSizePolicy::Line));
    else
        frame->setSizePolicy(QSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed, QSizePolicy::Line));
    setWidget(frame);
}

QSize LineWidget::minimumSizeHint() const
{
    const int width = qRound(dpiScaled(2));
    return m_orientation == Qt::Vertical ? QSize(width, 0) : QSize(0, width);
}
