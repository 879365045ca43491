/*
 * Shows the candidates of an ordered subset as two stacked lists of cards, the chosen ids on top
 * and the remaining ones below, in one vertical scroll area. The subset object holds the state: a
 * card's button or a drop changes only that object, and its signals make the widget throw away the
 * cards and build new ones. A card keeps just its id and asks the subset, each time its style is
 * filled in, whether it is chosen. A card's id is set after construction, before it goes into a
 * layout.
 */
#include "orbisk/widgets/util/helper/object_id_subset_widget.h"

#include "orbisk/models/action_helpers.h"

#include "lx_gui/models/ordered_subset_of_object_ids.h"
#include "lx_objects/integrations/caching_name_lookup.h"

#include "tarnix_widgets/drag_box_layout.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>

ObjectCard::ObjectCard(OrderedSubsetOfObjectIds *subset, NameLookup *names, QWidget *parent)
    : CardStyledWidget<QFrame>(parent), m_subset(subset), m_names(names)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    // With hover tracking Qt repaints the card as the pointer enters and leaves, which the button
    // needs because it exists only in the hovered style.
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    cardStyle.layout = CardStyle::CompactRow;
    loadIcons();
}

void ObjectCard::setId(Archive::ObjectId id)
{
    m_id = id;
    updateGeometry();
    update();
}

void ObjectCard::loadIcons()
{
    m_handle = themeIcon(QStringLiteral("drag_handle"));
    m_add = themeIcon(QStringLiteral("add"));
    m_delete = themeIcon(QStringLiteral("delete"));
}

// Works out the look afresh from the subset and the hover state. The names may be null, which
// leaves the title empty; the subset is used unchecked and must be there.
void ObjectCard::initCardStyle(CardStyle &card) const
{
    QStyleOptionFrame option;
    option.initFrom(this);
    card.rect = option.rect;
    card.palette = option.palette;
    card.state = option.state;
    card.title = m_names ? m_names->name(m_id, 0) : QString();
    const bool chosen = m_subset->contains(m_id);
    if (chosen) {
        card.flags |= CardStyle::ShowIcon;
        card.icon = m_handle;
        const int size = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
        card.iconSize = QSize(size, size);
        card.opacity = m_dimmed ? 0.5 : 1.0;
    } else {
        // A card outside the subset gets a frame in the window colour and no hover highlight. Only
        // the card's copy of the state is changed, so the test below, on the option's state, still
        // gives it an add button.
        card.frameColour = card.palette.color(QPalette::Window);
        card.state &= ~QStyle::State_MouseOver;
    }
    if (option.state & QStyle::State_MouseOver) {
        CardStyle::Button button;
        button.id = 0;
        button.icon = chosen ? m_delete : m_add;
        button.state = QStyle::State_Enabled;
        card.buttons.append(button);
    }
}

// The button number is ignored since a card has one button at most: it adds an id that is not in
// the subset and removes one that is.
bool ObjectCard::actionPressed(int)
{
    m_subset->setIncluded(m_id, !m_subset->contains(m_id));
    return true;
}

bool ObjectCard::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        loadIcons();
    // A change of 0 dims the card and any other value restores it. The flag shows only on chosen
    // cards, where it halves the opacity.
    if (event->type() == DragBoxLayoutChangeEvent::eventType()) {
        m_dimmed = static_cast<DragBoxLayoutChangeEvent *>(event)->change() == 0;
        update();
    }
    return CardStyledWidget<QFrame>::event(event);
}

void ObjectCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        CardStyle card = currentCardStyle();
        if (!(card.state & QStyle::State_MouseOver)) {
            // A press without a hover first (a touch, a test) still finds the button.
            card = cardStyle;
            initCardStyle(card);
            card.state |= QStyle::State_MouseOver;
        }
        const auto hit = cardButtonAt(card, event->pos());
        if (hit.first >= 0) {
            // The card may be rebuilt by the toggle: nothing of it is used after.
            actionPressed(hit.first);
            return;
        }
    }
    CardStyledWidget<QFrame>::mousePressEvent(event);
}

// Qt sends the second press of a quick pair as a double click. Handling it as a press lets two
// fast clicks toggle twice.
void ObjectCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

