/*
 * Fills, measures, paints and hit-tests list cards described by a CardStyle value.
 * cardStyleForIndex builds that value from a view's option and a model index; cardSizeHint,
 * paintCard and cardButtonAt then work from it. Painting goes in layers, from the panel and its
 * stripes to the icon, buttons, texts and chevron. Sizes, painting and hit tests share margin and
 * metric helpers, so a distance changed in one place usually has to change in its counterparts.
 * Panels and texts go through process-wide caches on the GUI thread; on other threads, or with
 * unusual painter states, they are drawn directly.
 */
#include "orbisk/models/card_painting.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/elided_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QModelIndex>
#include <QPainter>
#include <QPixmapCache>
#include <QThread>
#include <QPen>
#include <QStyleOptionToolButton>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QFont cardFont(double pointSize)
{
    QFont font;
    font.setPointSizeF(pointSize);
    return font;
}

// Both CardButtonMetrics and paintCardButtons ask here, so buttons are measured by the same style
// that draws them. A card without a LumekStyle falls back to the application's style.
const QStyle *buttonStyle(const CardStyle &card)
{
    return card.style ? static_cast<const QStyle *>(card.style) : QApplication::style();
}

// Only enabled and disabled are told apart: a card in an inactive window keeps its Active colours.
QPalette::ColorGroup colourGroup(const CardStyle &card)
{
    return card.state.testFlag(QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
}

// A card being edited counts as unselected, so paintCard falls back to the unselected palette
// colours even while the view keeps the item selected.
bool isSelected(const CardStyle &card)
{
    return card.state.testFlag(QStyle::State_Selected) && !card.state.testFlag(QStyle::State_Editing);
}

// The card gives up its hover fill while the pointer is on one of its buttons. This relies on the
// caller having set State_MouseOver in that button's own state.
bool isHovered(const CardStyle &card)
{
    if (card.state.testFlag(QStyle::State_Editing) || !card.state.testFlag(QStyle::State_Enabled) ||
        !card.state.testFlag(QStyle::State_MouseOver))
        return false;
    return std::none_of(card.buttons.begin(), card.buttons.end(),
                        [](const CardStyle::Button &button) { return button.state.testFlag(QStyle::State_MouseOver); });
}

// Left edge of the button row, counted back from the card's right edge. At scale 1, with the edge
// at 500, a chevron and a row 102 wide, it is 500 - 24 - 25 - 102 = 349. Painting and hit testing
// both start from this value, and cardRightMargin repeats the same distances to keep the texts
// clear of the row.
double buttonRowStart(const CardStyle &card, const CardButtonMetrics &metrics)
{
    return card.rect.right() - dpiScaled(24) - ((card.flags & CardStyle::ShowChevron) ? dpiScaled(25) : 0.0) -
           metrics.rowWidth;
}

// Height of each of a tile's two text blocks: one title line or two subtitle lines, whichever is
// taller. With a title line of 20 and subtitle lines of 16 it is 32. cardSizeHint and paintCard
// must use the same value, or the blocks would not fit the height asked for.
double tileLineHeight(const CardStyle &card)
{
    return std::max(QFontMetricsF(card.titleFont).height(), 2 * QFontMetricsF(card.subtitleFont).height());
}

// The painter's clip is the view's business: a clipped step leaves it as it
// found it. Without a clip of its own, switching clipping off is enough and
// much cheaper than saving the whole painter state.
class ClipScope
{
public:
    // m_saved records whether a clip was there before this one, so it has to be read before
    // setClipRect below turns clipping on.
    ClipScope(QPainter *painter, const QRectF &clip) : m_painter(painter), m_saved(painter->hasClipping())
    {
        if (m_saved)
            m_painter->save();
        // An existing clip is only narrowed, never widened, so nothing is painted outside the area
        // the view allows.
        m_painter->setClipRect(clip, m_saved ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    ~ClipScope()
    {
        if (m_saved)
            m_painter->restore();
        else
            m_painter->setClipping(false);
    }
    // A copy would call restore() a second time and unbalance the painter's state stack.
    ClipScope(const ClipScope &) = delete;
    ClipScope &operator=(const ClipScope &) = delete;

private:
    QPainter *m_painter;
    bool m_saved;
};

// QPixmapCache belongs to the main thread, and the static hashes below have no lock. Each cached
// path asks here first and draws or measures directly when the answer is no, which includes the
// time without an application object.
bool paintsOnGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Cache keys are built on every paint: raw field bits instead of formatted
// numbers.
template <class T> void appendRaw(QString &key, const T &value)
{
    static_assert(sizeof(T) % sizeof(QChar) == 0, "whole characters");
    // Copied with memcpy because reading a double through a ushort pointer would break the
    // aliasing rules. A double adds four characters and a qint32 two. The result may hold zeros or
    // lone surrogates, so a key is for comparing only. Pass plain numbers: padding bytes in a
    // struct would make equal values give different keys.
    ushort units[sizeof(T) / sizeof(ushort)];
    std::memcpy(units, &value, sizeof(T));
    for (ushort unit : units)
        key.append(QChar(unit));
}

void appendFont(QString &key, const QFont &font)
{
    // The hash covers font attributes that are not listed one by one; the fields after it keep two
    // fonts with the same 32-bit hash apart in the usual cases.
    appendRaw(key, quint32(qHash(font)));
    appendRaw(key, font.pointSizeF());
    appendRaw(key, qint32(font.pixelSize()));
    appendRaw(key, qint32(font.weight()) | (font.italic() ? 0x10000 : 0));
    key.append(font.family());
    // The family is the one part of variable length, so it needs an end mark: without it, family
    // and following text could run together and two different pairs could give the same key.
    key.append(QChar(0));
}

// A card's panels are the same few antialiased shapes row after row; a
// raster of each, kept per size, sub-pixel offset and colours, is blitted
// instead of filling and stroking the curves again. Painters that would
// blend the result differently (opacity, other composition modes,
// rotations) get the shape drawn directly.
void drawCardPanel(QPainter *painter, const QRectF &rect, const QColor &penColour, const QColor &fillColour,
                   double radius)
{
    const QPen pen(penColour);
    const QBrush brush(fillColour);
    QPaintDevice *device = painter->device();
    if (!device || !paintsOnGuiThread() || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter->transform().type() > QTransform::TxTranslate || rect.width() <= 0 || rect.height() <= 0 ||
        rect.width() > 4096 || rect.height() > 4096) {
        drawRoundedRect(painter, rect, pen, brush, radius);
        return;
    }
    const double ratio = device->devicePixelRatioF();
    const QPointF offset(painter->transform().dx(), painter->transform().dy());
    const QPointF deviceTopLeft = (rect.topLeft() + offset) * ratio;
    // One device pixel of margin for the antialiased edge.
    const QPoint origin(int(std::floor(deviceTopLeft.x())) - 1, int(std::floor(deviceTopLeft.y())) - 1);
    // The shape keeps its sub-pixel position inside the raster. At ratio 1, a rectangle 100 wide
    // starting at 10.5 has its origin at 9 and a fraction of 1.5, and the raster is ceil(101.5) +
    // 1 = 103 pixels wide: the shape covers 1.5 to 101.5, with an empty pixel left on both sides.
    const QPointF fraction = deviceTopLeft - QPointF(origin);
    const QSize size(int(std::ceil(rect.width() * ratio + fraction.x())) + 1,
                     int(std::ceil(rect.height() * ratio + fraction.y())) + 1);
    QString key;
    key.reserve(40);
    key.append(QLatin1String("tnrl-card-panel:"));
    appendRaw(key, rect.width());
    appendRaw(key, rect.height());
    // Offsets are told apart to 1/64 of a device pixel, so rows whose positions differ by mere
    // rounding noise can share one raster.
    appendRaw(key, qint32(std::round(fraction.x() * 64) + 64 * std::round(fraction.y() * 64)));
    appendRaw(key, ratio);
    appendRaw(key, quint64(penColour.rgba64()));
    appendRaw(key, quint64(fillColour.rgba64()));
    appendRaw(key, radius);
    QPixmap raster;
    if (!QPixmapCache::find(key, &raster)) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter imagePainter(&image);
            imagePainter.translate(fraction);
            imagePainter.scale(ratio, ratio);
            drawRoundedRect(&imagePainter, QRectF(QPointF(), rect.size()), pen, brush, radius);
        }
        // Set only after painting. The painter above scales by the ratio itself, and an image that
        // already carried the ratio would be scaled twice.
        image.setDevicePixelRatio(ratio);
        raster = QPixmap::fromImage(image);
        QPixmapCache::insert(key, raster);
    }
    // Turns the whole device pixel back into the painter's own coordinates, the reverse of the
    // deviceTopLeft calculation. Landing on whole device pixels keeps the raster from being
    // resampled.
    painter->drawPixmap(QPointF(origin) / ratio - offset, raster);
}

// Eliding measures the whole text; a list repaints the same few titles at
// the same widths over and over.
QString elidedCardText(const QString &text, const QFont &font, Qt::TextElideMode mode, double width)
{
    static QHash<QString, QString> cache;
    if (!paintsOnGuiThread())
        return QFontMetricsF(font).elidedText(text, mode, width);
    QString key;
    key.reserve(text.size() + 48);
    // All that changes the elided result goes into the key. The numbers have fixed lengths and the
    // font part ends with a zero, so the text can follow last without a separator.
    appendRaw(key, width);
    appendRaw(key, qint32(mode));
    appendFont(key, font);
    key.append(text);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    // Bounded: a list's texts, not every text ever shown.
    if (cache.size() >= 2048)
        cache.clear();
    const QString elided = QFontMetricsF(font).elidedText(text, mode, width);
    cache.insert(key, elided);
    return elided;
}

// Shaping a title costs far more than blitting it: the text as drawText lays
// it out in its rectangle is kept as a raster per text, font, colour, size,
// alignment and sub-pixel offset, with the bounding rectangle it reported.
bool drawCachedText(QPainter *painter, const QString &text, const QRectF &rect, const QFont &font,
                    const QColor &colour, int alignment, QRectF *boundingRect)
{
    QPaintDevice *device = painter->device();
    if (!device || !paintsOnGuiThread() || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter->transform().type() > QTransform::TxTranslate || rect.width() <= 0 || rect.height() <= 0 ||
        rect.width() > 4096 || rect.height() > 4096 || text.size() > 512)
        return false;
    // From here on the transform is at most a translation, so device positions follow from the
    // offset and the ratio alone.
    const double ratio = device->devicePixelRatioF();
    const QPointF offset(painter->transform().dx(), painter->transform().dy());
    const QPointF deviceTopLeft = (rect.topLeft() + offset) * ratio;
    const QPoint corner(int(std::floor(deviceTopLeft.x())), int(std::floor(deviceTopLeft.y())));
    const QPointF fraction = deviceTopLeft - QPointF(corner);
    // Point sizes resolve against the device's resolution, so the raster is
    // drawn at the same one.
    const int dotsPerMeterX = qRound(device->logicalDpiX() / 0.0254);
    const int dotsPerMeterY = qRound(device->logicalDpiY() / 0.0254);
    QString key;
    key.reserve(text.size() + 80);
    key.append(QLatin1String("tnrl-card-text:"));
    appendRaw(key, qint32(dotsPerMeterX));
    appendRaw(key, qint32(dotsPerMeterY));
    appendRaw(key, rect.width());
    appendRaw(key, rect.height());
    // For example, a fraction of (0.5, 0.25) gives 32 + 64 * 16 = 1056.
    appendRaw(key, qint32(std::round(fraction.x() * 64) + 64 * std::round(fraction.y() * 64)));
    appendRaw(key, ratio);
    appendRaw(key, quint64(colour.rgba64()));
    appendRaw(key, qint32(alignment));
    appendFont(key, font);
    key.append(text);

    struct Placement
    {
        QRectF bounds;
        // Device pixels of room around the rectangle in the raster.
        QPoint margin;
    };
    // Kept beside the pixmap cache because a pixmap cannot carry the bounds and margin.
    // QPixmapCache may drop a raster at any time while its placement stays, so a hit needs both;
    // if either is gone, both are made anew.
    static QHash<QString, Placement> placements;
    QPixmap raster;
    auto placement = placements.constFind(key);
    if (placement == placements.constEnd() || !QPixmapCache::find(key, &raster)) {
        // Room for glyphs and lines that reach past the rectangle, which
        // drawText allows.
        const int lines = 1 + text.count(QChar::LineSeparator) + text.count(QLatin1Char('\n'));
        const double spill = std::max(0.0, lines * QFontMetricsF(font).lineSpacing() - rect.height());
        // The margin is the same above and below since the alignment decides where the spill goes.
        // Two lines of spacing 20 in a rectangle 30 high spill by 10, which gives a vertical
        // margin of 14 pixels at ratio 1.
        const QPoint margin(int(std::ceil(8 * ratio)), int(std::ceil((spill + 4) * ratio)));
        const QSize size(int(std::ceil(rect.width() * ratio + fraction.x())) + 2 * margin.x() + 1,
                         int(std::ceil(rect.height() * ratio + fraction.y())) + 2 * margin.y() + 1);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Must be set before a painter opens on the image, as fonts in point sizes are resolved
        // against it. A device of 96 dpi gives 3780 dots per metre, which the image reports as 96
        // again.
        image.setDotsPerMeterX(dotsPerMeterX);
        image.setDotsPerMeterY(dotsPerMeterY);
        QRectF bounds;
        {
            QPainter imagePainter(&image);
            imagePainter.setRenderHints(painter->renderHints());
            // The rectangle's corner lands at the margin plus the sub-pixel fraction. The bounds
            // drawText reports are therefore relative to the rectangle and can be reused wherever
            // the card is.
            imagePainter.translate(fraction + QPointF(margin));
            imagePainter.scale(ratio, ratio);
            imagePainter.setFont(font);
            imagePainter.setPen(QPen(colour));
            imagePainter.drawText(QRectF(QPointF(), rect.size()), alignment, text, &bounds);
        }
        image.setDevicePixelRatio(ratio);
        raster = QPixmap::fromImage(image);
        QPixmapCache::insert(key, raster);
        if (placements.size() >= 4096)
            placements.clear();
        // The iterator is taken from the insert, as the one found earlier may be the end or may
        // have been invalidated by the clear above.
        placement = placements.insert(key, Placement{bounds, margin});
    }
    painter->drawPixmap(QPointF(corner - placement->margin) / ratio - offset, raster);
    // Moves the stored bounds from the raster's origin to the rectangle of this call;
    // paintCardMarker places its dot by them.
    if (boundingRect)
        *boundingRect = placement->bounds.translated(rect.topLeft());
    return true;
}

} // namespace

