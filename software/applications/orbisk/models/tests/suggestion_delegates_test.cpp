// The suggestion cards and the tag-list rows, painted into images.

#include "orbisk/models/scene_tagging_delegate.h"
#include "orbisk/models/suggestion_delegates.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QDir>
#include <QListView>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Builds by hand the option a view would pass to a delegate. Enabled is added to whatever state is
// given, so callers name only the state they test. Base and AlternateBase get clearly different
// colours, which lets a single pixel tell a resting card from a hovered one.
QStyleOptionViewItem optionFor(const QRect &rect, QStyle::State state)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = state | QStyle::State_Enabled;
    option.decorationSize = QSize(32, 32);
    option.palette.setColor(QPalette::Base, QColor(250, 250, 250));
    option.palette.setColor(QPalette::AlternateBase, QColor(200, 220, 240));
    option.palette.setColor(QPalette::Text, Qt::black);
    option.font = QApplication::font();
    return option;
}

// Paints one row into a fresh image and returns it for pixel checks.
QImage paintRow(const QStyledItemDelegate &delegate, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // One pixel larger each way, so a 200 by 93 row gets a 201 by 94 image and a frame drawn on
    // the right or bottom edge is not cut off.
    QImage image(option.rect.size() + QSize(1, 1), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, index);
    return image;
}

TEST(SuggestionItemDelegate, SizesHoverAndActionText)
{
    QStandardItemModel model;
    auto *plain = new QStandardItem(QStringLiteral("A suggestion"));
    plain->setData(QStringLiteral("Its body"), SuggestionItemDelegate::BodyRole);
    // The clone is taken after the body is set and before the action is, so the two rows differ in
    // ActionRole alone.
    auto *guided = plain->clone();
    guided->setData(true, SuggestionItemDelegate::ActionRole);
    model.appendRow(plain);
    model.appendRow(guided);

    SuggestionItemDelegate delegate;
    // The action text stays empty until retranslate() has been called once.
    EXPECT_TRUE(delegate.actionText().isEmpty());
    delegate.retranslate();
    EXPECT_EQ(delegate.actionText(), "Show me how...");
    const QRect rect(0, 0, 200, 93);
    const QStyleOptionViewItem hovered = optionFor(rect, QStyle::State_MouseOver);
    EXPECT_EQ(delegate.sizeHint(hovered, model.index(0, 0)), QSize(int(dpiScaled(200)), int(dpiScaled(93))));

    // Only a suggestion with an action lights up under the mouse.
    const QPoint inside(12, 60);
    // Both rows are painted with the mouse-over state. Row 0 has no action and keeps the Base
    // colour (250, 250, 250); row 1 has one and turns to AlternateBase (200, 220, 240).
    EXPECT_EQ(paintRow(delegate, hovered, model.index(0, 0)).pixelColor(inside), QColor(250, 250, 250));
    EXPECT_EQ(paintRow(delegate, hovered, model.index(1, 0)).pixelColor(inside), QColor(200, 220, 240));
    // The same guided row without the mouse goes back to Base, so it takes both the action and the
    // hover to light a card.
    const QStyleOptionViewItem still = optionFor(rect, QStyle::State_None);
    EXPECT_EQ(paintRow(delegate, still, model.index(1, 0)).pixelColor(inside), QColor(250, 250, 250));
}