ObjectIdSubsetWidget::ObjectIdSubsetWidget(OrderedSubsetOfObjectIds *subset, NameLookup *names, QWidget *parent)
    : QWidget(parent), m_subset(subset), m_names(names)
{
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_subsetTitle = new QLabel(content);
    m_subsetHost = new QWidget(content);
    m_subsetLayout = new DragBoxLayout(QBoxLayout::TopToBottom, m_subsetHost);
    m_subsetLayout->setContentsMargins(0, 0, 0, 0);
    m_subsetLayout->setSpacing(0);
    m_othersTitle = new QLabel(content);
    m_othersHost = new QWidget(content);
    m_othersLayout = new QVBoxLayout(m_othersHost);
    m_othersLayout->setContentsMargins(0, 0, 0, 0);
    m_othersLayout->setSpacing(0);
    contentLayout->addWidget(m_subsetTitle);
    contentLayout->addWidget(m_subsetHost);
    contentLayout->addWidget(m_othersTitle);
    contentLayout->addWidget(m_othersHost);
    // The stretch takes up spare height, so short lists stay at the top of the viewport.
    contentLayout->addStretch(1);
    m_scroll = new Tarnix::SemiScrollArea(Qt::Vertical, this);
    m_scroll->setFrameStyle(QFrame::NoFrame);
    m_scroll->setFillViewport(true);
    m_scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    connect(m_subset, &OrderedSubsetOfObjectIds::reset, this, &ObjectIdSubsetWidget::rebuild);
    // Queued: the card whose button changed the subset is still on the stack.
    connect(m_subset, &OrderedSubsetOfObjectIds::subsetChanged, this, &ObjectIdSubsetWidget::rebuild,
            Qt::QueuedConnection);
    connect(m_subsetLayout, &DragBoxLayout::itemDropped, this, &ObjectIdSubsetWidget::drop);
    rebuild();
}

// The layout already has the card in its new place while the subset still has the old order, so
// the two indices give the move. With A, B, C, dragging A to the end gives from 0 and to 2, so A
// goes before position 3, the end; dragging C to the front gives 2 and 0, so C goes before
// position 0.
void ObjectIdSubsetWidget::drop(QWidget *widget)
{
    auto *card = qobject_cast<ObjectCard *>(widget);
    if (!card)
        return;
    const int from = m_subset->indexOf(card->id());
    const int to = m_subsetLayout->indexOf(widget);
    if (from < 0 || to < 0)
        return;
    // The subset's move puts the id before the element at the destination.
    m_subset->move(card->id(), unsigned(to > from ? to + 1 : to));
}

void ObjectIdSubsetWidget::setSubsetTitle(const QString &text)
{
    m_subsetTitle->setText(text);
}

void ObjectIdSubsetWidget::setOthersTitle(const QString &text)
{
    m_othersTitle->setText(text);
}

void ObjectIdSubsetWidget::scrollToTop()
{
    m_scroll->verticalScrollBar()->setValue(0);
}

namespace {

QList<ObjectCard *> cardsOf(QBoxLayout *layout)
{
    QList<ObjectCard *> cards;
    for (int i = 0; i < layout->count(); ++i)
        if (auto *card = qobject_cast<ObjectCard *>(layout->itemAt(i)->widget()))
            cards.append(card);
    return cards;
}

// Taking an item out of a layout leaves its widget a visible child of the host, so it is hidden at
// once. Its deletion waits for the event loop, because a rebuild may run while a card is still
// handling an event. The item itself belongs to the caller after takeAt.
void emptyLayout(QBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

QList<ObjectCard *> ObjectIdSubsetWidget::subsetCards() const
{
    return cardsOf(m_subsetLayout);
}

QList<ObjectCard *> ObjectIdSubsetWidget::otherCards() const
{
    return cardsOf(m_othersLayout);
}

// Chosen cards follow the subset's order and can be dragged; the others keep the order of the
// candidates and cannot.
void ObjectIdSubsetWidget::rebuild()
{
    emptyLayout(m_subsetLayout);
    emptyLayout(m_othersLayout);
    const auto &subset = m_subset->subset();
    for (Archive::ObjectId id : subset) {
        auto *card = new ObjectCard(m_subset, m_names, m_subsetHost);
        card->setId(id);
        m_subsetLayout->addDraggableWidget(card);
    }
    for (Archive::ObjectId id : m_subset->candidates()) {
        if (std::find(subset.begin(), subset.end(), id) != subset.end())
            continue;
        auto *card = new ObjectCard(m_subset, m_names, m_othersHost);
        card->setId(id);
        m_othersLayout->addWidget(card);
    }
    m_subsetTitle->setVisible(!subset.empty());
    // Compares sizes only, relying on the subset being drawn from the candidates: 2 of 5 shows
    // both titles, 5 of 5 hides this one.
    m_othersTitle->setVisible(subset.size() < m_subset->candidates().size());
}