// At 96 dpi these are 15 and 12 pixels. cardStyleForIndex replaces both when it gets no template.
CardStyle::CardStyle() : titleFont(cardFont(11.25)), subtitleFont(cardFont(9)) {}

// Computed anew from the style on each use, so a style change needs no refresh here. Painting,
// margins and hit tests stay in step because each goes through this constructor.
CardButtonMetrics::CardButtonMetrics(const CardStyle &card)
{
    const QStyle *style = buttonStyle(card);
    iconSize = style->pixelMetric(QStyle::PM_ToolBarIconSize);
    buttonSize = style->sizeFromContents(QStyle::CT_ToolButton, nullptr, QSize(iconSize, iconSize), nullptr);
    spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing);
    // Each button brings its own spacing, the last one included: three buttons 30 wide with a
    // spacing of 4 take 102. paintCardButtons and cardButtonAt step by the same width plus
    // spacing.
    rowWidth = card.buttons.isEmpty() ? 0 : card.buttons.size() * (buttonSize.width() + spacing);
}

// The template supplies what is common to the cards, such as flags, layout, fonts and buttons; the
// fields that belong to the item are then overwritten. Anything set on the template for rect,
// state, palette, check state, icon size or title is therefore lost.
CardStyle cardStyleForIndex(const QStyleOptionViewItem &option, const QModelIndex &index, const CardStyle *cardTemplate,
                            int textRole, int subtitleRole)
{
    CardStyle card;
    if (cardTemplate) {
        card = *cardTemplate;
    } else {
        card.titleFont = QFont();
        card.subtitleFont = QFont();
    }
    card.rect = option.rect;
    card.devicePixelRatio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    // Null when there is no widget or its style is not a LumekStyle. buttonStyle and
    // paintCardMarker each have a fallback for that.
    card.style = option.widget ? qobject_cast<const LumekStyle *>(option.widget->style()) : nullptr;
    card.palette = option.palette;
    card.state = option.state;
    card.checkState = option.checkState;
    card.iconSize = option.decorationSize;
    if (card.flags & CardStyle::ShowIcon) {
        // A pixmap is wrapped into an icon so that paintCardIcon handles a single type. Any other
        // decoration, such as a colour, clears the icon, so that the template's icon does not show
        // up on the item.
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (decoration.userType() == QMetaType::QIcon)
            card.icon = decoration.value<QIcon>();
        else if (decoration.userType() == QMetaType::QPixmap)
            card.icon = QIcon(decoration.value<QPixmap>());
        else if (decoration.canConvert<QIcon>())
            card.icon = decoration.value<QIcon>();
        else
            card.icon = QIcon();
    }
    card.title = index.data(textRole).toString();
    // With equal roles the title is reused, which saves a second query to the model.
    if (card.flags & CardStyle::ShowSubtitle)
        card.subtitle = subtitleRole == textRole ? card.title : index.data(subtitleRole).toString();
    return card;
}

