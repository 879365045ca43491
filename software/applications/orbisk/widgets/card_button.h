#pragma once

// Ordinary widgets drawn as cards, so wizard choices look like the rows of
// the application's lists.

#include "orbisk/models/card_painting.h"
#include "tarnix_widgets/tarnix_tool_button.h"

#include <QLabel>
#include <QPainter>

// Gives T a card's look: the configured record is copied on every paint and
// size query, so what the widget is now (hover, focus, text) never sticks in
// the configuration.
template <class T>
class CardStyledWidget : public T
{
public:
    using T::T;

    // Texts, flags, colours and icons set by users; call update() after.
    CardStyle cardStyle;

    // The description line, shown only while it has a text.
    void setDescription(const QString &text)
    {
        cardStyle.subtitle = text;
        if (text.isEmpty())
            cardStyle.flags &= ~quint32(CardStyle::ShowSubtitle);
        else
            cardStyle.flags |= CardStyle::ShowSubtitle;
        this->updateGeometry();
        this->update();
    }

    QSize sizeHint() const override { return cardSizeHint(currentCardStyle()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    virtual void initCardStyle(CardStyle &card) const = 0;

    CardStyle currentCardStyle() const
    {
        CardStyle card = cardStyle;
        initCardStyle(card);
        return card;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintCard(&painter, currentCardStyle());
    }
};

class CardButton : public CardStyledWidget<TarnixToolButton>
{
    Q_OBJECT
public:
    explicit CardButton(QWidget *parent = nullptr);

protected:
    void initCardStyle(CardStyle &card) const override;
};

class CardLabel : public CardStyledWidget<QLabel>
{
    Q_OBJECT
public:
    explicit CardLabel(QWidget *parent = nullptr);

protected:
    void initCardStyle(CardStyle &card) const override;
};
