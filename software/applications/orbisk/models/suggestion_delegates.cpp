/*
 * Paints and measures two families of list items. Suggestion cards are laid out by hand: a title
 * of up to two lines beside an icon, a body below and an optional action line at the bottom, with
 * drawWrappedText() setting title and body. Tagging rows collect their look in a CardStyle
 * instead: paint() and sizeHint() both obtain it from cardFor(), so subclasses change both through
 * initCardStyle(), and rowKind() separates tag set headers from ordinary cards.
 */
#include "orbisk/models/suggestion_delegates.h"

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

// Lets QTextLayout find the line breaks, then draws each line itself so that the block can be
// aligned and its last line elided. A maxLines of 0 or less sets no limit. The height of the
// rectangle only positions the block; it does not limit the number of lines.
void drawWrappedText(QPainter *painter, const QString &text, const QRectF &rect, const QFont &font, int alignment,
                     int maxLines)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    struct Line
    {
        int start;
        int length;
    };
    std::vector<Line> lines;
    bool cut = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line breaks, so it must be set before the line's start and
        // length are read.
        line.setLineWidth(rect.width());
        // The line past the limit is created only to learn that text is left over: with a limit of
        // 2, a valid third line sets cut and is not stored.
        if (maxLines > 0 && int(lines.size()) == maxLines) {
            cut = true;
            break;
        }
        lines.push_back({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const double lineHeight = metrics.lineSpacing();
    const double height = lineHeight * double(lines.size());
    // Two lines of 15 in a height of 40 make a block of 30: centred it starts 5 below the top,
    // bottom-aligned 10 below, otherwise at the top.
    double y = rect.top();
    if (alignment & Qt::AlignVCenter)
        y += (rect.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        y += rect.height() - height;
    painter->save();
    painter->setFont(font);
    for (size_t i = 0; i < lines.size(); ++i) {
        QString shown = text.mid(lines[i].start, lines[i].length);
        // Elides everything from the start of the last line, not just that line's own part, which
        // already fits and would show no ellipsis.
        if (cut && i + 1 == lines.size())
            shown = metrics.elidedText(text.mid(lines[i].start), Qt::ElideRight, rect.width());
        const QRectF lineRect(rect.left(), y + lineHeight * double(i), rect.width(), lineHeight);
        // The vertical alignment is already in y, so only the horizontal part is passed on.
        // Trimming drops the space left at a line break, which would shift centred or
        // right-aligned text.
        painter->drawText(lineRect, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, shown.trimmed());
    }
    painter->restore();
}

SuggestionItemDelegate::SuggestionItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_titleFont(QApplication::font()), m_bodyFont(QApplication::font())
{
    m_titleFont.setPointSizeF(11.25);
    m_bodyFont.setPointSizeF(9);
}

void SuggestionItemDelegate::retranslate() { m_actionText = tr("Show me how..."); }

QSize SuggestionItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // With a decoration height of 24 this is 2 * 24 + 29 = 77 before scaling.
    return QSize(int(dpiScaled(200)), int(dpiScaled(2 * option.decorationSize.height() + 29)));
}

void SuggestionItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // An item without action data gets neither the hover fill nor the action line.
    const bool hasAction = !index.data(ActionRole).isNull();
    const bool hover = hasAction && (option.state & QStyle::State_MouseOver);
    const QRectF r(option.rect);
    const QPalette &palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    drawRoundedRect(painter, cardFrameRect(r), QPen(palette.color(QPalette::AlternateBase)),
                    palette.brush(hover ? QPalette::AlternateBase : QPalette::Base), cardCornerRadius());
    // The focus frame follows the whole item rectangle and has no brush, so the card painted
    // before it stays visible.
    if (option.state & QStyle::State_HasFocus)
        drawRoundedRect(painter, r, QPen(palette.brush(QPalette::Button), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
                        Qt::NoBrush, 10);

    const double lineHeight = QFontMetricsF(m_titleFont).lineSpacing();
    const double margin = dpiScaled(24);
    const double top = dpiScaled(10);
    const double gap = dpiScaled(9);
    const QSize decoration = option.decorationSize;
    painter->setPen(palette.color(QPalette::Text));
    // Two title lines are reserved even for a short title, so icon and body start at the same
    // height on every card. At a width of 300 with margin 24, gap 9 and an icon 32 wide, 300 - 48
    // - 9 - 32 = 211 is left for the text.
    const QRectF title(r.left() + margin, r.top() + top, r.width() - 2 * margin - gap - decoration.width(),
                       2 * lineHeight);
    drawWrappedText(painter, index.data(Qt::DisplayRole).toString(), title, m_titleFont,
                    Qt::AlignLeft | Qt::AlignVCenter, 2);

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const int state = index.data(StateRole).toInt();
        const QPixmap pixmap = icon.pixmap(decoration, QIcon::Normal, state == 1 ? QIcon::On : QIcon::Off);
        // The pixmap counts device pixels; dividing by its ratio gives the size to draw at, so 64
        // pixels at ratio 2 take up 32.
        const QSize size(int(std::lround(pixmap.width() / pixmap.devicePixelRatio())),
                         int(std::lround(pixmap.height() / pixmap.devicePixelRatio())));
        const QPointF at(r.right() - margin - size.width(), r.top() + top + (2 * lineHeight - size.height()) / 2);
        // Open and done share the check mark: an open card's is faint, so
        // that only a done card reads as ticked off.
        const qreal opacity = painter->opacity();
        if (state == 0)
            painter->setOpacity(opacity * 0.3);
        painter->drawPixmap(QRectF(at, QSizeF(size)), pixmap, QRectF(pixmap.rect()));
        // Put back before the body and action are drawn, which would otherwise be faint on an open
        // card too.
        painter->setOpacity(opacity);
    }

    // The body gets what remains between the title block and the action line. The action's height
    // is taken off even when there is none, so the body area does not depend on it.
    const QRectF body(r.left() + margin, r.top() + top + 2 * lineHeight + gap, r.width() - 2 * margin,
                      r.height() - 2 * lineHeight - decoration.height() - 2 * (gap + top));
    drawWrappedText(painter, index.data(BodyRole).toString(), body, m_bodyFont, Qt::AlignLeft | Qt::AlignTop, 0);
    if (hasAction) {
        painter->setFont(m_bodyFont);
        painter->drawText(QRectF(r.left() + margin, r.bottom() - top - decoration.height(), r.width() - 2 * margin,
                                 decoration.height()),
                          0, m_actionText);
    }
    painter->restore();
}