CardStyle cardStyleForIndex(const QStyleOptionViewItem &option, const QModelIndex &index, const CardStyle *cardTemplate,
                            int subtitleRole)
{
    return cardStyleForIndex(option, index, cardTemplate, Qt::DisplayRole, subtitleRole);
}

// The ring left between the card's rectangle and this frame is where paintCard draws the focus
// outline.
QRectF cardFrameRect(const QRectF &rect)
{
    const double inset = cardInset();
    return rect.adjusted(inset, inset, -inset, -inset);
}

// Distance from the card's top to the part that holds icon, buttons and texts: 80 for a Tall card
// 150 high, and zero for the other layouts. paintCard and cardButtonAt both apply it, so buttons
// are hit where they are painted.
double cardContentOffset(const CardStyle &card)
{
    return card.layout == CardStyle::Tall ? card.rect.height() - 70 : 0.0;
}

// Where the texts begin. At scale 1 an icon 32 wide sits at 20, ends at 52, and the text starts at
// 29 + 32 + 4 = 65; without an icon it starts at 24. An unset icon size has a width of -1, hence
// the lower bound of zero.
double cardLeftMargin(const CardStyle &card)
{
    const double iconPart =
        (card.flags & CardStyle::ShowIcon) ? dpiScaled(29) + std::max(0, card.iconSize.width()) : dpiScaled(20);
    return iconPart + dpiScaled(4);
}

