/*
 * Tests the path from view geometry to pixels: transforms and header builders first, then the
 * renderer, then a whole week view. Most renderer tests use a RecordingRenderer, whose list of
 * named calls with rectangles and values stands in for the picture, so they compare exact
 * coordinates. The last two tests paint with BasicRenderer and read pixels from a QImage instead.
 * In each case a ViewTransform supplies the scale, header size and lane settings, and must be set
 * before anything is painted. The recorded calls pile up until they are cleared, so a test that
 * paints twice with one renderer has to clear them in between.
 */
#include "recording_renderer.h"
#include "../locale_guard.h"

#include "scheduling/event/abstract_model.h"
#include "scheduling/gui/view_header.h"
#include "scheduling/gui/view_transform.h"
#include "tarnix_widgets/dpi.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>

using namespace Scheduling;
using namespace Scheduling::Views;

namespace {


// The size is in pixels, not points, so it does not depend on the screen's DPI. Which glyphs are
// used still depends on the installed fonts, which is why expected text sizes are measured with
// QFontMetricsF and not written as numbers.
QFont fixedFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

// Keeps the order of the sections, so comparing the whole vector checks order and count as well as
// values.
std::vector<int> positions(const ViewHeader &header)
{
    std::vector<int> out;
    for (const HeaderSection &s : header.sections())
        out.push_back(s.position);
    return out;
}

} // namespace

TEST(ViewTransform, GeometryHelpers)
{
    // An assertion that stops the test, because expectations elsewhere are written in unscaled
    // pixels and hold only when scaling leaves 2 as 2.
    ASSERT_DOUBLE_EQ(dpiScaled(2), 2.0) << "the offscreen screen has 96 DPI";
    ViewTransform t;
    EXPECT_EQ(t.cellSize, QSizeF(1, 1));
    EXPECT_TRUE(t.lanesShareArea);
    EXPECT_EQ(t.orientation, Qt::Vertical);
    EXPECT_EQ(t.maxLanes(), std::numeric_limits<int>::max());

    // QTransform applies the last added operation first: a point is moved by -120 and then scaled.
    // Cell (2, 120) thus becomes (2, 0) and then pixel (160, 0), which the inverse below leads
    // back.
    t.setTransform(QTransform::fromScale(80, 0.5).translate(0, -120));
    EXPECT_EQ(t.cellSize, QSizeF(80, 0.5));
    EXPECT_EQ(t.inverse.map(QPointF(160, 0)), QPointF(2, 120));
    t.headerSize = QSize(50, 20);
    t.margins = {1, 2, 3, 4};
    t.setViewportRect(QRect(0, 0, 600, 400));
    // Header plus the left and top margins: 50 + 1 and 20 + 2. The end is the viewport less the
    // right and bottom margins: 600 - 3 and 400 - 4.
    EXPECT_EQ(t.contentOrigin(), QPoint(51, 22));
    EXPECT_EQ(t.contentEnd(), QPoint(597, 396));
    t.itemMargins = {2, 0, 3, 0};
    // The cell width less the left and right item margins: 80 - 2 - 3 = 75.
    EXPECT_DOUBLE_EQ(t.itemAreaLength(Qt::Horizontal), 75);
    t.setMaxLanes(3);
    EXPECT_EQ(t.maxLanes(), 3);
    t.clearMaxLanes();
    EXPECT_EQ(t.maxLanes(), std::numeric_limits<int>::max());

    // Headers scroll along their own axis only.
    t.setTransform(QTransform::fromTranslate(-30, -200).scale(80, 2));
    // Column 1 lands at 1 * 80 - 30 = 50, and the vertical offset of -200 is dropped. In the
    // vertical header, minute 60 lands at 60 * 2 - 200 = -80 and the -30 is dropped.
    EXPECT_EQ(t.horizontalHeaderTransform().map(QPointF(1, 0)), QPointF(50, 0));
    EXPECT_EQ(t.verticalHeaderTransform().map(QPointF(0, 60)), QPointF(0, -80));
}

