/*
 * Animates the widget's size hint towards that of the current page. Page switches and layout
 * requests call retarget(), and each animation step writes the hint through the property and asks
 * the parent layout to run again.
 */
#include "tarnix_widgets/smooth_resizing_stacked_widget.h"

#include <QEvent>
#include <QPropertyAnimation>

SmoothResizingStackedWidget::SmoothResizingStackedWidget(QWidget *parent)
    : QStackedWidget(parent), m_animation(new QPropertyAnimation(this, "currentSizeHint", this))
{
    m_animation->setEasingCurve(QEasingCurve::OutQuart);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(m_animation, &QPropertyAnimation::valueChanged, this, [this] { updateGeometry(); });
    connect(this, &QStackedWidget::currentChanged, this, &SmoothResizingStackedWidget::retarget);
}

void SmoothResizingStackedWidget::setCurrentSizeHint(const QSize &size)
{
    if (size == m_currentSizeHint)
        return;
    m_currentSizeHint = size;
    updateGeometry();
}

void SmoothResizingStackedWidget::retarget()
{
    QWidget *page = currentWidget();
    const QSize target = page ? page->sizeHint() : QSize(0, 0);
    // An unchanged target leaves a running animation alone.
    if (target == m_targetSizeHint)
        return;
    m_targetSizeHint = target;
    // No start value is set, so each start begins at the hint reached so far. start() does nothing
    // while running, hence the stop first.
    m_animation->stop();
    m_animation->setEndValue(target);
    m_animation->setDuration(m_duration);
    m_animation->start();
}

bool SmoothResizingStackedWidget::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        retarget();
    return QStackedWidget::event(event);
}
