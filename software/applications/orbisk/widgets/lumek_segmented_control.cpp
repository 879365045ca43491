/*
 * Measures, places and paints the segments of a pill-shaped bar through one delegate without state
 * of its own. Minimum widths feed the size hint, the geometries spread spare width over the
 * segments, and hit testing and painting then read the positions stored in the segments. The
 * metrics are scaled on each call, and a segment's x and width describe its content, while its
 * pill reaches out beyond them on both sides.
 */
#include "orbisk/widgets/lumek_segmented_control.h"

#include "lumek_style/lumek_style.h"
#include "tarnix_widgets/dpi.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr int BAR_HEIGHT = 30;
constexpr int PEN_WIDTH = 2;
constexpr int ICON_WIDTH = 16;
constexpr int ICON_GAP = 4;

} // namespace

std::shared_ptr<SegmentedControl::Delegate> LumekSegmentedControl::Delegate::instance()
{
    // Sharing works because the delegate has no fields: all it needs comes in with the control and
    // the segments.
    static const std::shared_ptr<SegmentedControl::Delegate> shared = std::make_shared<Delegate>();
    return shared;
}

int LumekSegmentedControl::Delegate::barHeight() { return int(dpiScaled(BAR_HEIGHT)); }
int LumekSegmentedControl::Delegate::penWidth() { return int(dpiScaled(PEN_WIDTH)); }
int LumekSegmentedControl::Delegate::iconWidth() { return int(dpiScaled(ICON_WIDTH)); }
int LumekSegmentedControl::Delegate::iconGap() { return int(dpiScaled(ICON_GAP)); }
// With a bar height of 30 and a pen width of 2 this is (90 - 12) / 4, cut to 19. The gap separates
// contents, not pills.
int LumekSegmentedControl::Delegate::segmentGap() { return (3 * barHeight() - 6 * penWidth()) / 4; }

QVector<int> LumekSegmentedControl::Delegate::minimumSegmentWidths(const SegmentedControl *control,
                                                                   const Segments &segments) const
{
    const QFontMetricsF metrics(control->font());
    QVector<int> widths;
    widths.reserve(segments.size());
    for (const Segment &segment : segments) {
        const bool icon = !segment.icon.isNull();
        const bool text = !segment.text.isEmpty();
        // An icon of 16, a text of 40.6 and a gap of 4 make 60: the sum 56.6 is cut to 56 before
        // the gap is added. The gap counts only when both icon and text are there.
        int width = icon ? iconWidth() : 0;
        if (text)
            width = int(width + metrics.horizontalAdvance(segment.text));
        if (icon && text)
            width += iconGap();
        widths.append(width);
    }
    return widths;
}

QSize LumekSegmentedControl::Delegate::sizeHint(const SegmentedControl *, const Segments &segments) const
{
    // Half a bar height is kept free at each end for the round caps. Contents of 40, 50 and 60
    // with a height of 30 and gaps of 19 need 30 + 38 + 150 = 218. The max keeps an empty control
    // from subtracting a gap.
    int width = barHeight() + segmentGap() * std::max(0, int(segments.size()) - 1);
    for (const Segment &segment : segments)
        width += int(segment.minimumWidth);
    return QSize(width, barHeight());
}

QVector<QPair<double, double>> LumekSegmentedControl::Delegate::segmentGeometries(const SegmentedControl *control,
                                                                                  const Segments &segments) const
{
    QVector<QPair<double, double>> geometries;
    const int n = segments.size();
    // Also guards the divisions by n below.
    if (n == 0)
        return geometries;
    // Spare width is dealt out in whole pixels, the leftover ones to the first segments: 10 spare
    // pixels over 3 segments add 4, 3 and 3. A control narrower than its minimum adds nothing, and
    // the segments keep their minimum widths.
    const int extra = control->width() - control->minimumSizeHint().width();
    const int share = extra > 0 ? extra / n : 0;
    const int remainder = extra > 0 ? extra % n : 0;
    // The first content starts half a bar height in, at 15 for a height of 30. If it is 44 wide
    // and the gap is 19, the next one starts at 78.
    double x = barHeight() / 2;
    for (int i = 0; i < n; ++i) {
        const double width = segments[i].minimumWidth + share + (i < remainder ? 1 : 0);
        geometries.append(qMakePair(x, width));
        x = int(x + width + segmentGap());
    }
    return geometries;
}

int LumekSegmentedControl::Delegate::segmentAt(double x, const SegmentedControl *control,
                                               const Segments &segments) const
{
    // Each gap is split between its neighbours, and the outer segments reach to the edges of the
    // control. With contents at 15 (44 wide) and 78 and a gap of 19, the border lies at 68.5. A
    // position outside the control, or a control without segments, gives -1.
    const double half = segmentGap() * 0.5;
    for (int i = 0; i < segments.size(); ++i) {
        const double left = i == 0 ? 0.0 : segments[i].x - half;
        const double right = i == segments.size() - 1 ? double(control->width())
                                                      : segments[i].x + segments[i].width + half;
        if (x >= left && x < right)
            return i;
    }
    return -1;
}