TEST(ViewHeaders, TimeOfDayLabelCounts)
{
    struct Case
    {
        double ratio;
        int count;
    };
    // The ratio is the available height divided by the height of one label. The count is the
    // largest of a fixed set that fits, so 95.9 falls to 48 and 15 to 12. Below 4 a single label
    // remains, also for zero and negative ratios.
    const Case cases[] = {{200, 96}, {96, 96}, {95.9, 48}, {48, 48}, {24, 24}, {15, 12}, {12, 12},
                          {8, 8},    {6.5, 6}, {4, 4},     {3.9, 1}, {0, 1},   {-3, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(TimeOfDayHeaderBuilder::labelCount(c.ratio), c.count) << c.ratio;
    // A ratio that rounding has pushed just under a step must still reach it. Without this
    // tolerance a height of exactly 24 labels could drop to 12 after a multiplication and a
    // division.
    EXPECT_EQ(TimeOfDayHeaderBuilder::labelCount(24 * (1 - 1e-13)), 24);
}

TEST(ViewHeaders, TimeOfDayHeaderFollowsHeight)
{
    TimeOfDayHeaderBuilder builder(fixedFont());
    const double labelHeight = builder.labelHeight();
    EXPECT_DOUBLE_EQ(labelHeight, 2 * QFontMetricsF(fixedFont()).height() + 4);
    // The header is built once and kept: each later resize of the builder changes the sections of
    // this same object, so the checks below read it without building again.
    const ViewHeaderPtr header = builder.build();
    ASSERT_EQ(header->orientation(), Qt::Vertical);
    EXPECT_EQ(header->sections().size(), 24u);

    builder.resize(QSizeF(100, 15 * labelHeight));
    ASSERT_EQ(header->sections().size(), 12u);
    // Twelve labels over 1440 minutes stand 120 minutes apart.
    EXPECT_EQ(positions(*header), (std::vector<int>{0, 120, 240, 360, 480, 600, 720, 840, 960, 1080, 1200, 1320}));
    for (const HeaderSection &s : header->sections()) {
        EXPECT_FALSE(s.minor);
        EXPECT_EQ(s.labels.at(0).alignment, int(Qt::AlignRight | Qt::AlignTop));
    }

    builder.resize(QSizeF(100, 96 * labelHeight));
    ASSERT_EQ(header->sections().size(), 96u);
    // With 96 labels there is one every 15 minutes, and those off the full hour are minor: 60 is
    // major, while 75 is minor.
    for (const HeaderSection &s : header->sections())
        EXPECT_EQ(s.minor, s.position % 60 != 0) << s.position;

    builder.resize(QSizeF(100, 3.9 * labelHeight));
    ASSERT_EQ(header->sections().size(), 1u);
    EXPECT_EQ(header->sections()[0].position, 0);

    // Empty area: one label, no division by zero.
    builder.resize(QSizeF(0, 0));
    EXPECT_EQ(header->sections().size(), 1u);
    EXPECT_GT(header->size(), 0);
}

TEST(ViewHeaders, DayOfWeekHeader)
{
    // The weekday names compared below are English, so the test needs this locale whatever the
    // machine uses.
    LocaleGuard locale(english);
    DayOfWeekHeaderBuilder builder(fixedFont());
    builder.setMargins(4, 2);
    EXPECT_EQ(builder.margins(), std::make_pair(4, 2));
    builder.setGridSize(QSize(0, 1440));
    const ViewHeaderPtr header = builder.build();
    EXPECT_EQ(header->sections().size(), 1u);
    // The two margins, 4 + 2, plus one line of text, cut to whole pixels.
    EXPECT_EQ(header->size(), int(dpiScaled(6) + QFontMetricsF(fixedFont()).lineSpacing()));
    builder.resize(QSizeF(0, 100)); // no columns to fit

    FullWeekDateMapper week;
    week.setDate(QDate(2024, 6, 5)); // starts on Sunday the 2nd
    builder.setGridSize(QSize(7, 1440));
    builder.setDateMapper(&week);
    ASSERT_EQ(header->sections().size(), 7u);
    EXPECT_EQ(header->sections()[0].labels[0].text.text(), "Sunday");
    EXPECT_EQ(header->sections()[3].labels[0].text.text(), "Wednesday");

    // Takes "Wednesday" as the longest English name, so this one width decides whether all seven
    // names fit.
    const double widest = QFontMetricsF(fixedFont()).horizontalAdvance("Wednesday");
    // Created after the grid and mapper are set, so it counts only the changes caused by the two
    // resizes below.
    QSignalSpy layout(header.get(), &ViewHeader::layoutChanged);
    // One spare pixel per column is enough for the long names. They were in use already, so the
    // layout does not change and no signal is sent.
    builder.resize(QSizeF(7 * widest + 7, 100));
    EXPECT_EQ(builder.nameFormat(), int(QLocale::LongFormat));
    EXPECT_EQ(layout.count(), 0);
    // A column exactly as wide as the longest name does not count as fitting, so the format turns
    // short and a single layoutChanged follows.
    builder.resize(QSizeF(7 * widest, 100));
    EXPECT_EQ(builder.nameFormat(), int(QLocale::ShortFormat));
    EXPECT_EQ(header->sections()[3].labels[0].text.text(), "Wed");
    EXPECT_EQ(layout.count(), 1);
}

TEST(ViewHeaders, CalendarHeaderStylesAndCache)
{
    LocaleGuard locale(english);
    WeekAlignedMonthDateMapper month;
    month.setSixWeeks(true);
    month.setDate(QDate(2025, 12, 1)); // Sunday 30 November
    auto owned = std::make_unique<Calendar::HorizontalHeaderBuilder>(&month);
    // Kept because ownership moves into the cache below. The pointer stays usable for as long as
    // the cache holds the builder.
    Calendar::HorizontalHeaderBuilder *builder = owned.get();

    // Logs the header's visibility at the moment of each callback, which shows the order of
    // events: during the "replacing" call header() still returns the old, hidden header, and
    // during the "installed" call the new, visible one.
    struct Recorder : ViewHeaderCache
    {
        QStringList log;
        void headerInstalled(Qt::Orientation o) override
        {
            log << QStringLiteral("installed %1 %2").arg(int(o)).arg(header(o)->isVisible());
        }
        void headerAboutToBeReplaced(Qt::Orientation o) override
        {
            log << QStringLiteral("replacing %1 %2").arg(int(o)).arg(header(o)->isVisible());
        }
    } cache;
    // Before a builder is set, header() gives a hidden header and not null, and a hidden header
    // takes no space in headerExtents().
    EXPECT_FALSE(cache.header(Qt::Horizontal)->isVisible());
    EXPECT_EQ(cache.headerExtents(), QSize(0, 0));
    builder->setExtent(18);
    cache.setHeaderBuilder(std::move(owned));
    // Qt::Horizontal has the value 1, so the first number is the orientation and the second the
    // visibility.
    EXPECT_EQ(cache.log, (QStringList{"replacing 1 0", "installed 1 1"}));
    EXPECT_EQ(cache.builder(Qt::Horizontal), builder);
    EXPECT_EQ(cache.headerExtents(), QSize(0, 18));

    builder->setGridSize(QSize(7, 6));
    const ViewHeaderPtr header = cache.header(Qt::Horizontal);
    ASSERT_EQ(header->sections().size(), 7u);
    EXPECT_EQ(header->sections()[0].labels[0].text.text(), "Sun");
    EXPECT_EQ(header->sections()[0].labels[0].alignment, int(Qt::AlignHCenter | Qt::AlignVCenter));

    QSignalSpy visibility(header.get(), &ViewHeader::visibilityChanged);
    // Style 0 hides the header but leaves its label texts alone. The cache then reports no extent,
    // although the builder's extent of 18 was not changed.
    builder->setStyle(0);
    EXPECT_FALSE(header->isVisible());
    EXPECT_EQ(header->sections()[0].labels[0].text.text(), "Sun");
    EXPECT_EQ(cache.headerExtents(), QSize(0, 0));
    builder->setStyle(1);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->sections()[1].labels[0].text.text(), "M");
    builder->setStyle(3);
    EXPECT_EQ(header->sections()[6].labels[0].text.text(), "Saturday");
    // One signal for hiding and one for showing. Going from style 1 to 3 changes the texts but not
    // the visibility, so it adds none.
    EXPECT_EQ(visibility.count(), 2);

    month.setSixWeeks(false);
    month.setDate(QDate(2024, 6, 1)); // Sunday 26 May
    builder->setDateMapper(&month);
    EXPECT_EQ(header->sections()[0].labels[0].text.text(), "Sunday");
}

namespace {

// One day column, 100 pixels wide, a pixel per minute.
class ItemPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        renderer.viewTransform()->setTransform(QTransform::fromScale(100, 1));
        cache.configure(Qt::Vertical, 1, QSize(1, 1440));
    }
    // Takes minutes of the day and puts the item in column 0. The start must be below 1440, since
    // QTime::addSecs wraps at midnight. Ids count up from 0, because the size is read before the
    // instance is stored.
    void add(int from, int to, int partKind = WholeInstance)
    {
        const QDateTime start(QDate(2024, 6, 3), QTime(0, 0).addSecs(from * 60), Qt::UTC);
        instances.emplace_back(start, (to - from) * 60, Archive::ObjectId(instances.size()));
        auto item = std::make_unique<Item>(QPoint(0, from), to - from, &instances.back());
        item->state.partKind = partKind;
        item->state.eventId = instances.back().eventId;
        cache.addItem(std::move(item));
    }
    // Clears the log first, so a test can change the transform and paint again without seeing
    // earlier calls. The image is only a target for the painter: its pixels are never filled or
    // read.
    std::vector<RecordingRenderer::Call> paint(const QRectF &view = QRectF(0, 0, 100, 1440))
    {
        renderer.calls.clear();
        QImage image(200, 1500, QImage::Format_ARGB32);
        QPainter painter(&image);
        renderer.paintItems(painter, cache, view);
        return renderer.named("item");
    }

    // Items are built with pointers to these instances. A deque keeps the addresses of its
    // elements when it grows at the end, while a vector could move them. It is declared before the
    // cache so that it is destroyed after it.
    std::deque<EventInstance> instances;
    ItemCache cache;
    RecordingRenderer renderer;
};

} // namespace

