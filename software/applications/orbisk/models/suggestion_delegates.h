#pragma once

#include "orbisk/models/card_painting.h"

#include <QFont>
#include <QStyledItemDelegate>

// The cards of the home page's suggestion strip.
class SuggestionItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int BodyRole = 258;
    static constexpr int StateRole = 259;
    static constexpr int ActionRole = 263;

    explicit SuggestionItemDelegate(QObject *parent = nullptr);

    void retranslate();
    const QString &actionText() const { return m_actionText; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont m_titleFont;
    QFont m_bodyFont;
    QString m_actionText;
};

// The tag lists: tag rows are cards, tag-set rows headers with a line.
class TaggingItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int TagSetRow = 46;
    static constexpr int TagRow = 47;

    explicit TaggingItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // 0 puts the header's title right with a vertical line, 1 on top with a
    // horizontal line.
    int orientation = 0;

protected:
    virtual int rowKind(const QModelIndex &index) const = 0;
    virtual void initCardStyle(CardStyle &card, const QModelIndex &index) const = 0;
    void paintTagSetHeader(QPainter *painter, const CardStyle &card) const;

    CardStyle m_template;

private:
    CardStyle cardFor(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

// Text wrapped into the rectangle's width, at most maxLines lines (0 for no
// limit); a cut last line ends in an ellipsis.
void drawWrappedText(QPainter *painter, const QString &text, const QRectF &rect, const QFont &font, int alignment,
                     int maxLines);