// Room the texts must leave at the right. At scale 1, a chevron and a button row of 102 give 24 +
// 25 + 9 + 102 = 160. The 12 for the marker is the reach of its dot past the title: 8 to the
// centre plus a radius of 4.
double cardRightMargin(const CardStyle &card)
{
    double margin = dpiScaled(20) + dpiScaled(4);
    if (card.flags & CardStyle::ShowChevron)
        margin += dpiScaled(25);
    if (card.flags & CardStyle::ShowMarker)
        margin += dpiScaled(12);
    if (!card.buttons.isEmpty())
        margin += dpiScaled(9) + CardButtonMetrics(card).rowWidth;
    return margin;
}

double cardCornerRadius() { return dpiScaled(6); }
double cardInset() { return dpiScaled(4); }
double cardPadding() { return dpiScaled(20); }

void drawRoundedRect(QPainter *painter, const QRectF &rect, const QPen &pen, const QBrush &brush, double radius)
{
    // A pen draws half its width on either side of the path. Pulling the path in by that half
    // keeps the stroke inside rect, which the raster size in drawCardPanel counts on.
    const double half = pen.style() == Qt::NoPen ? 0.0 : pen.widthF() / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    const bool oldAntialiasing = painter->testRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(brush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawRoundedRect(inner, radius, radius, Qt::AbsoluteSize);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    painter->setRenderHint(QPainter::Antialiasing, oldAntialiasing);
}

namespace {

// A title of several lines (a device's model and its state) is drawn line by
// line; measured as one, its second line would be cut at the width of both.
QString elidedCardLines(const QString &text, const QFont &font, Qt::TextElideMode mode, double width)
{
    auto breaksLine = [](QChar c) { return c == QChar::LineSeparator || c == QLatin1Char('\n'); };
    if (std::none_of(text.cbegin(), text.cend(), breaksLine))
        return elidedCardText(text, font, mode, width);
    QString lines;
    int start = 0;
    // Runs one step past the end so that the last line, which has no break after it, is handled
    // too. For "AB\nCD" the steps at 2 and 5 elide "AB" and "CD"; the break itself is copied
    // unchanged.
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !breaksLine(text.at(i)))
            continue;
        lines += elidedCardText(text.mid(start, i - start), font, mode, width);
        if (i < text.size())
            lines += text.at(i);
        start = i + 1;
    }
    return lines;
}

} // namespace