TEST_F(ItemPaintTest, LanesDivideTheItemArea)
{
    renderer.viewTransform()->laneSpacing = 2;
    add(540, 660);
    add(560, 600);
    add(570, 640);
    // All three ranges contain minute 580, so three lanes are needed before the widths below make
    // sense.
    ASSERT_EQ(cache.laneCountAt(QPoint(0, 580)), 3);
    const auto items = paint();
    ASSERT_EQ(items.size(), 3u);
    // Two gaps of 2 pixels leave 96 of the 100 pixels, 32 for each lane. The lanes start at 0, 32
    // + 2 = 34 and 68.
    for (const auto &c : items)
        EXPECT_DOUBLE_EQ(c.rect.width(), 32);
    EXPECT_DOUBLE_EQ(items[0].rect.left(), 0);
    EXPECT_DOUBLE_EQ(items[1].rect.left(), 34);
    EXPECT_DOUBLE_EQ(items[2].rect.left(), 68);
    EXPECT_EQ(items[2].value, 2);
    EXPECT_EQ(items[0].rect.top(), 540);
    EXPECT_EQ(items[0].rect.height(), 120);

    // A limit of two lanes hides the third.
    renderer.viewTransform()->setMaxLanes(2);
    const auto limited = paint();
    ASSERT_EQ(limited.size(), 2u);
    // Two lanes share 100 - 2 = 98 pixels, 49 each, so the second starts at 49 + 2 = 51.
    EXPECT_DOUBLE_EQ(limited[1].rect.left(), 51);
    // A limit of one paints all at full width.
    renderer.viewTransform()->setMaxLanes(1);
    const auto single = paint();
    ASSERT_EQ(single.size(), 3u);
    for (const auto &c : single)
        EXPECT_DOUBLE_EQ(c.rect.width(), 100);
}

