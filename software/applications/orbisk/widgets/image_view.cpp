#include "orbisk/widgets/image_view.h"

#include <QPainter>

ImageView::ImageView(QWidget *parent) : QWidget(parent) {}

void ImageView::setPixmap(const QPixmap &pixmap)
{
    m_image = pixmap;
    rescale();
    update();
}

QSize ImageView::minimumSizeHint() const { return QSize(50, 50); }

void ImageView::rescale()
{
    m_scaled = m_image.isNull() ? QPixmap() : m_image.scaled(size(), Qt::KeepAspectRatio, Qt::FastTransformation);
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rescale();
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (m_scaled.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap((width() - m_scaled.width()) / 2, (height() - m_scaled.height()) / 2, m_scaled);
}