void drawElidedText(QPainter *painter, const QString &text, const QRectF &rect, const QFont &font, const QColor &colour,
                    int alignment, Qt::TextElideMode mode, QRectF *boundingRect)
{
    // The extra unit lets a title fit the card that cardSizeHint asked for, which cuts the
    // fraction off the text's width. A title 100.6 wide gets a rectangle of 100 and is elided at
    // 101, so it stays whole. Whole widths also let slightly different rectangles share a cache
    // entry.
    const QString elided = elidedCardLines(text, font, mode, double(int(rect.width() + 1)));
    // Font and pen are set for the direct drawText fallback and stay on the painter afterwards,
    // even when the cached raster is used.
    painter->setFont(font);
    painter->setPen(QPen(colour));
    if (!drawCachedText(painter, elided, rect, font, colour, alignment, boundingRect))
        painter->drawText(rect, alignment, elided, boundingRect);
}

void paintCardIcon(QPainter *painter, const CardStyle &card)
{
    if (card.icon.isNull())
        return;
    // Disabled wins over selected, so a selected card that is disabled still shows the greyed
    // icon.
    QIcon::Mode mode = QIcon::Normal;
    if (!card.state.testFlag(QStyle::State_Enabled))
        mode = QIcon::Disabled;
    else if (card.state.testFlag(QStyle::State_Selected))
        mode = QIcon::Selected;
    const QIcon::State iconState = card.state.testFlag(QStyle::State_On) ? QIcon::On : QIcon::Off;
    const QPixmap pixmap = card.icon.pixmap(card.iconSize, mode, iconState);
    if (pixmap.isNull())
        return;
    const double ratio = pixmap.devicePixelRatio() > 0 ? pixmap.devicePixelRatio() : 1.0;
    // An icon may deliver a pixmap smaller than asked for, so it is centred by its real size in
    // logical units: 48 pixels at ratio 1.5 count as 32.
    const QSizeF logical(std::round(pixmap.width() / ratio), std::round(pixmap.height() / ratio));
    const double x = card.layout == CardStyle::Tile ? card.rect.x() + (card.rect.width() - logical.width()) / 2
                                                     : card.rect.x() + dpiScaled(20);
    const double y = card.rect.y() + (card.rect.height() - logical.height()) / 2;
    painter->drawPixmap(QRectF(QPointF(x, y), logical), pixmap, QRectF(pixmap.rect()));
}

