/*
 * Lays out and paints a walkthrough bubble and turns presses on it into signals. The setters store
 * a value and invalidate the cached size; the next sizeHint then runs computeGeometry, which fills
 * the rectangles, dot positions and text layout. paintEvent and mousePressEvent share these, so
 * both call sizeHint before they read them. A press on Back or Next is only reported: the step
 * index stays as it is until setStep is called.
 */
#include "orbisk/widgets/walkthrough_tool_tip.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QFont tipFont(double points)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    return font;
}

} // namespace

WalkthroughToolTip::WalkthroughToolTip(QWidget *parent)
    : QWidget(parent), m_smallFont(tipFont(9)), m_largeFont(tipFont(11.25)),
      m_closeIcon(QStringLiteral("tnrl:/icons/close_tooltip.svg"))
{
    setObjectName(QStringLiteral("walkthroughToolTip"));
}

WalkthroughToolTip::~WalkthroughToolTip() = default;

// An invalid m_size is what marks the cached geometry stale. updateGeometry makes a parent layout
// ask for the new hint, and update schedules the repaint.
void WalkthroughToolTip::changed()
{
    m_size = QSize();
    updateGeometry();
    update();
}

void WalkthroughToolTip::setTitle(const QString &text)
{
    m_title = text;
    changed();
}

void WalkthroughToolTip::setPrompt(const QString &text)
{
    m_prompt = text;
    changed();
}

void WalkthroughToolTip::setDescription(const QString &text)
{
    m_description = text;
    m_descriptionLayout.reset();
    changed();
}

void WalkthroughToolTip::setStep(quint64 index, quint64 count)
{
    m_stepIndex = index;
    m_stepCount = count;
    changed();
}

void WalkthroughToolTip::setNavigable(bool on)
{
    m_navigable = on;
    changed();
}

QSize WalkthroughToolTip::sizeHint() const
{
    if (!m_size.isValid())
        computeGeometry();
    return m_size;
}

QSize WalkthroughToolTip::minimumSizeHint() const { return sizeHint(); }

void WalkthroughToolTip::computeGeometry() const
{
    const double m = dpiScaled(20);
    const double s = dpiScaled(9);
    const double c = dpiScaled(16);
    const double bx = dpiScaled(8);
    const double by = dpiScaled(4);
    const double r = dpiScaled(3);
    const double d = 2 * r;
    // Dot centres lie a radius plus a diameter apart, which leaves a gap of one radius: at scale
    // 1, 3 + 6 = 9 between centres and 3 between dots.
    const double p = r + d;
    m_margin = m;
    m_spacing = s;
    m_closeSize = c;
    m_dotRadius = r;
    m_dotPitch = p;

    const QFontMetricsF small(m_smallFont);
    const QFontMetricsF large(m_largeFont);
    const double titleWidth = small.horizontalAdvance(m_title);
    const double promptWidth = large.horizontalAdvance(m_prompt);
    // Both buttons take the width of the widest of the three labels, so the bubble keeps its width
    // when Next turns into Finish.
    const double buttonWidth =
        2 * bx + std::max({small.horizontalAdvance(tr("Back")), small.horizontalAdvance(tr("Next")),
                           small.horizontalAdvance(tr("Finish"))});
    const double buttonHeight = small.height() + 2 * by;

    const double count = double(m_stepCount);
    // Five steps take 4 * 3 + 5 * 6 = 42 at scale 1. The count is a double so that count - 1 gives
    // -1 at zero steps instead of wrapping, and max turns that into 0.
    double rowWidth = std::max(0.0, (count - 1) * r) + count * d;
    double rowHeight = d;
    if (m_navigable) {
        rowWidth = 2 * (m + buttonWidth) + rowWidth;
        rowHeight = buttonHeight;
    }
    // The description has no say in the width: it is wrapped to what the title, prompt and bottom
    // row need.
    const double w = std::max(std::max(titleWidth, promptWidth) + s + c, rowWidth);

    double descriptionHeight = 0;
    if (!m_description.isEmpty()) {
        m_descriptionLayout = std::make_unique<QTextLayout>(m_description, m_smallFont);
        m_descriptionLayout->setCacheEnabled(true);
        m_descriptionLayout->beginLayout();
        double y = small.leading();
        // createLine returns an invalid line once the text is used up. Each line needs its width
        // set before its height is read.
        for (QTextLine line = m_descriptionLayout->createLine(); line.isValid();
             line = m_descriptionLayout->createLine()) {
            line.setLineWidth(w);
            line.setPosition(QPointF(0, y));
            y += line.height() + small.leading();
        }
        m_descriptionLayout->endLayout();
        // The height carries its own gap, so a bubble without a description has one spacing
        // between prompt and bottom row instead of two.
        if (m_descriptionLayout->lineCount() > 0)
            descriptionHeight = m_descriptionLayout->boundingRect().height() + s;
    } else {
        m_descriptionLayout.reset();
    }

    const int width = int(std::ceil(2 * m + w));
    const int height =
        int(std::ceil(s + large.height() + small.height() + descriptionHeight + rowHeight + 2 * m));
    const double W = width;
    const double H = height;
    m_titleRect = QRectF(m, m, W - 2 * m - c - s, small.height());
    m_promptRect = QRectF(m, m + small.height(), W - 2 * m - c - s, large.height());
    m_descriptionOrigin = QPointF(m, m_promptRect.bottom() + s).toPoint();
    m_closeRect = QRectF(W - m - c, m, c, c);
    const QSizeF button = QSizeF(buttonWidth, buttonHeight).toSize();
    m_backRect = QRectF(QPointF(m, H - m - buttonHeight), button);
    m_nextRect = QRectF(QPointF(W - m - buttonWidth, H - m - buttonHeight), button);
    // The dots are centred on the bubble: with five at scale 1, the first centre is 4 * 9 / 2 = 18
    // left of the middle and the last 18 right of it.
    m_firstDotX = W / 2 - std::max(0.0, count - 1) * p / 2;
    m_dotY = H - m - rowHeight / 2;
    m_size = QSize(width, height);
}