TEST_F(ItemPaintTest, MarginsFixedLanesAndClipping)
{
    ViewTransform &t = *renderer.viewTransform();
    // The order is left, top, right, bottom. Four different values make a mixed-up side show in
    // the results.
    t.itemMargins = {3, 4, 5, 6};
    add(60, 120, FirstPart);
    add(200, 260, LastPart);
    add(300, 360, MiddlePart);
    // The view starts at (10, 20), so the rectangles must include that offset. Each left edge is
    // 10 + 3 = 13 and each width 100 - 3 - 5 = 92.
    const auto items = paint(QRectF(10, 20, 100, 1440));
    ASSERT_EQ(items.size(), 3u);
    // Continuing into the next day: no bottom margin; continued: no top margin.
    EXPECT_EQ(items[0].rect, QRectF(13, 84, 92, 56));
    EXPECT_EQ(items[1].rect, QRectF(13, 220, 92, 54));
    EXPECT_EQ(items[2].rect, QRectF(13, 320, 92, 60));

    // With lanes no longer sharing the area, the width comes from laneSize alone, not from the
    // cell width and its margins.
    t.lanesShareArea = false;
    t.laneSize = 20;
    const auto fixed = paint(QRectF(0, 0, 100, 1440));
    EXPECT_DOUBLE_EQ(fixed[0].rect.width(), 20);

    // Items outside the view are not drawn at all.
    EXPECT_TRUE(paint(QRectF(0, 0, 100, 50)).empty());
}