TaggingItemDelegate::TaggingItemDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    // The starting layout for every row; initCardStyle() can replace it for a single card.
    m_template.layout = CardStyle::CompactRow;
}

CardStyle TaggingItemDelegate::cardFor(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    CardStyle card = cardStyleForIndex(option, index, &m_template, Qt::DisplayRole, Qt::DisplayRole);
    // Runs after the general style is filled in, so that a subclass's choices win.
    initCardStyle(card, index);
    return card;
}

void TaggingItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CardStyle card = cardFor(option, index);
    if (rowKind(index) == TagSetRow)
        paintTagSetHeader(painter, card);
    else
        paintCard(painter, card);
}

// Draws the title with a rule beside it: orientation 0 puts a vertical rule at the right edge,
// orientation 1 a horizontal one below the text. With another value nothing is drawn.
void TaggingItemDelegate::paintTagSetHeader(QPainter *painter, const CardStyle &card) const
{
    const double inset = cardInset();
    const int w = int(dpiScaled(2));
    // A partly checked set counts as checked here and takes the fill colour for its rule.
    const QColor colour =
        card.checkState != Qt::Unchecked ? card.fillColour : card.palette.color(QPalette::AlternateBase);
    const QPen pen(QBrush(colour), w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QRectF &r = card.rect;
    const QColor text = card.palette.color(QPalette::Text);
    painter->save();
    if (orientation == 0) {
        const QRectF textRect = r.adjusted(inset, inset + w, -(w + inset + w + dpiScaled(9)), -(inset + w));
        drawElidedText(painter, card.title, textRect, card.titleFont, text, Qt::AlignRight | Qt::AlignVCenter,
                       card.elideMode);
        // The pen is centred on the line, so half its width is added to the inset: at w = 2 the
        // stroke's outer edge falls exactly on the inset.
        const double x = r.right() - (w / 2 + inset);
        painter->setPen(pen);
        painter->drawLine(QPointF(x, r.top() + inset), QPointF(x, r.bottom() - inset));
    } else if (orientation == 1) {
        const QRectF textRect = r.adjusted(inset, inset + w, -inset, -(inset + w + w));
        drawElidedText(painter, card.title, textRect, card.titleFont, text, Qt::AlignLeft | Qt::AlignTop,
                       card.elideMode);
        const double y = r.bottom() - (w / 2 + inset);
        painter->setPen(pen);
        painter->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    painter->restore();
}

QSize TaggingItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int kind = rowKind(index);
    int width;
    if (kind == TagRow) {
        // Whole pixels up: a width cut down by a fraction leaves the title a
        // hair too narrow, and a short name is elided to nothing but "...".
        const double advance =
            std::ceil(QFontMetricsF(option.font).horizontalAdvance(index.data(Qt::DisplayRole).toString()));
        // The cap applies to the text alone; inset and padding are added on both sides afterwards.
        // At scale 1 a name 300 wide gets 250 plus the borders.
        width = int(std::min(dpiScaled(250), advance) + 2 * (cardInset() + cardPadding()));
    } else {
        width = int(dpiScaled(kind == TagSetRow ? 200 : 100));
    }
    // The height depends on the layout, which initCardStyle() may have changed, so the full card
    // is built even for measuring.
    const CardStyle card = cardFor(option, index);
    const int w = int(dpiScaled(2));
    int height;
    // Matches the text rectangle of the horizontal header, which takes off inset + w above and
    // inset + 2 * w below: 3 * w and two insets leave exactly one title line.
    if (kind == TagSetRow && orientation == 1)
        height = int(3 * w + 2 * cardInset() + QFontMetricsF(card.titleFont).lineSpacing());
    else if (card.layout == CardStyle::CompactRow)
        height = int(dpiScaled(44));
    else if (card.layout == CardStyle::Tall)
        height = int(dpiScaled(150));
    else
        height = int(dpiScaled(70));
    return QSize(width, height);
}
