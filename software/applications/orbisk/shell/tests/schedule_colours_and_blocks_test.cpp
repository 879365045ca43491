// The calendar's event colours, its filter rows and the look of its event
// blocks, on the project of the scheduled tags.

#include "scheduled_tags_fixture.h"

#include "schedule_views_support.h"

#include "orbisk/appengine/space_meta_data.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_renderer.h"
#include "orbisk/widgets/schedule/schedule_colour_cache.h"
#include "orbisk/widgets/schedule/schedule_filter_delegates.h"

#include "scheduling/gui/model_view_helper.h"

#include "tarnix_widgets/dpi.h"

#include <QPainter>
#include <QStandardItemModel>

namespace scheduled_days {

namespace {

// The value is read as RGBA, so an alpha stored in the palette entry stays part of the expected
// colour and of the comparison.
QColor paletteColour(int i)
{
    return QColor::fromRgba(ScheduleColourCache::palette[i]);
}

// Adds to the scheduled tags project a way to create tag sets with or without a colour of their
// own. The tests below build their caches themselves, so each one starts with the palette hand-out
// at entry 0.
class ScheduleColours : public ScheduledTags
{
protected:
    // Stores a tag set inside one edit transaction and returns its id. A colour of 0 means the set
    // has none of its own and takes a palette entry when it is first asked for; any other value is
    // read as 0xRRGGBB.
    ObjectId addTagSet(quint32 number, quint32 colour)
    {
        Archive::EditTransaction edit(db);
        auto *set = new CustomTagSet;
        set->id = UserObjectId(number, QStringLiteral("Set %1").arg(number));
        set->colour = colour;
        const ObjectId id = addObject(TagSet::ARRAY_ID, set);
        UsageTracker::addTagSet(*set, db);
        edit.commit();
        // Runs whatever the commit has queued before the id goes back, so that callers see the
        // project with the new set in place.
        QCoreApplication::processEvents();
        return id;
    }
};

} // namespace

TEST_F(ScheduleColours, TagSetsTakeThePaletteInTheOrderAskedAndKeepTheirOwn)
{
    const ObjectId a = addTagSet(90, 0), b = addTagSet(91, 0), own = addTagSet(92, 0x123456);
    ScheduleColourCache cache(engine()->spaceMetaData());
    // The set created second is asked first, which shows that entries follow the order of the
    // questions and not that of ids or creation.
    EXPECT_EQ(cache.colourForTagSet(b), paletteColour(0));
    EXPECT_EQ(cache.colourForTagSet(a), paletteColour(1));
    EXPECT_EQ(cache.colourForTagSet(openingSet), paletteColour(2));
    EXPECT_EQ(cache.colourForTagSet(b), paletteColour(0)) << "asked again";
    // 0x123456 splits into red 0x12, green 0x34 and blue 0x56. Its top byte is zero, yet the
    // colour must come out opaque, as the alpha check after this one shows.
    EXPECT_EQ(cache.colourForTagSet(own), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(cache.colourForTagSet(own).alpha(), 255);
    EXPECT_EQ(cache.nextIndex(), 3) << "an own colour takes no palette entry";
    // A failed lookup must not use up a palette entry, otherwise later sets would shift to other
    // colours; the index therefore stays at 3.
    EXPECT_FALSE(cache.colourForTagSet(150).isValid()) << "no such tag set";
    EXPECT_EQ(cache.nextIndex(), 3);

    // The tag event in its tag set's colour, the scene events in their space's.
    EXPECT_EQ(cache.colourForEvent(opening), paletteColour(2));
    const QColor hallColour = engine()->spaceMetaData()->colour(hall);
    EXPECT_EQ(cache.colourForEvent(noon), hallColour);
    EXPECT_FALSE(cache.colourForEvent(999).isValid()) << "no such event";
    // Tag 199 belongs to no set, so there is no colour to inherit and the result is an invalid
    // QColor, not a palette entry.
    const ObjectId stray = schedule(199, QDate(2026, 3, 23), {QTime(8, 0), {}, 600, {}, {}},
                                    Lumek::SchedulingEvent::TAG_ARRAY);
    EXPECT_FALSE(cache.colourForEvent(stray).isValid()) << "a tag of no tag set";
    const ObjectId lostScene = schedule(140, QDate(2026, 3, 23), {QTime(8, 0), {}, 600, {}, {}});
    EXPECT_FALSE(cache.colourForEvent(lostScene).isValid()) << "a scene that does not exist";

    // After clear the hand-out goes on from the next entry, and wraps at ten.
    cache.clear();
    // The clear forgets which set had which entry but keeps the running index: a had entry 1
    // before and now gets entry 3.
    EXPECT_EQ(cache.colourForTagSet(a), paletteColour(3));
    std::vector<ObjectId> more;
    for (quint32 i = 0; i < 7; ++i)
        more.push_back(addTagSet(100 + i, 0));
    // For i from 0 to 5 the sets take entries 4 to 9; for i = 6 the sum is 10, which wraps to
    // entry 0.
    for (size_t i = 0; i < more.size(); ++i)
        EXPECT_EQ(cache.colourForTagSet(more[i]), paletteColour(int((4 + i) % 10))) << i;
    // The set b lost its old entry 0 in the clear, so it counts as new and takes the entry after
    // the wrapped one.
    EXPECT_EQ(cache.colourForTagSet(b), paletteColour(1)) << "the eleventh asked";
}

TEST_F(ScheduleColours, FilterRowsCarryTheirMarkers)
{
    ScheduleColourCache cache(engine()->spaceMetaData());
    QStandardItemModel model;
    auto *setRow = new QStandardItem(QStringLiteral("Opening"));
    // Role 256 carries the id and role 257 a number that tells the kinds of row apart: 46 on the
    // tag set rows, 47 on the tag row.
    setRow->setData(quint32(openingSet), 256);
    setRow->setData(46u, 257);
    setRow->setCheckable(true);
    auto *tagRow = new QStandardItem(QStringLiteral("Open"));
    tagRow->setData(quint32(open), 256);
    tagRow->setData(47u, 257);
    auto *goneRow = new QStandardItem(QStringLiteral("Gone"));
    // No tag set has the id 150, but the row is marked as a set like the first one, so only the
    // failed colour lookup can keep its accent away.
    goneRow->setData(150u, 256);
    goneRow->setData(46u, 257);
    model.appendRow({setRow});
    model.appendRow({tagRow});
    model.appendRow({goneRow});

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, 40);
    ScheduleTagSetDelegate sets(&cache);
    const CardStyle set = sets.cardLayout(option, model.index(0, 0));
    EXPECT_TRUE(set.flags & CardStyle::ShowAccent);
    // The cache is fresh and this is the first set asked for, hence entry 0.
    EXPECT_EQ(set.accentColour, paletteColour(0));
    EXPECT_TRUE(set.flags & CardStyle::ShowIcon) << "the check mark's place";
    EXPECT_FALSE(sets.cardLayout(option, model.index(1, 0)).flags & CardStyle::ShowAccent) << "a tag row";
    EXPECT_FALSE(sets.cardLayout(option, model.index(2, 0)).flags & CardStyle::ShowAccent) << "a missing set";

    QStandardItemModel spaces;
    auto *hallRow = new QStandardItem(QStringLiteral("Hall"));
    hallRow->setData(QColor(10, 200, 30), 258);
    auto *junkRow = new QStandardItem(QStringLiteral("Foyer"));
    // A text that names no colour must end as an invalid accent, not as some default colour.
    junkRow->setData(QStringLiteral("no colour"), 258);
    spaces.appendRow({hallRow});
    spaces.appendRow({junkRow});
    ScheduleSpaceDelegate spaceRows;
    EXPECT_EQ(spaceRows.cardTemplate().layout, CardStyle::CompactRow);
    EXPECT_TRUE(spaceRows.cardTemplate().flags & CardStyle::ShowAccent);
    // The accent flag is part of the template, but the colour is read only once colourRole names a
    // role; until then even the row with a good colour yields an invalid one.
    EXPECT_FALSE(spaceRows.cardLayout(option, spaces.index(0, 0)).accentColour.isValid()) << "no role set";
    spaceRows.colourRole = 258;
    EXPECT_EQ(spaceRows.cardLayout(option, spaces.index(0, 0)).accentColour, QColor(10, 200, 30));
    EXPECT_FALSE(spaceRows.cardLayout(option, spaces.index(1, 0)).accentColour.isValid());
}

namespace {

// One block painted by the renderer alone, on a plain palette.
struct BlockPicture
{
    explicit BlockPicture(ScheduleColourCache *colours, Qt::Orientation orientation = Qt::Vertical)
        : renderer(colours), image(300, 200, QImage::Format_ARGB32)
    {
        auto transform = std::make_shared<Scheduling::ViewTransform>();
        transform->orientation = orientation;
        renderer.setViewTransform(transform);
        QPalette palette;
        // Each palette role that the tests look for gets a clearly different colour, so a sampled
        // pixel tells which role painted it.
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::AlternateBase, QColor(200, 200, 200));
        palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::HighlightedText, Qt::white);
        renderer.setPalette(palette);
    }
    QImage paint(const QRectF &rect, const Scheduling::Views::ItemState &state,
                 const Scheduling::EventInstance *instance)
    {
        // Magenta is none of the palette's colours, so a pixel that still shows it was left
        // unpainted. Filling on every call also removes the block of the call before.
        image.fill(QColor(255, 0, 255));
        QPainter painter(&image);
        renderer.drawItem(painter, rect, state, instance);
        return image;
    }
    LumekScheduleRenderer renderer;
    QImage image;
};

