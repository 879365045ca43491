#include "orbisk/widgets/svg_view.h"

#include <QPainter>

#include <cmath>

SvgView::SvgView(QWidget *parent) : QWidget(parent) {}

void SvgView::setFile(const QString &path)
{
    if (m_renderer.load(path))
        render();
    else
        m_pixmap = QPixmap();
    updateGeometry();
    update();
}

void SvgView::resizeEvent(QResizeEvent *event)
{
    render();
    QWidget::resizeEvent(event);
}

void SvgView::render()
{
    if (!m_renderer.isValid())
        return;
    const double ratio = devicePixelRatioF();
    const QSize image = m_renderer.defaultSize();
    if (!image.isValid() || image.isEmpty() || height() <= 0) {
        m_pixmap = QPixmap();
        return;
    }
    const double imageAspect = double(image.width()) / double(image.height());
    const double widgetAspect = double(width()) / double(height());
    const double scale = imageAspect < widgetAspect ? double(height()) / image.height() : double(width()) / image.width();
    const QSize target(int(std::lround(image.width() * scale)), int(std::lround(image.height() * scale)));
    if (target.isEmpty()) {
        m_pixmap = QPixmap();
        return;
    }
    QPixmap pixmap(int(std::lround(target.width() * ratio)), int(std::lround(target.height() * ratio)));
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        m_renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    pixmap.setDevicePixelRatio(ratio);
    m_pixmap = pixmap;
}

void SvgView::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    const double ratio = m_pixmap.devicePixelRatioF();
    const double w = m_pixmap.width() / ratio;
    const double h = m_pixmap.height() / ratio;
    QPainter painter(this);
    painter.drawPixmap(QRectF((width() - w) / 2, (height() - h) / 2, w, h), m_pixmap, QRectF(m_pixmap.rect()));
}