TEST(Renderer, ContentOrderRegionsAndLabels)
{
    RecordingRenderer r;
    ViewTransform &t = *r.viewTransform();
    t.setTransform(QTransform::fromScale(20, 10));
    t.headerSize = QSize(30, 15);
    ViewContent content;
    // Listed with an Above region first, so the result shows that the layer decides the painting
    // order and not the place in the list. Within one layer the list order is kept: 4, 101, 6.
    content.regions = {{QRect(1, 1, 1, 1), 4, ViewRegion::Above},
                       {QRect(0, 0, 2, 1), 2, ViewRegion::Below},
                       {QRect(50, 50, 1, 1), 3, ViewRegion::Below}, // outside
                       {QRect(2, 0, 1, 1), 50, ViewRegion::Below},  // not painted
                       {QRect(3, 0, 1, 1), 101, ViewRegion::Above},
                       {QRect(3, 1, 1, 1), 6, ViewRegion::Above}};
    content.horizontalLines = {1, 2, 40};
    content.verticalMinorLines = {1};
    content.labels = {ViewLabel("7", QPoint(0, 0), 0, 0),
                      ViewLabel("8", QPoint(1, 0), int(Qt::AlignRight | Qt::AlignBottom), 1),
                      ViewLabel("9", QPoint(2, 0), int(Qt::AlignHCenter | Qt::AlignVCenter), 103),
                      ViewLabel("x", QPoint(2, 0), 0, 7),
                      ViewLabel("far", QPoint(99, 0), 0, 0)};
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    r.paintContent(painter, content, QRectF(0, 0, 200, 100));

    // Runs of equal names are folded into one entry. "region" appears twice because the grid is
    // drawn between the Below and the Above regions.
    EXPECT_EQ(r.order(), (QStringList{"background", "region", "grid", "minorGrid", "region", "label"}));
    const auto regions = r.named("region");
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_EQ(regions[0].value, 2);
    // Cell (0, 0) starts after the header at (30, 15), and two columns by one row measure 40 by
    // 10.
    EXPECT_EQ(regions[0].rect, QRectF(30, 15, 40, 10));
    EXPECT_EQ(regions[1].value, 4);
    EXPECT_EQ(regions[1].rect, QRectF(50, 25, 20, 10));
    EXPECT_EQ(regions[2].value, 101);
    EXPECT_EQ(regions[3].value, 6);

    const auto grid = r.named("grid");
    ASSERT_EQ(grid.size(), 2u);
    // A line is recorded as a rectangle without height.
    EXPECT_EQ(grid[0].rect, QRectF(QPointF(0, 10), QPointF(201, 10)));

    const auto labels = r.named("label");
    // The label with value 7 is not painted, and the one in column 99 lies outside the view.
    ASSERT_EQ(labels.size(), 3u);
    // No font was set on the painter, so the default font gives the same text sizes as those used
    // for painting.
    const QFontMetricsF metrics{QFont()};
    EXPECT_EQ(labels[0].rect.topLeft(), QPointF(30, 15));
    EXPECT_EQ(labels[1].value, 1);
    // Column 1 spans 50 to 70, and right alignment puts the end of the text at 70. Bottom
    // alignment does the same with the cell's lower edge at 15 + 10.
    EXPECT_DOUBLE_EQ(labels[1].rect.left(), 50 + 20 - metrics.horizontalAdvance("8"));
    EXPECT_DOUBLE_EQ(labels[1].rect.top(), 15 + 10 - metrics.height());
    EXPECT_EQ(labels[2].value, 103);
    EXPECT_DOUBLE_EQ(labels[2].rect.left(), 70 + (20 - metrics.horizontalAdvance("9")) / 2);

    // Nothing to show and no area: the background alone, nothing divided by zero.
    RecordingRenderer empty;
    // A scale of zero has no inverse, so this covers code that divides by the cell size or maps
    // back to cells.
    empty.viewTransform()->setTransform(QTransform::fromScale(0, 0));
    empty.paintContent(painter, ViewContent(), QRectF());
    EXPECT_EQ(empty.order(), QStringList{"background"});
}