// Compares red, green and blue one by one and ignores alpha. With the default tolerance a channel
// of 200 matches 208 but not 209.
bool near(const QColor &a, const QColor &b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether any pixel of the area differs from the colour.
bool marked(const QImage &image, const QRect &area, const QColor &colour)
{
    // QRect's bottom() and right() are the last row and column inside the area, so both loops
    // include them. An empty area runs no step and counts as unmarked.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(image.pixelColor(x, y), colour, 3))
                return true;
    return false;
}

} // namespace

TEST_F(ScheduleColours, BlocksShowTheirBandIconSelectionAndCutSides)
{
    ScheduleColourCache cache(engine()->spaceMetaData());
    BlockPicture picture(&cache);
    const QColor band = cache.colourForEvent(opening);
    ASSERT_TRUE(band.isValid());
    Scheduling::Views::ItemState state;
    state.eventId = opening;
    const Scheduling::EventInstance occurrence(QDateTime(QDate(2026, 3, 23), QTime(9, 0), Qt::UTC), 8 * 3600,
                                               opening);
    // As a QRect the block covers x 20 to 219 and y 20 to 99, which is why right() and bottom()
    // below give 219 and 99.
    const QRect block(20, 20, 200, 80);

    QImage image = picture.paint(block, state, &occurrence);
    EXPECT_TRUE(near(image.pixelColor(25, 60), band)) << "the band inside the left 10 pixels";
    EXPECT_TRUE(near(image.pixelColor(35, 90), Qt::white)) << "Base right of the band";
    EXPECT_TRUE(near(image.pixelColor(20, 20), QColor(255, 0, 255))) << "a rounded corner";
    // The icon is 16 wide with a margin of 3, both scaled. At a scale of one the area starts at
    // 219 - 19 = 200 and 99 - 19 = 80 and covers x 200 to 215, y 80 to 95.
    const double icon = dpiScaled(16 + 3);
    const QRect iconArea(int(block.right() - icon), int(block.bottom() - icon), int(dpiScaled(16)),
                         int(dpiScaled(16)));
    EXPECT_TRUE(marked(image, iconArea, Qt::white)) << "the repeat icon of a daily event";

    state.selected = true;
    image = picture.paint(block, state, &occurrence);
    EXPECT_TRUE(near(image.pixelColor(120, 95), QColor(0, 0, 200))) << "Highlight fill";

    // A block of 20 pixels has no room for the icon.
    state.selected = false;
    const QRect low(20, 20, 200, 20);
    image = picture.paint(low, state, &occurrence);
    EXPECT_FALSE(marked(image, QRect(low.right() - 20, low.top() + 3, 16, low.height() - 6), Qt::white));

    // The first of two pieces runs straight into the next one at its bottom.
    state.partKind = Scheduling::Views::FirstPart;
    image = picture.paint(block, state, &occurrence);
    // One pixel in from a corner lies outside a rounded one, inside a square one.
    const QPoint bottomCorner(block.right() - 1, block.bottom() - 1), topCorner(block.right() - 1, block.top() + 1);
    // The two corners sampled are (218, 98) and (218, 21). The round ones get a tolerance of 40,
    // since the curve's smoothed edge may tint the pixel a little.
    EXPECT_TRUE(near(image.pixelColor(bottomCorner), Qt::white)) << "flat bottom";
    EXPECT_TRUE(near(image.pixelColor(topCorner), QColor(255, 0, 255), 40)) << "round top";
    state.partKind = Scheduling::Views::LastPart;
    image = picture.paint(block, state, &occurrence);
    EXPECT_TRUE(near(image.pixelColor(topCorner), Qt::white)) << "flat top";
    EXPECT_TRUE(near(image.pixelColor(bottomCorner), QColor(255, 0, 255), 40)) << "round bottom";

    // A once event has no icon; an event of no tag set no band.
    const ObjectId stray = schedule(199, QDate(2026, 3, 23), {QTime(8, 0), {}, 600, {}, {}},
                                    Lumek::SchedulingEvent::TAG_ARRAY);
    // The part kind is put back because the state still says LastPart. The occurrence passed along
    // still names the opening, so the missing band and icon show that the renderer goes by the
    // state's event id.
    state.partKind = Scheduling::Views::WholeInstance;
    state.eventId = stray;
    image = picture.paint(block, state, &occurrence);
    EXPECT_TRUE(near(image.pixelColor(25, 60), Qt::white)) << "no band";
    EXPECT_FALSE(marked(image, iconArea, Qt::white)) << "no icon";
}