void LumekSegmentedControl::Delegate::paintSegmentPill(const SegmentedControl *control, const Segment &segment,
                                                       QPainter *painter) const
{
    const QPalette palette = control->palette();
    const bool enabled = control->isEnabled() && segment.enabled;
    QColor fill;
    QColor outline;
    // Checked is tested before hovered, so the mouse does not change a checked pill. A segment
    // that is neither checked nor hovered while enabled has no pill.
    if (segment.checked && enabled) {
        fill = palette.color(QPalette::Active, QPalette::Button);
        outline = fill.darker(114);
    } else if (segment.checked) {
        fill = outline = palette.color(QPalette::Disabled, QPalette::ButtonText);
    } else if (segment.hovered && enabled) {
        fill = outline = palette.color(QPalette::Active, QPalette::AlternateBase);
    } else {
        return;
    }
    const int H = barHeight();
    const int B = penWidth();
    // The pill extends past the content by nearly half the bar height. For a height of 30, a pen
    // of 2 and content at 15 that is 44 wide, inner is 13 and the pill is at 3, 3 with a size of
    // 68 by 24.
    const int inner = (H - 2 * B) / 2;
    const QRect pill(int(segment.x - inner + B / 2.0), int(1.5 * B), int(2 * inner + segment.width - B), H - 3 * B);
    painter->setPen(QPen(outline, B));
    painter->setBrush(fill);
    painter->drawPath(LumekStyle::pillPath(pill));
}

void LumekSegmentedControl::Delegate::paintSegmentContent(const SegmentedControl *control, const Segment &segment,
                                                          QPainter *painter) const
{
    const int H = barHeight();
    const bool hasIcon = !segment.icon.isNull();
    if (hasIcon) {
        const QPixmap pixmap = segmentPixmap(control, segment, control->iconSize());
        // The pixmap height is in device pixels: 32 at a ratio of 2 is 16 units high, so it is
        // drawn 7 below the top of a bar of 30.
        if (!pixmap.isNull())
            painter->drawPixmap(QPointF(segment.x, (H - pixmap.height() / pixmap.devicePixelRatio()) / 2), pixmap);
    }
    if (segment.text.isEmpty())
        return;
    const double offset = hasIcon ? control->iconSize().width() + iconGap() : 0;
    const bool enabled = control->isEnabled() && segment.enabled;
    const QPalette::ColorGroup group = enabled ? QPalette::Active : QPalette::Disabled;
    QPalette::ColorRole role = QPalette::Text;
    // A checked but disabled segment swaps the roles: its pill is filled with the ButtonText
    // colour, so its text takes Button to stand out.
    if (segment.checked)
        role = enabled ? QPalette::ButtonText : QPalette::Button;
    painter->setPen(control->palette().color(group, role));
    painter->setFont(control->font());
    painter->drawText(QRectF(segment.x + offset, 0, segment.width - offset, H), Qt::AlignCenter, segment.text);
}

void LumekSegmentedControl::Delegate::paint(const SegmentedControl *control, const Segments &segments,
                                            QPainter *painter) const
{
    const QPalette palette = control->palette();
    const QPalette::ColorGroup group = control->isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter->setRenderHint(QPainter::Antialiasing, true);

    const int B = penWidth();
    const QColor base = palette.color(group, QPalette::Base);
    QColor outline = base;
    if (control->hasFocus())
        outline = palette.color(group, QPalette::Button);
    else if (control->isEnabled())
        outline = base.darker(114);
    painter->setPen(QPen(outline, B));
    painter->setBrush(base);
    // The pen is centred on the path, so half its width is taken off each side to keep the outline
    // inside the control.
    const int inset = B / 2;
    painter->drawPath(LumekStyle::pillPath(control->rect().adjusted(inset, inset, -inset, -inset)));

    // The checked segment is drawn last because pills are wider than the gaps allow: with a height
    // of 30, a pen of 2 and a gap of 19, neighbouring pills overlap by about 5, and the checked
    // one has to lie on top.
    const Segment *checked = nullptr;
    for (const Segment &segment : segments) {
        if (segment.checked) {
            checked = &segment;
            continue;
        }
        if (segment.hovered)
            paintSegmentPill(control, segment, painter);
        paintSegmentContent(control, segment, painter);
    }
    if (checked) {
        paintSegmentPill(control, *checked, painter);
        paintSegmentContent(control, *checked, painter);
    }
}

LumekSegmentedControl::LumekSegmentedControl(QWidget *parent) : SegmentedControl(Delegate::instance(), parent)
{
    setIconSize(QSize(16, 16));
}