TEST(Renderer, HeaderSectionsAndSeparators)
{
    RecordingRenderer r;
    // The vertical scroll of -300 must not move a horizontal header. The sections start 50 pixels
    // apart.
    r.viewTransform()->setTransform(QTransform::fromTranslate(0, -300).scale(50, 1));
    ViewHeader header(Qt::Horizontal);
    header.setSize(20);
    for (int i = 0; i < 3; ++i) {
        HeaderSection s;
        s.position = i;
        s.minor = i == 2;
        s.labels.emplace_back(QString::number(i), QPoint(), 0);
        header.addSection(s);
    }
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    r.paintHeader(painter, header, QRectF(10, 0, 150, 100));
    // The separator at the end of a section comes before that section's labels. The last section
    // has none, so its labels follow directly on those of the second and fold into one entry.
    EXPECT_EQ(r.order(), (QStringList{"headerBackground", "separator", "headerLabels", "separator", "headerLabels"}));
    // The width comes from the view, but the depth of 20 from the header's own size and not from
    // the view's 100.
    EXPECT_EQ(r.calls[0].rect, QRectF(10, 0, 150, 20));
    const auto separators = r.named("separator");
    EXPECT_EQ(separators[0].rect, QRectF(QPointF(60, 0), QPointF(60, 20)));
    // The second separator leads into section 2, which is minor, and carries that flag as its
    // value.
    EXPECT_EQ(separators[1].value, 1);
    const auto labels = r.named("headerLabels");
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].rect, QRectF(10, 0, 50, 20));
    EXPECT_EQ(labels[2].rect, QRectF(110, 0, 50, 20));

    // One section: no separator, its labels take the rest of the header.
    ViewHeader single(Qt::Vertical);
    single.setSize(40);
    HeaderSection s;
    s.labels.emplace_back("00:00", QPoint(), 0);
    single.addSection(s);
    // The renderer is used a second time, so the calls of the first header must go before the
    // order is compared.
    r.calls.clear();
    r.viewTransform()->setTransform(QTransform());
    r.paintHeader(painter, single, QRectF(0, 20, 100, 80));
    EXPECT_EQ(r.order(), (QStringList{"headerBackground", "headerLabels"}));
    EXPECT_EQ(r.named("headerLabels")[0].rect, QRectF(0, 20, 40, 80));
}

TEST(Renderer, EditPreviewAndContentBuilders)
{
    RecordingRenderer r;
    r.viewTransform()->setTransform(QTransform::fromScale(100, 1));
    QImage image(800, 1500, QImage::Format_ARGB32);
    QPainter painter(&image);
    const std::vector<QRect> rects{QRect(2, 1380, 1, 60), QRect(3, 0, 1, 1440), QRect(9, 0, 1, 60)};
    // With the first flag false nothing is painted, whatever the rectangles are.
    r.paintEditPreview(painter, false, true, rects, QRectF(0, 0, 700, 1440));
    EXPECT_TRUE(r.calls.empty());
    r.paintEditPreview(painter, true, true, rects, QRectF(0, 0, 700, 1440));
    const auto previews = r.named("preview");
    // Column 9 starts at pixel 900, beyond the view's 700, so the third rectangle is skipped.
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_EQ(previews[0].rect, QRectF(200, 1380, 100, 60));
    EXPECT_EQ(previews[0].value, 1);

    ViewContent content;
    AbstractRenderer::addHorizontalLines(content, 300, 60);
    // Both ends are left out: there is no line at 0 or at 300.
    EXPECT_EQ(content.horizontalLines, (std::vector<int>{60, 120, 180, 240}));
    // A step of 0 acts as a step of 1 and does not loop forever.
    AbstractRenderer::addVerticalLines(content, 3, 0);
    EXPECT_EQ(content.verticalLines, (std::vector<int>{1, 2}));
    ViewHeader header(Qt::Vertical);
    for (int p : {0, 30, 60}) {
        HeaderSection s;
        s.position = p;
        s.minor = p == 30;
        header.addSection(s);
    }
    // A vertical header gives horizontal lines, and its minor sections go to the minor list. Lines
    // are added to those already there, so the last one is 60 again, after 240.
    AbstractRenderer::addHeaderLines(content, header);
    EXPECT_EQ(content.horizontalMinorLines, std::vector<int>{30});
    EXPECT_EQ(content.horizontalLines.back(), 60);
}

