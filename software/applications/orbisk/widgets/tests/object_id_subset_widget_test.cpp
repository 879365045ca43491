// The ordered subset editor: cards added and removed through their buttons,
// the headings, and chosen cards dragged into a new order.

#include "orbisk/widgets/util/helper/object_id_subset_widget.h"

#include "orbisk/models/card_painting.h"

#include "lx_gui/models/ordered_subset_of_object_ids.h"
#include "lx_objects/integrations/caching_name_lookup.h"

#include "tarnix_widgets/drag_box_layout.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds the name from the id alone and ignores the second argument, so the cards get predictable
// texts without a project behind them.
class NumberedNames : public NameLookup
{
public:
    QString name(uint32_t id, uint64_t) override { return QStringLiteral("Scene %1").arg(id); }
};

// Keeps the order of the cards, so a comparison with the result checks their sequence as well as
// which ones are there.
std::vector<Archive::ObjectId> idsOf(const QList<ObjectCard *> &cards)
{
    std::vector<Archive::ObjectId> ids;
    for (const ObjectCard *card : cards)
        ids.push_back(card->id());
    return ids;
}

// Shows an editor over a real subset model. The tests change the model or send mouse events to
// cards, let the event loop run, then compare the widget's two card lists with the model.
class SubsetEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The full list comes first, then the chosen ids in their own order: 3 and 1 are chosen,
        // which leaves 2 and 4 as the others.
        subset.setLists({1, 2, 3, 4}, {3, 1});
        widget = std::make_unique<ObjectIdSubsetWidget>(&subset, &names);
        widget->setSubsetTitle(QStringLiteral("Chosen"));
        widget->setOthersTitle(QStringLiteral("Others"));
        widget->resize(320, 480);
        widget->show();
        QCoreApplication::processEvents();
    }

    // Delivers the event synchronously with a position in the card's own coordinates. Qt separates
    // the button that caused an event from those held down, so a move while dragging passes
    // NoButton with LeftButton held. The layout is activated afterwards, so the next event meets
    // cards at their current places.
    void send(QWidget *card, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, card->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(card, &event);
        widget->dragLayout()->activate();
    }
    // A press on the card's one button, where the card lays it out.
    void pressButton(ObjectCard *card)
    {
        // A copy of the card's own style, given the card's size and a single enabled button with
        // index 0, lets cardButtonAt answer where that button lies.
        CardStyle layout = card->cardStyle;
        layout.rect = card->rect();
        layout.buttons = {CardStyle::Button{0, QIcon(), QStyle::State_Enabled}};
        QPoint at(-1, card->height() / 2);
        // Scans at half height from the right edge inwards and stops at the first hit. The x stays
        // -1 when no pixel belongs to the button, which the assertion below turns into a failure.
        for (int x = card->width() - 1; x > 0 && at.x() < 0; --x)
            if (cardButtonAt(layout, QPointF(x, at.y())).first == 0)
                at.setX(x);
        ASSERT_GE(at.x(), 0) << "the card has room for its button";
        // Sent events do not move the real pointer, so the hover attribute that Qt sets on
        // entering a widget is set by hand.
        card->setAttribute(Qt::WA_UnderMouse, true);
        send(card, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(card, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        // Two rounds give work queued during the first one a turn too. The card is not touched
        // after this point, and callers fetch their cards from the widget again.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The search covers hidden labels too, so a test can ask about a heading that is not shown.
    // The text must match a title from SetUp exactly.
    QLabel *heading(const QString &text) const
    {
        for (QLabel *label : widget->findChildren<QLabel *>())
            if (label->text() == text)
                return label;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the widget goes before the subset and the names
    // it was given pointers to. Keep it declared last.
    NumberedNames names;
    OrderedSubsetOfObjectIds subset;
    std::unique_ptr<ObjectIdSubsetWidget> widget;
};

} // namespace

TEST_F(SubsetEditor, ButtonsMoveCardsBetweenTheListsAndTheHeadingsFollow)
{
    EXPECT_EQ(idsOf(widget->subsetCards()), (std::vector<Archive::ObjectId>{3, 1}));
    EXPECT_EQ(idsOf(widget->otherCards()), (std::vector<Archive::ObjectId>{2, 4}));

    // Added at the end of the choice; removed, back in list order.
    pressButton(widget->otherCards().at(1));
    // The others were 2 and 4, so index 1 is card 4, and it lands behind 3 and 1.
    EXPECT_EQ(subset.subset(), (std::vector<Archive::ObjectId>{3, 1, 4}));
    EXPECT_EQ(idsOf(widget->subsetCards()), (std::vector<Archive::ObjectId>{3, 1, 4}));
    pressButton(widget->subsetCards().at(0));
    EXPECT_EQ(subset.subset(), (std::vector<Archive::ObjectId>{1, 4}));
    EXPECT_EQ(idsOf(widget->otherCards()), (std::vector<Archive::ObjectId>{2, 3}));

    // A heading shows just when its list has cards: an empty choice hides the first, a full one
    // hides the second, and a mixed one shows both.
    const struct
    {
        std::vector<Archive::ObjectId> chosen;
        bool chosenHeading, othersHeading;
    } cases[] = {{{}, false, true}, {{4, 3, 2, 1}, true, false}, {{2}, true, true}};
    for (const auto &c : cases) {
        subset.setLists({1, 2, 3, 4}, c.chosen);
        QCoreApplication::processEvents();
        EXPECT_EQ(idsOf(widget->subsetCards()), c.chosen);
        // isVisibleTo asks whether the label would show if the editor did, so the answer does not
        // depend on the state of the window on screen.
        EXPECT_EQ(heading(QStringLiteral("Chosen"))->isVisibleTo(widget.get()), c.chosenHeading) << c.chosen.size();
        EXPECT_EQ(heading(QStringLiteral("Others"))->isVisibleTo(widget.get()), c.othersHeading) << c.chosen.size();
    }
}

TEST_F(SubsetEditor, ADraggedCardReordersTheChoiceWithoutARebuild)
{
    subset.setLists({1, 2, 3, 4}, {1, 2, 3});
    QCoreApplication::processEvents();
    // The card pointers are kept, because the last check compares the cards themselves and not
    // just their ids.
    const QList<ObjectCard *> before = widget->subsetCards();
    ASSERT_EQ(before.size(), 3);
    ObjectCard *first = before.at(0);
    const int height = first->height();
    ASSERT_GT(height, 0);
    QSignalSpy reordered(&subset, &OrderedSubsetOfObjectIds::subsetOrderChanged);
    QSignalSpy rebuilt(&subset, &OrderedSubsetOfObjectIds::subsetChanged);

    // The first card carried down past the third's centre, in small steps.
    const QPoint grip(20, height / 2);
    send(first, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // With a card height of 40 the offsets run from 4 to 100, which is two and a half cards below
    // the grip.
    for (int dy = 4; dy <= 2 * height + height / 2; dy += 4)
        send(first, QEvent::MouseMove, grip + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(first->isDimmed()) << "the carried card is drawn at half strength";
    send(first, QEvent::MouseButtonRelease, grip + QPoint(0, 2 * height + height / 2), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();

    EXPECT_FALSE(first->isDimmed());
    EXPECT_EQ(subset.subset(), (std::vector<Archive::ObjectId>{2, 3, 1}));
    // Passing two cards still gives one order signal for the whole gesture, and subsetChanged, the
    // signal watched for a rebuild, stays silent.
    EXPECT_EQ(reordered.count(), 1);
    EXPECT_EQ(rebuilt.count(), 0);
    const QList<ObjectCard *> after = widget->subsetCards();
    EXPECT_EQ(idsOf(after), (std::vector<Archive::ObjectId>{2, 3, 1}));
    // New cards with the same ids would pass the comparison above, so the old pointers are looked
    // up in the new list.
    for (ObjectCard *card : before)
        EXPECT_TRUE(after.contains(card)) << "the same cards, reordered";
}