// Expects the rectangle of the content part: for a Tall card paintCard has already moved the top
// down.
void paintCardButtons(QPainter *painter, const CardStyle &card)
{
    if (card.buttons.isEmpty())
        return;
    const CardButtonMetrics metrics(card);
    const QStyle *style = buttonStyle(card);
    const double start = buttonRowStart(card, metrics);
    const double step = metrics.buttonSize.width() + metrics.spacing;
    const double y = card.rect.y() + (card.rect.height() - metrics.buttonSize.height()) / 2;
    for (int i = 0; i < card.buttons.size(); ++i) {
        const CardStyle::Button &button = card.buttons.at(i);
        QStyleOptionToolButton option;
        // Half the spacing goes before the button and half after it, which centres the button in
        // its step.
        option.rect = QRectF(QPointF(start + i * step + metrics.spacing / 2, y), QSizeF(metrics.buttonSize)).toRect();
        option.palette = card.palette;
        option.state = button.state;
        // A disabled button must not light up under the pointer, whatever state the delegate
        // passed in.
        if (!option.state.testFlag(QStyle::State_Enabled))
            option.state &= ~QStyle::State_MouseOver;
        option.iconSize = QSize(metrics.iconSize, metrics.iconSize);
        option.icon = button.icon;
        option.subControls = QStyle::SC_ToolButton;
        option.toolButtonStyle = Qt::ToolButtonIconOnly;
        style->drawComplexControl(QStyle::CC_ToolButton, &option, painter, nullptr);
    }
}

void paintCardMarker(QPainter *painter, const CardStyle &card, const QRectF &titleBounds, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const double radius = dpiScaled(4);
    // The bottom of the bounds less leading and descent is the baseline of the last line; half the
    // x-height above it is the middle of the small letters. With a bottom of 60, no leading, a
    // descent of 4 and an x-height of 8, the centre lies at 52.
    const QPointF centre(titleBounds.right() + dpiScaled(8),
                         titleBounds.bottom() - metrics.leading() - metrics.descent() - metrics.xHeight() / 2);
    const LumekStyle::Palette &palette = card.style ? card.style->palette() : LumekStyle::installedPalette();
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    const bool oldAntialiasing = painter->testRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette.colour(LumekStyle::Negative));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->drawEllipse(centre, radius, radius);
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    painter->setRenderHint(QPainter::Antialiasing, oldAntialiasing);
}

void paintCardTexts(QPainter *painter, const CardStyle &card, const QColor &titleColour, const QColor &subtitleColour)
{
    // A compact row has no height for a second line, so it shows a subtitle only beside the title.
    const bool showSubtitle = (card.flags & CardStyle::ShowSubtitle) &&
                              (card.layout != CardStyle::CompactRow || card.subtitlePlacement == CardStyle::Beside);
    const bool beside = showSubtitle && card.subtitlePlacement == CardStyle::Beside;
    const bool below = showSubtitle && !beside;
    const double left = cardLeftMargin(card);
    const double right = cardRightMargin(card);
    double available = card.rect.width() - left - right;
    if (card.subtitlePlacement == CardStyle::Beside)
        available = (available - dpiScaled(9)) / 3;
    // At scale 1, a card 500 wide with margins of 24 has 452 available, and (452 - 9) / 3 cut to
    // 147 makes the reserve 24 + 9 + 147 = 180. The title then runs from 24 to 320 and the
    // subtitle from 320 to 476.
    const double rightReserve = right + (beside ? dpiScaled(9) + std::trunc(available) : 0.0);
    const double halfHeight = card.rect.height() / 2;

    const QRectF titleRect = card.rect.adjusted(left, 0, -rightReserve, below ? -halfHeight : 0.0);
    // With a subtitle below, the title sits at the bottom of the upper half and the subtitle at
    // the top of the lower one, so the two meet at the card's middle.
    const int titleAlignment = Qt::AlignLeft | (below ? Qt::AlignBottom : Qt::AlignVCenter);
    const bool marker = card.flags & CardStyle::ShowMarker;
    QRectF bounds;
    drawElidedText(painter, card.title, titleRect, card.titleFont, titleColour, titleAlignment, card.elideMode,
                   marker ? &bounds : nullptr);
    if (marker)
        paintCardMarker(painter, card, bounds, card.titleFont);
    if (!showSubtitle)
        return;
    if (beside)
        drawElidedText(painter, card.subtitle, card.rect.adjusted(card.rect.width() - rightReserve, 0, -right, 0),
                       card.subtitleFont, subtitleColour, Qt::AlignRight | Qt::AlignVCenter, card.elideMode);
    else
        drawElidedText(painter, card.subtitle, card.rect.adjusted(left, halfHeight, -right, 0), card.subtitleFont,
                       subtitleColour, Qt::AlignLeft | Qt::AlignTop, card.elideMode);
}