TEST(Renderer, BasicLookColours)
{
    BasicRenderer r;
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(250, 250, 240));
    palette.setColor(QPalette::Text, QColor(10, 20, 30));
    palette.setColor(QPalette::Highlight, QColor(0, 100, 200));
    palette.setColor(QPalette::AlternateBase, QColor(200, 50, 50));
    r.setPalette(palette);
    QImage image(100, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it needs a known colour before any are read.
    image.fill(Qt::white);
    QPainter painter(&image);
    r.drawBackground(painter, QRectF(0, 0, 100, 100));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(250, 250, 240));
    Views::ItemState selected;
    selected.selected = true;
    // Drawing accepts a null last argument: the state alone decides the colours checked here.
    r.drawItem(painter, QRectF(10, 10, 40, 40), selected, nullptr);
    EXPECT_EQ(image.pixelColor(30, 30), QColor(0, 100, 200));
    // Two scaled pixels stay free on the left.
    EXPECT_EQ(image.pixelColor(10, 30), QColor(250, 250, 240));
    Views::ItemState plain;
    r.drawItem(painter, QRectF(60, 10, 30, 30), plain, nullptr);
    const QColor blended = image.pixelColor(75, 25);
    // An unselected item lets the background through, so the test checks only that the colour
    // moved away from the base.
    EXPECT_LT(blended.blue(), 240);
    EXPECT_GT(blended.red(), 0);
    r.drawEditPreview(painter, QRectF(10, 60, 30, 30), false);
    // The preview is AlternateBase with an alpha of 150 out of 255 over the base: red is 200 * 150
    // / 255 + 250 * 105 / 255, about 220.6, rounded to 221.
    EXPECT_EQ(image.pixelColor(25, 75).red(), qRound(200 * 150 / 255.0 + 250 * 105 / 255.0));
    r.drawMinorGridLines(painter, {QLineF(0, 95, 100, 95)});
    // The minor line leaves this pixel free, while the major line along the same path covers it in
    // the text colour.
    EXPECT_EQ(image.pixelColor(50, 95), QColor(250, 250, 240));
    r.drawGridLines(painter, {QLineF(0, 95, 100, 95)});
    EXPECT_EQ(image.pixelColor(50, 95), QColor(10, 20, 30));
    // The draw calls must leave the painter's pen as they found it, here still the default black.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::black));
}

namespace {

// Supplies six fixed events placed relative to the first date asked for. It expects that date to
// be a Sunday, since the next day is taken as Monday.
class WeekModel : public AbstractModel
{
protected:
    void calculateInstances(const QDate &from, const QDate &) override
    {
        const QDate monday = from.addDays(1);
        auto at = [](const QDate &d, int minute) { return QDateTime(d, QTime(0, 0).addSecs(minute * 60), Qt::UTC); };
        insertInstance(EventInstance(at(monday, 540), 3600, 1));
        insertInstance(EventInstance(at(monday, 570), 5400, 2));
        // Starts at 10:00, just when the first event ends, so it can reuse that lane and Monday
        // needs two lanes, not three.
        insertInstance(EventInstance(at(monday, 600), 1800, 3));
        insertInstance(EventInstance(at(from.addDays(3), 1080), 5 * 3600, 4));
        insertInstance(EventInstance(at(from.addDays(4), 1380), 2 * 3600, 5)); // past midnight
        insertInstance(EventInstance(at(from.addDays(5), 420), 3600, 6));
    }
};

// The views' split of an instance into day parts.
std::vector<std::unique_ptr<Item>> itemsOf(const EventInstance &instance, const DateMapper &mapper)
{
    std::vector<std::unique_ptr<Item>> parts;
    const QDateTime end = instance.getEnd();
    // Counts the days after the first one, so 0 means the event stays within one day and the loop
    // below runs once.
    const int days = daysSpanned(instance.start, end);
    for (int d = 0; d <= days; ++d) {
        const QDate date = instance.start.date().addDays(d);
        const std::optional<int> column = mapper.indexOf(date);
        // Days outside the shown range give no part, so an event crossing the edge of the week
        // keeps only its inner parts. The check also guards the use of *column below.
        if (!column || !mapper.contains(date))
            continue;
        // Only the first part starts at the event's time; later ones start at midnight. An event
        // from 23:00 to 01:00 gives 1380 to 1440 and then 0 to 60.
        const int from = d == 0 ? minuteOfDay(instance.start.time()) : 0;
        // An end at 00:00 is taken as minute 1440, because minute 0 would give a length of zero or
        // less.
        const int to = d == days && end.time() != QTime(0, 0) ? minuteOfDay(end.time()) : 1440;
        auto item = std::make_unique<Item>(QPoint(*column, from), to - from, &instance);
        item->state.eventId = instance.eventId;
        item->state.partKind = days == 0 ? WholeInstance : d == 0 ? FirstPart : d == days ? LastPart : MiddlePart;
        parts.push_back(std::move(item));
    }
    return parts;
}

} // namespace

