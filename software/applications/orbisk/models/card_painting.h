#pragma once

// Cards: the common look of list rows, tiles and wizard choices. A card is a
// plain value built from a view row; the functions here paint it, size it and
// hit-test its buttons, and hold no state of their own.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPalette>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStyle>

#include <utility>

class LumekStyle;
class QModelIndex;
class QPainter;
class QPen;
class QStyleOptionViewItem;

struct CardStyle
{
    enum ContentFlag : quint32 {
        ShowIcon = 0x1,
        ShowSubtitle = 0x2,
        ShowChevron = 0x4,
        ShowAccent = 0x8,
        ShowPattern = 0x10,
        ShowMarker = 0x20,
    };
    enum Layout : qint32 { CompactRow = 0, Row = 1, Tall = 2, Tile = 3 };
    enum SubtitlePlacement : qint32 { Beside = 1, Below = 2 };

    struct Button
    {
        qint32 id = 0;
        QIcon icon;
        QStyle::State state = QStyle::State_None;
    };

    CardStyle();

    quint32 flags = 0;
    Layout layout = Row;
    QRectF rect;
    double devicePixelRatio = 1.0;
    const LumekStyle *style = nullptr;
    double opacity = 1.0;
    QPalette palette;
    QColor frameColour;
    QColor fillColour;
    QColor titleColour;
    QColor subtitleColour;
    QColor focusColour;
    QColor accentColour;
    QBrush patternBrush{Qt::NoBrush};
    QStyle::State state = QStyle::State_None;
    Qt::CheckState checkState = Qt::Unchecked;
    QIcon icon;
    QSize iconSize;
    QString title;
    QString subtitle;
    QFont titleFont;
    QFont subtitleFont;
    Qt::TextElideMode elideMode = Qt::ElideRight;
    qint32 subtitlePlacement = Below;
    QList<Button> buttons;
};

// Sizes of a card's tool buttons, from its style (the application style when
// the card has none).
struct CardButtonMetrics
{
    explicit CardButtonMetrics(const CardStyle &card);
    int iconSize = 0;
    QSize buttonSize;
    int spacing = 0;
    int rowWidth = 0;
};

CardStyle cardStyleForIndex(const QStyleOptionViewItem &option, const QModelIndex &index, const CardStyle *cardTemplate,
                            int textRole, int subtitleRole);
CardStyle cardStyleForIndex(const QStyleOptionViewItem &option, const QModelIndex &index, const CardStyle *cardTemplate,
                            int subtitleRole);

void paintCard(QPainter *painter, const CardStyle &card);
QSize cardSizeHint(const CardStyle &card);
// The button under point and its hit cell; (-1, null rect) when none.
std::pair<qint32, QRectF> cardButtonAt(const CardStyle &card, const QPointF &point);

void drawRoundedRect(QPainter *painter, const QRectF &rect, const QPen &pen, const QBrush &brush, double radius);
void drawElidedText(QPainter *painter, const QString &text, const QRectF &rect, const QFont &font, const QColor &colour,
                    int alignment, Qt::TextElideMode mode, QRectF *boundingRect = nullptr);

QRectF cardFrameRect(const QRectF &rect);
double cardContentOffset(const CardStyle &card);
double cardLeftMargin(const CardStyle &card);
double cardRightMargin(const CardStyle &card);
double cardCornerRadius();
double cardInset();
double cardPadding();

// The steps of paintCard, each callable alone.
void paintCardIcon(QPainter *painter, const CardStyle &card);
void paintCardTexts(QPainter *painter, const CardStyle &card, const QColor &titleColour, const QColor &subtitleColour);
void paintCardButtons(QPainter *painter, const CardStyle &card);
void paintCardMarker(QPainter *painter, const CardStyle &card, const QRectF &titleBounds, const QFont &font);