TEST_F(ScheduleColours, TheWeekViewDrawsANightAcrossMidnightAsTwoPieces)
{
    ScheduleColourCache cache(engine()->spaceMetaData());
    // Four hours from 22:00 on Tuesday end at 02:00 on Wednesday, so the event needs a piece in
    // each of two day columns.
    const ObjectId night = schedule(open, QDate(2026, 3, 24), {QTime(22, 0), {}, 4 * 3600, {}, {}},
                                    Lumek::SchedulingEvent::TAG_ARRAY);
    ScheduleTagSetModel *model = engine()->scheduleTagSetModel();
    schedule_views::showOnly(*model, openingSet, hall);
    LumekScheduleColumnView view;
    // The renderer shares the test's cache; with a cache of its own it could hand out other
    // entries than the ones compared below.
    view.setRenderer(std::make_unique<LumekScheduleRenderer>(&cache));
    view.setDateMapper(std::make_unique<Scheduling::FullWeekDateMapper>());
    view.useDayAndDateHeader();
    view.resize(800, 600);
    view.setBaseCellHeight(0.25);
    Scheduling::ModelViewHelper helper(model);
    // The view joins the helper before showDate, so that the change of date reaches it.
    helper.addView(&view);
    view.show();
    helper.showDate(QDate(2026, 3, 23));
    QCoreApplication::processEvents();

    std::vector<const Scheduling::Views::Item *> pieces;
    for (const auto &item : view.getItems())
        if (ObjectId(item->state.eventId) == night)
            pieces.push_back(item.get());
    // An assertion that stops the test, because the next lines index both pieces.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->state.partKind, Scheduling::Views::FirstPart);
    EXPECT_EQ(pieces[1]->state.partKind, Scheduling::Views::LastPart);

    const QImage image = ScheduleViewTest::grab(view);
    ScheduleViewTest::keepPicture(image, "schedule_week_colours.png");
    // The picture is of the whole view while the mouse helper gives positions within the viewport,
    // so the viewport's offset is added to each sample point.
    const QPoint origin = view.viewport()->pos();
    ScheduleViewTest::ViewMouse mouse(view);
    // The opening's band on Wednesday morning, beside its cell's left edge.
    const QPoint bandAt = origin + mouse.pixel(2, 600) + QPoint(int(10 + dpiScaled(4)), 0);
    EXPECT_TRUE(near(image.pixelColor(bandAt), cache.colourForEvent(opening)))
        << image.pixelColor(bandAt).name().toStdString();
    // The night's second piece reaches Wednesday's top with its band.
    const QPoint topOfSecond = origin + mouse.pixel(2, 30) + QPoint(int(10 + dpiScaled(4)), 0);
    EXPECT_TRUE(near(image.pixelColor(topOfSecond), cache.colourForEvent(night)));
}

} // namespace scheduled_days