TEST(Renderer, WeekViewScreenshot)
{
    LocaleGuard locale(english);
    FullWeekDateMapper week;
    week.setDate(QDate(2025, 12, 17));
    DayOfWeekHeaderBuilder days(fixedFont());
    days.setGridSize(QSize(7, 1440));
    days.setDateMapper(&week);
    TimeOfDayHeaderBuilder times(fixedFont());
    const ViewHeaderPtr top = days.build();
    const ViewHeaderPtr side = times.build();
    const QSize viewport(640, 520);
    // Each header's length depends on the thickness of the other, so both are built first and only
    // then fitted to the space left over.
    days.resize(QSizeF(viewport.width() - side->size(), 0));
    times.resize(QSizeF(0, viewport.height() - top->size()));

    auto transform = std::make_shared<ViewTransform>();
    transform->headerSize = QSize(side->size(), top->size());
    transform->setViewportRect(QRect(QPoint(), viewport));
    transform->laneSpacing = 2;
    transform->itemMargins = {2, 1, 2, 1};
    const QSize area(viewport.width() - side->size(), viewport.height() - top->size());
    transform->setTransform(QTransform::fromScale(area.width() / 7.0, area.height() / 1440.0));

    // The week's events come from a schedule model; one item per day each touches.
    WeekModel model;
    model.setDates(week.firstDate(), week.lastDate());
    ASSERT_EQ(model.instanceCount(), 6);
    ItemCache cache;
    cache.configure(Qt::Vertical, 7, QSize(7, 1440));
    for (const EventInstance &instance : model.getInstances())
        cache.addItems(itemsOf(instance, week));
    // Six events give seven items, because the one that passes midnight on Thursday is split in
    // two.
    ASSERT_EQ(cache.getItems().size(), 7u);
    // Friday needs one lane although it has two items: the rest of the night event ends at minute
    // 60 and the next starts at 420.
    EXPECT_EQ(cache.maxLaneCounts(), (std::vector<int>{0, 2, 0, 1, 1, 1, 0}));

    ViewContent content;
    AbstractRenderer::addHeaderLines(content, *top);
    AbstractRenderer::addHeaderLines(content, *side);
    EditPreview preview;
    preview.setGridSize(QSize(7, 1440));
    // Runs from 22:00 in column 4 to 02:00 in column 5, so the preview crosses midnight too.
    preview.beginNew(QPoint(4, 1320), QPoint(5, 120));

    BasicRenderer renderer;
    renderer.setViewTransform(transform);
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(120, 120, 120));
    palette.setColor(QPalette::Highlight, QColor(40, 110, 200));
    palette.setColor(QPalette::AlternateBase, QColor(230, 140, 40));
    renderer.setPalette(palette);

    QImage image(viewport, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(fixedFont());
    const QRectF content_area(transform->contentOrigin(), QSizeF(area));
    renderer.paintHeader(painter, *side, QRectF(0, top->size(), side->size(), area.height()));
    renderer.paintHeader(painter, *top, QRectF(side->size(), 0, area.width(), top->size()));
    // Content comes first because it paints the background, which would cover items drawn before
    // it. The preview goes last and lies on top.
    renderer.paintContent(painter, content, content_area);
    renderer.paintItems(painter, cache, content_area);
    renderer.paintEditPreview(painter, preview, content_area);
    painter.end();
    // Nothing compares this file; the checks below read the image in memory.
    image.save(QStringLiteral(TIRNEL_BINARY_DIR "/week_view.png"));

    // Lane 1 of the 09:30 item: the right half of Monday's column, in the highlight colour.
    const double column = area.width() / 7.0;
    // 1.75 columns is the middle of the right half of column 1. Minute 620 lies inside the second
    // event, 570 to 660, and the third event running at that time sits in the left lane.
    const QPointF lane1(content_area.left() + column * 1.75, content_area.top() + 620 * area.height() / 1440.0);
    const QColor itemColour = image.pixelColor(lane1.toPoint());
    EXPECT_LT(itemColour.red(), 200);
    // Highlight mixed with white keeps more blue than red. Plain white has equal parts and
    // AlternateBase has more red, so both would fail.
    EXPECT_GT(itemColour.blue(), itemColour.red());
    // No item on Sunday.
    EXPECT_EQ(image.pixelColor(QPointF(content_area.left() + column * 0.5, content_area.top() + 300).toPoint()),
              QColor(Qt::white));
}
