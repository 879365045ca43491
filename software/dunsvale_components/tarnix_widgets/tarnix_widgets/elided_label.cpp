#include "tarnix_widgets/elided_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <cmath>

ElidedLabel::ElidedLabel(QWidget *parent) : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void ElidedLabel::elide()
{
    m_elidedText = fontMetrics().elidedText(m_text, m_elideMode, contentsRect().width(), 0);
    m_elided = m_elidedText != m_text;
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    elide();
    m_sizeHint = QSize();
    updateGeometry();
    update();
}

QSize ElidedLabel::sizeHint() const
{
    if (!m_sizeHint.isValid()) {
        const QFontMetricsF metrics(font());
        const QMargins margins = contentsMargins();
        m_sizeHint = QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + margins.left() + margins.right(),
                           int(std::ceil(metrics.height())) + margins.top() + margins.bottom());
    }
    return m_sizeHint;
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(QFontMetricsF(font()).height())));
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (contentsRect().width() < sizeHint().width() || m_elided)
        elide();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), int(m_alignment), option.palette, isEnabled(), m_elidedText,
                          foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_sizeHint = QSize();
        updateGeometry();
    } else if (event->type() == QEvent::ToolTip) {
        if (m_elided) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_text, this, rect());
            return true;
        }
    }
    return QFrame::event(event);
}
