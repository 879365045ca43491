#include "orbisk/widgets/card_button.h"

#include "lumek_style/lumek_style.h"

#include <QStyleOptionFrame>
#include <QStyleOptionToolButton>

CardButton::CardButton(QWidget *parent) : CardStyledWidget<TarnixToolButton>(parent)
{
    const int icon = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    setIconSize(QSize(icon, icon));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // Hover changes the fill, so the card must repaint on enter and leave.
    setAttribute(Qt::WA_Hover);
}

void CardButton::initCardStyle(CardStyle &card) const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    card.rect = option.rect;
    card.style = qobject_cast<const LumekStyle *>(style());
    card.palette = option.palette;
    card.state = option.state;
    if (card.flags & CardStyle::ShowIcon)
        card.icon = option.icon;
    card.iconSize = option.iconSize;
    card.title = option.text;
}

CardLabel::CardLabel(QWidget *parent) : CardStyledWidget<QLabel>(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void CardLabel::initCardStyle(CardStyle &card) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    card.rect = option.rect;
    card.style = qobject_cast<const LumekStyle *>(style());
    card.palette = option.palette;
    // A label is no control: it never shows hover.
    card.state = option.state & ~QStyle::State_MouseOver;
    card.fillColour = option.palette.color(QPalette::Window);
    card.title = text();
}
