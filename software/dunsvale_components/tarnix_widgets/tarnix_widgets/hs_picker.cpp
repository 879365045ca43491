#include "tarnix_widgets/hs_picker.h"

#include "tarnix_widgets/dpi.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double hsPickerTwoPi = 6.283185307179586;

int hsPickerGrey(QRgb rgb)
{
    return (qRed(rgb) * 11 + qGreen(rgb) * 16 + qBlue(rgb) * 5) >> 5;
}

} // namespace

HSPicker::HSPicker(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void HSPicker::setHueSaturation(int hue, int saturation)
{
    m_hue = float(std::min(hue, 360)) / 360.0f;
    m_saturation = float(std::min(saturation, 255)) / 255.0f;
    repaint();
}

void HSPicker::clearSelection()
{
    m_hue = -1.0f;
    update();
}

void HSPicker::addOverlay(HSPickerOverlay* overlay)
{
    m_overlays.append(overlay);
    connect(overlay, &HSPickerOverlay::changed, this, qOverload<>(&QWidget::update));
    update();
}

QPoint HSPicker::positionFor(float hue, float saturation) const
{
    const float angle = float(hsPickerTwoPi) * hue;
    const int x = width() / 2 + int(std::sin(angle) * saturation * float(m_radius));
    const int y = height() / 2 - int(std::cos(angle) * saturation * float(m_radius));
    return QPoint(x, y);
}

QSize HSPicker::sizeHint() const
{
    const int side = int(dpiScaled(200));
    return QSize(side, side);
}

QSize HSPicker::minimumSizeHint() const
{
    const int side = int(dpiScaled(100));
    return QSize(side, side);
}

std::pair<QImage, QImage> HSPicker::buildWheelImages(int side)
{
    const int r = side / 2;
    QImage colour(side, side, QImage::Format_ARGB32);
    QImage grey(side, side, QImage::Format_ARGB32);
    colour.fill(Qt::transparent);
    grey.fill(Qt::transparent);
    // Offset 0 is shared by the two rows and columns about the centre.
    auto plot = [&](int h, int v, QRgb c, QRgb g) {
        for (int xi = 0; xi < 2; ++xi) {
            const int x = xi == 0 ? (h >= 0 ? r + h : -1) : (h <= 0 ? r - 1 + h : -1);
            if (x < 0)
                continue;
            for (int yi = 0; yi < 2; ++yi) {
                const int y = yi == 0 ? (v >= 0 ? r + v : -1) : (v <= 0 ? r - 1 + v : -1);
                if (y < 0)
                    continue;
                reinterpret_cast<QRgb*>(colour.scanLine(y))[x] = c;
                reinterpret_cast<QRgb*>(grey.scanLine(y))[x] = g;
            }
        }
    };
    const qint64 r2 = qint64(r) * r;
    for (int b = 0; b < r; ++b) {
        for (int a = 0; a <= b; ++a) {
            if (qint64(a) * a + qint64(b) * b > r2)
                break;
            const double phi = std::atan2(double(a), double(b)) / hsPickerTwoPi; // 0 .. 1/8
            const double s = std::sqrt(double(a) * a + double(b) * b) / r;
            const int points[8][2] = {{a, -b}, {b, -a}, {b, a}, {a, b}, {-a, b}, {-b, a}, {-b, -a}, {-a, -b}};
            QRgb colours[8];
            colours[0] = QColor::fromHsvF(phi, s, 1.0, 1.0).rgba();
            colours[1] = QColor::fromHsvF(0.25 - phi, s, 1.0, 1.0).rgba();
            colours[2] = QColor::fromHsvF(0.25 + phi, s, 1.0, 1.0).rgba();
            colours[3] = QColor::fromHsvF(0.5 - phi, s, 1.0, 1.0).rgba();
            // Hue 1 - x is hue x reflected about red: green and blue trade places.
            for (int i = 0; i < 4; ++i) {
                const QRgb c = colours[i];
                colours[7 - i] = qRgba(qRed(c), qBlue(c), qGreen(c), qAlpha(c));
            }
            for (int i = 0; i < 8; ++i) {
                const int g = hsPickerGrey(colours[i]);
                plot(points[i][0], points[i][1], colours[i], qRgba(g, g, g, 255));
            }
        }
    }
    return {colour, grey};
}

void HSPicker::paintEvent(QPaintEvent*)
{
    if (m_painting)
        return;
    m_painting = true;
    const int side = std::min(width(), height()) & ~1;
    m_radius = side / 2;
    if (!m_wheels || m_wheels->first.width() != side) {
        auto images = buildWheelImages(side);
        m_wheels = std::make_unique<std::pair<QPixmap, QPixmap>>(QPixmap::fromImage(images.first),
                                                                 QPixmap::fromImage(images.second));
    }
    QPainter painter(this);
    const QPixmap& wheel = isEnabled() ? m_wheels->first : m_wheels->second;
    painter.drawPixmap((width() - wheel.width()) / 2, (height() - wheel.height()) / 2, wheel);
    if (m_hue != -1.0f) {
        const int diameter = int(dpiScaled(9));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        const QPoint centre = positionFor(m_hue, m_saturation);
        painter.drawEllipse(QRect(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter));
    }
    for (HSPickerOverlay* overlay : m_overlays)
        overlay->paint(&painter, this);
    m_painting = false;
}

bool HSPicker::select(const QPoint& pos, bool press)
{
    int dx = pos.x() - width() / 2;
    int dy = pos.y() - height() / 2;
    const qint64 d2 = qint64(dx) * dx + qint64(dy) * dy;
    const qint64 r2 = qint64(m_radius) * m_radius;
    double distance = std::sqrt(double(d2));
    if (d2 > r2) {
        if (press)
            return false;
        const int d = int(distance);
        dx = int(qint64(dx) * m_radius / d);
        dy = int(qint64(dy) * m_radius / d);
        QCursor::setPos(mapToGlobal(QPoint(width() / 2 + dx, height() / 2 + dy)));
        m_warped = true;
        distance = m_radius;
    }
    double angle;
    if (dy == 0)
        angle = dx < 0 ? 3.0 * hsPickerTwoPi / 4.0 : hsPickerTwoPi / 4.0;
    else {
        angle = std::atan2(double(dx), double(-dy));
        if (angle < 0)
            angle += hsPickerTwoPi;
    }
    m_hue = float(angle / hsPickerTwoPi);
    m_saturation = m_radius > 0 ? float(distance / m_radius) : 0.0f;
    emit colourSelectInProgress(int(m_hue * 360.0f), int(m_saturation * 255.0f));
    repaint();
    return true;
}

void HSPicker::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (select(event->pos(), true))
        setCursor(Qt::BlankCursor);
}

void HSPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (m_warped) {
        m_warped = false;
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    select(event->pos(), false);
}

void HSPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit colourSelectFinished(int(m_hue * 360.0f), int(m_saturation * 255.0f));
    unsetCursor();
}