TEST(DrawWrappedText, CutsTheLastAllowedLineWithAnEllipsis)
{
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QFont font = QApplication::font();
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    // Two lines at most: what is drawn has two lines, nothing below them.
    const double line = QFontMetricsF(font).lineSpacing();
    // The rectangle has room for six lines and the text needs more than two at 80 pixels wide, so
    // it is the limit of 2 that stops the drawing and not the height.
    drawWrappedText(&painter, text, QRectF(0, 0, 80, 6 * line), font, Qt::AlignLeft | Qt::AlignTop, 2);
    painter.end();
    // Tells whether something was drawn in rows from (included) to to (excluded). It scans the 80
    // columns of the text rectangle and counts every pixel that is not pure white, so faint
    // antialiased edges count too.
    auto inkInRows = [&](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 80; ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    EXPECT_TRUE(inkInRows(0, int(line)));
    EXPECT_TRUE(inkInRows(int(line), int(2 * line)));
    // Starts one pixel below the second line to allow for rounding. With a line spacing of 15.6,
    // the rows from 32 up to 93 must be blank.
    EXPECT_FALSE(inkInRows(int(2 * line) + 1, int(6 * line)));
}

// Takes the row kind straight from role 300 and leaves the card style alone, so the width rules of
// the base class can be tried without a real tag list.
class RowKinds : public TaggingItemDelegate
{
public:
    int rowKind(const QModelIndex &index) const override { return index.data(300).toInt(); }
    void initCardStyle(CardStyle &, const QModelIndex &) const override {}
};

TEST(TaggingItemDelegate, WidthsByRowKind)
{
    QStandardItemModel model;
    // The 400 letters run into the width limit and the single x stays far below it. Kinds 46 and 5
    // stand for rows whose width does not follow their text.
    for (const auto &row : {std::pair<int, QString>{47, QString(400, QLatin1Char('W'))}, {47, QStringLiteral("x")},
                            {46, QStringLiteral("set")}, {5, QStringLiteral("other")}}) {
        auto *item = new QStandardItem(row.second);
        item->setData(row.first, 300);
        model.appendRow(item);
    }
    RowKinds delegate;
    const QStyleOptionViewItem option = optionFor(QRect(0, 0, 300, 44), QStyle::State_None);
    // Inset and padding apply on the left and on the right, hence the factor of two.
    const int margins = int(2 * (cardInset() + cardPadding()));
    // The two bounds together pin the capped width to the limit of 250 scaled pixels plus margins,
    // with one pixel left for rounding.
    EXPECT_LE(delegate.sizeHint(option, model.index(0, 0)).width(), int(dpiScaled(250)) + margins);
    EXPECT_GE(delegate.sizeHint(option, model.index(0, 0)).width(), int(dpiScaled(250)) + margins - 1);
    // A short tag is narrower than the limit even with its margins included, so its width follows
    // the text.
    EXPECT_LT(delegate.sizeHint(option, model.index(1, 0)).width(), int(dpiScaled(250)));
    // Fixed widths: 200 for kind 46 and 100 for a kind the delegate does not single out, both
    // before scaling.
    EXPECT_EQ(delegate.sizeHint(option, model.index(2, 0)).width(), int(dpiScaled(200)));
    EXPECT_EQ(delegate.sizeHint(option, model.index(3, 0)).width(), int(dpiScaled(100)));
    EXPECT_EQ(delegate.sizeHint(option, model.index(3, 0)).height(), int(dpiScaled(44)));
    // Both header forms paint without a fault.
    for (int orientation : {0, 1, 2}) {
        delegate.orientation = orientation;
        paintRow(delegate, option, model.index(2, 0));
    }
}

// The tag list of the scene tagging page: a tag-set header, tags none,
// some and all of the selected scenes carry, one under a hovered scene's
// tag, and scenes with their tags and space colour.
TEST(SceneTaggingDelegate, CardsFollowTheCheckHoverAndRowRoles)
{
    // One row of the tag list as plain values. Tag and header rows leave the tags empty and the
    // colour invalid, as only scenes carry them.
    struct Row
    {
        const char *text;
        int kind;
        Qt::CheckState check;
        bool hover;
        const char *tags;
        QColor colour;
    };
    // The checks below address these rows by position, so a new row belongs at the end: 0 is the
    // header, 1 to 4 are tags, 5 and 6 are scenes.
    const Row rows[] = {
        {"Occupancy", 46, Qt::PartiallyChecked, false, "", QColor()},
        {"Occupied", 47, Qt::Checked, false, "", QColor()},
        {"Vacant", 47, Qt::PartiallyChecked, false, "", QColor()},
        {"Cleaning", 47, Qt::Unchecked, true, "", QColor()},
        {"A tag whose name goes on far longer than any card can show in one line", 47, Qt::Unchecked, false, "",
         QColor()},
        {"Lobby evening", 48, Qt::Checked, false, "Occupied, Vacant", QColor(0, 160, 80)},
        {"Lobby night", 48, Qt::Unchecked, true, "Cleaning", QColor(200, 40, 40)},
    };
    QStandardItemModel model;
    for (const Row &row : rows) {
        auto *item = new QStandardItem(QString::fromUtf8(row.text));
        item->setData(row.kind, SceneTaggingDelegate::RowKindRole);
        // No row is in conflict, so the colours checked below come from the check state and the
        // hover relation.
        item->setData(false, SceneTaggingDelegate::ConflictRole);
        item->setData(row.hover, SceneTaggingDelegate::HoverRelationRole);
        item->setData(int(row.check), SceneTaggingDelegate::CheckStateRole);
        item->setData(QString::fromUtf8(row.tags), SceneTaggingDelegate::SceneTagsRole);
        item->setData(row.colour, SceneTaggingDelegate::SpaceColourRole);
        model.appendRow(item);
    }
    SceneTaggingDelegate delegate;
    delegate.orientation = 1;
    QListView view;
    view.setFrameShape(QFrame::NoFrame);
    // The view owns neither model nor delegate. Both are declared before it and so outlive it.
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(340, 520);
    view.show();
    // Lets the view handle its show and layout events before row rectangles and pixels are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.rowKind(model.index(0, 0)), 46);
    EXPECT_EQ(delegate.rowKind(QModelIndex()), -1);

    const QStyleOptionViewItem option = optionFor(QRect(0, 0, 300, 44), QStyle::State_Selected);
    CardStyle card;
    card.palette = option.palette;
    // Both states are set beforehand to see which of them the delegate takes away: a tag loses the
    // selection and keeps the focus.
    card.state = QStyle::State_Selected | QStyle::State_HasFocus;
    delegate.initCardStyle(card, model.index(1, 0));
    EXPECT_EQ(card.fillColour, option.palette.color(QPalette::Highlight));
    EXPECT_EQ(card.titleColour, option.palette.color(QPalette::HighlightedText));
    EXPECT_FALSE(card.state.testFlag(QStyle::State_Selected)) << "a tag never shows the view's selection";
    EXPECT_TRUE(card.state.testFlag(QStyle::State_HasFocus));
    EXPECT_EQ(card.elideMode, Qt::ElideMiddle);
    // Each case starts from a fresh style, so nothing set for the previous row can pass the check.
    // The palette is given again because the expected colour is read from it.
    card = CardStyle();
    card.palette = option.palette;
    delegate.initCardStyle(card, model.index(2, 0));
    // A tag that only some scenes carry gets a see-through fill, alpha 100 of 255, inside a
    // highlight frame.
    EXPECT_EQ(card.fillColour.alpha(), 100);
    EXPECT_EQ(card.frameColour, option.palette.color(QPalette::Highlight));
    card = CardStyle();
    delegate.initCardStyle(card, model.index(3, 0));
    // The hover frame is compared with the installed style's palette; this card was given no
    // palette of its own.
    EXPECT_EQ(card.frameColour, LumekStyle::installedPalette().colour(LumekStyle::Positive));
    card = CardStyle();
    card.state = QStyle::State_Selected | QStyle::State_HasFocus;
    delegate.initCardStyle(card, model.index(0, 0));
    // The header drops the focus as well as the selection, unlike a tag.
    EXPECT_FALSE(card.state & (QStyle::State_Selected | QStyle::State_HasFocus));
    card = CardStyle();
    card.state = QStyle::State_Selected;
    delegate.initCardStyle(card, model.index(5, 0));
    EXPECT_TRUE(card.state.testFlag(QStyle::State_Selected)) << "scenes keep the list's selection";
    EXPECT_EQ(card.layout, CardStyle::Row);
    EXPECT_EQ(card.subtitle, "Occupied, Vacant");
    EXPECT_EQ(card.accentColour, QColor(0, 160, 80));

    // The long tag's row keeps within the widest card.
    const int margins = int(2 * (cardInset() + cardPadding()));
    // The list may stretch a row to the full viewport, so the wider of viewport and card limit
    // applies here. The size hint on the next line has to keep to the card limit alone.
    EXPECT_LE(view.visualRect(model.index(4, 0)).width(), qMax(view.viewport()->width(), int(dpiScaled(250)) + margins));
    EXPECT_LE(delegate.sizeHint(option, model.index(4, 0)).width(), int(dpiScaled(250)) + margins);

    const QImage shot = view.viewport()->grab().toImage();
    const QString folder = QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/test_screenshots");
    // QImage::save() does not create folders, so the path is made first. The picture is there to
    // be looked at; the pixel check uses the image in memory.
    QDir().mkpath(folder);
    shot.save(folder + QStringLiteral("/scene_tagging_list.png"));
    const QRect checked = view.visualRect(model.index(1, 0));
    // Twelve pixels in from the left at mid-height falls on the card's fill. The view paints with
    // its own palette, so that one is compared and not the option's.
    EXPECT_EQ(shot.pixelColor(checked.left() + 12, checked.center().y()), view.palette().color(QPalette::Highlight));
    view.hide();
}

} // namespace