void WalkthroughToolTip::paintEvent(QPaintEvent *)
{
    sizeHint();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = palette();
    const QColor button = colours.color(QPalette::Button);
    const QColor text = colours.color(QPalette::ButtonText);
    // The frame follows the widget's actual size but its contents follow the size hint, so the two
    // line up only when the widget is given that size.
    LumekStyle::drawRoundedFrame(&painter, QRectF(rect()), QPen(button.darker(114), dpiScaled(1)), button, 6);

    painter.setPen(text);
    painter.setFont(m_smallFont);
    painter.drawText(m_titleRect, Qt::AlignLeft | Qt::AlignBottom, m_title);
    painter.setFont(m_largeFont);
    painter.drawText(m_promptRect, Qt::AlignLeft | Qt::AlignTop, m_prompt);
    if (m_descriptionLayout) {
        painter.setFont(m_smallFont);
        m_descriptionLayout->draw(&painter, m_descriptionOrigin);
    }

    const int closeExtent = int(m_closeSize);
    painter.drawPixmap(m_closeRect.topLeft(), m_closeIcon.pixmap(closeExtent, QIcon::Normal, QIcon::Off));

    painter.setPen(text);
    for (quint64 dot = 0; dot < m_stepCount; ++dot) {
        painter.setBrush(dot == m_stepIndex ? QBrush(text) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QPointF(m_firstDotX + double(dot) * m_dotPitch, m_dotY), m_dotRadius, m_dotRadius);
    }

    if (!m_navigable)
        return;
    painter.setFont(m_smallFont);
    const double radius = dpiScaled(4);
    const auto drawButton = [&](const QRectF &area, const QString &label) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(text);
        painter.drawRoundedRect(area, radius, radius);
        painter.setPen(button);
        painter.drawText(area, Qt::AlignCenter, label);
    };
    // mousePressEvent tests the same condition before it reports Back, so change both together.
    if (m_stepIndex != 0)
        drawButton(m_backRect, tr("Back"));
    // Finish is only a label: it shares the rectangle of Next, and a press there emits
    // nextRequested too.
    drawButton(m_nextRect, m_stepIndex + 1 == m_stepCount ? tr("Finish") : tr("Next"));
}

void WalkthroughToolTip::mousePressEvent(QMouseEvent *event)
{
    // The overlay hands presses on; none goes through to the window.
    event->accept();
    sizeHint();
    const QPointF at = event->localPos();
    if (m_closeRect.contains(at))
        emit closeRequested();
    else if (m_navigable && m_stepIndex != 0 && m_backRect.contains(at))
        emit backRequested();
    else if (m_navigable && m_nextRect.contains(at))
        emit nextRequested();
}