void paintCard(QPainter *painter, const CardStyle &card)
{
    // Every path out of here gives the painter back its opacity.
    struct OpacityScope
    {
        QPainter *painter;
        double opacity;
        ~OpacityScope() { painter->setOpacity(opacity); }
    } opacityScope{painter, painter->opacity()};
    // Replaces the painter's opacity instead of multiplying it. Any value but 1 also sends panels
    // and texts past the raster caches.
    painter->setOpacity(card.opacity);

    const QRectF frame = cardFrameRect(card.rect);
    const double radius = cardCornerRadius();
    const QPalette::ColorGroup group = colourGroup(card);
    const bool selected = isSelected(card);
    const bool hovered = isHovered(card);

    // The order of precedence differs between the two colours: an explicit frame colour holds even
    // on a selected card, while the selection's fill overrides an explicit fill colour.
    const QColor frameColour = card.frameColour.isValid()
                                   ? card.frameColour
                                   : card.palette.color(group, selected ? QPalette::Highlight : QPalette::AlternateBase);
    QColor fillColour;
    if (selected)
        fillColour = card.palette.color(group, QPalette::Highlight);
    else if (card.fillColour.isValid())
        fillColour = card.fillColour;
    else
        fillColour = card.palette.color(group, hovered ? QPalette::AlternateBase : QPalette::Base);
    drawCardPanel(painter, frame, frameColour, fillColour, radius);

    // The whole panel is drawn again in the accent colour but clipped to a strip at the left, so
    // the stripe follows the rounded corners. It has to come after the panel, which would cover
    // it.
    if ((card.flags & CardStyle::ShowAccent) && card.accentColour.isValid()) {
        ClipScope clip(painter, QRectF(frame.left(), frame.top(), dpiScaled(10), frame.height()));
        drawCardPanel(painter, frame, card.accentColour, card.accentColour, radius);
    }
    if ((card.flags & CardStyle::ShowPattern) && card.patternBrush.style() != Qt::NoBrush) {
        ClipScope clip(painter, QRectF(frame.right() - dpiScaled(10), frame.top(), dpiScaled(10), frame.height()));
        const QPointF origin = painter->brushOrigin();
        // Ties the pattern to the card, so it moves along when the list scrolls. The old origin is
        // put back by hand because ClipScope restores the whole state only if a clip was already
        // set.
        painter->setBrushOrigin(card.rect.topLeft());
        drawRoundedRect(painter, frame, QPen(Qt::NoPen), card.patternBrush, radius);
        painter->setBrushOrigin(origin);
    }
    if (card.state.testFlag(QStyle::State_HasFocus) || card.focusColour.isValid()) {
        const QColor focus = card.focusColour.isValid() ? card.focusColour : card.palette.color(group, QPalette::Button);
        // Drawn around the full rectangle, outside the frame. Its radius of 10 is the frame's 6
        // plus the inset of 4, which keeps the two curves parallel.
        drawRoundedRect(painter, card.rect, QPen(QBrush(focus), dpiScaled(1)), Qt::NoBrush, dpiScaled(10));
    }

    const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    const QColor titleColour = card.titleColour.isValid() ? card.titleColour : card.palette.color(group, textRole);
    const QColor subtitleColour =
        card.subtitleColour.isValid() ? card.subtitleColour : card.palette.color(group, textRole);

    // A tile is complete within this branch and returns from it: icon in the middle, title at the
    // top, subtitle at the bottom. Buttons and chevron are not painted in this layout.
    if (card.layout == CardStyle::Tile) {
        if (card.flags & CardStyle::ShowIcon)
            paintCardIcon(painter, card);
        const double lineHeight = tileLineHeight(card);
        const double margin = dpiScaled(24);
        const QRectF titleRect(card.rect.x() + margin, card.rect.y() + dpiScaled(10), card.rect.width() - 2 * margin,
                               lineHeight);
        const bool marker = card.flags & CardStyle::ShowMarker;
        QRectF bounds;
        // A title of two lines (a device and its state) is taller than the
        // line; drawText would clip it to the rectangle.
        drawElidedText(painter, card.title, titleRect, card.titleFont, titleColour, Qt::AlignCenter | Qt::TextDontClip,
                       card.elideMode, marker ? &bounds : nullptr);
        if (marker)
            paintCardMarker(painter, card, bounds, card.titleFont);
        if (card.flags & CardStyle::ShowSubtitle) {
            const QRectF subtitleRect(titleRect.x(), card.rect.bottom() - dpiScaled(10) - lineHeight,
                                      titleRect.width(), lineHeight);
            painter->setFont(card.subtitleFont);
            painter->setPen(QPen(subtitleColour));
            Tarnix::drawElidedText(*painter, subtitleRect, card.subtitle, Qt::AlignCenter, 2);
        }
        return;
    }

    // The panel above needed the full rectangle; the rest is painted from a copy whose top may be
    // lowered, which leaves the caller's card untouched.
    CardStyle content = card;
    if (card.layout == CardStyle::Tall)
        content.rect.setTop(card.rect.top() + cardContentOffset(card));
    if (content.flags & CardStyle::ShowIcon)
        paintCardIcon(painter, content);
    paintCardButtons(painter, content);
    // While an item is edited its texts are left out, so they do not show around or under the
    // editor. Icon, buttons and chevron stay.
    if (!content.state.testFlag(QStyle::State_Editing))
        paintCardTexts(painter, content, titleColour, subtitleColour);
    if (content.flags & CardStyle::ShowChevron) {
        const QRectF &r = content.rect;
        LumekStyle::drawChevron(painter, Qt::RightArrow, QRectF(r.right() - dpiScaled(4) - 32, r.y() + (r.height() - 16) / 2, 8, 16),
                                QPen(QBrush(titleColour), dpiScaled(2)));
    }
}

// The subtitle's width is not counted in any layout: one that is too long is elided when painted.
// The height of the three row layouts is fixed and does not grow with the fonts.
QSize cardSizeHint(const CardStyle &card)
{
    const QFontMetricsF titleMetrics(card.titleFont);
    if (card.layout == CardStyle::Tile) {
        const double lineHeight = tileLineHeight(card);
        const double width =
            std::max(double(card.iconSize.width()), titleMetrics.horizontalAdvance(card.title)) + 2 * dpiScaled(24);
        // At scale 1, an icon of 48 by 48, a title 80 wide and a line height of 32 give a width of
        // 80 + 48 = 128 and a height of 48 + 64 + 18 + 20 = 150.
        const double height =
            std::max(0, card.iconSize.height()) + 2 * lineHeight + 2 * dpiScaled(9) + 2 * dpiScaled(10);
        return QSize(int(width), int(height));
    }
    const int width = int(cardLeftMargin(card) + cardRightMargin(card) +
                          std::trunc(titleMetrics.horizontalAdvance(card.title)));
    const double height = card.layout == CardStyle::CompactRow ? dpiScaled(44)
                          : card.layout == CardStyle::Tall     ? dpiScaled(150)
                                                               : dpiScaled(70);
    return QSize(width, int(height));
}

std::pair<qint32, QRectF> cardButtonAt(const CardStyle &card, const QPointF &point)
{
    // The id -1 stands for no button, and dispatchCardButtonEvent treats any negative id that way,
    // so the ids of real buttons must be zero or more.
    const std::pair<qint32, QRectF> none(-1, QRectF());
    if (card.buttons.isEmpty())
        return none;
    const CardButtonMetrics metrics(card);
    // A tall card paints its buttons in its bottom part: hit them there.
    QRectF rect = card.rect;
    if (card.layout == CardStyle::Tall)
        rect.setTop(rect.top() + cardContentOffset(card));
    const double top = rect.y() + (rect.height() - metrics.buttonSize.height()) / 2;
    if (point.y() < top || point.y() >= top + metrics.buttonSize.height())
        return none;
    const double start = buttonRowStart(card, metrics);
    // Needed before the division: the conversion to int cuts towards zero, so a point just left of
    // the row would otherwise count as the first button.
    if (point.x() < start)
        return none;
    const double step = metrics.buttonSize.width() + metrics.spacing;
    if (step <= 0)
        return none;
    // The spacing after a button belongs to that button, so the row has no dead gaps. With a start
    // of 100, a width of 30 and a spacing of 4, x = 133 gives index 0 and x = 135 gives index 1.
    // Points right of the row give an index past the end and are turned away below.
    const int index = int((point.x() - start) / step);
    if (index >= card.buttons.size())
        return none;
    return {card.buttons.at(index).id,
            QRectF(start + index * step, top, metrics.buttonSize.width(), metrics.buttonSize.height())};
}
