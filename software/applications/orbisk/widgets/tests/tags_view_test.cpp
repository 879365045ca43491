// The chip view's two layouts, hit-testing and cursor moves over a small
// two-level model, and the tag simulation list on the application's tag
// model: what activates a tag and how an active tag is drawn.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/simulation_proxy_models.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/simulation/tag_simulation_widget.h"
#include "orbisk/widgets/tags_view.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_widgets/dpi.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Item data role that carries each header's or chip's size from the model to FixedDelegate. It
// lies above Qt::UserRole, clear of Qt's own roles.
constexpr int SizeRole = Qt::UserRole + 40;

// Sizes from the model, so the layout's arithmetic is the test's own.
class FixedDelegate : public TagSimulationDelegate
{
public:
    using TagSimulationDelegate::TagSimulationDelegate;
    // An item without SizeRole data yields an invalid QSize, so a test that adds items must set
    // their size before relying on the layout.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return index.data(SizeRole).toSize();
    }
};

// Builds the two-level model, with headers at the top and chips as their children, and a shown
// view on it, so that the tests can compare visualRect() with sums of the sizes they passed in.
struct ChipFixture
{
    // Groups of (header size, chip sizes).
    explicit ChipFixture(const std::vector<std::pair<QSize, std::vector<QSize>>> &groups, int width = 300)
    {
        for (const auto &[header, chips] : groups) {
            auto *item = new QStandardItem(QStringLiteral("set"));
            item->setData(header, SizeRole);
            for (const QSize &size : chips) {
                auto *chip = new QStandardItem(QStringLiteral("tag"));
                chip->setData(size, SizeRole);
                item->appendRow(chip);
            }
            model.appendRow(item);
        }
        // Without a frame the viewport is as wide as the view, so the width argument is the width
        // the chips wrap at.
        view.setFrameShape(QFrame::NoFrame);
        view.setModel(&model);
        // setItemDelegate() does not take ownership; the parent view deletes the delegate.
        view.setItemDelegate(new FixedDelegate(&view));
        // With both bars hidden the viewport keeps its full width whatever the content. Their
        // ranges are still computed, and some tests read them.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(width, 200);
        view.show();
        // Lets the show and layout events run before a test asks for rectangles.
        QApplication::processEvents();
    }
    // The group must exist. A missing group gives an invalid parent, which stands for the root, so
    // the call would return a header's rectangle. A missing row in an existing group gives an
    // invalid rectangle.
    QRect chip(int group, int row) const { return view.visualRect(model.index(row, 0, model.index(group, 0))); }
    QRect header(int group) const { return view.visualRect(model.index(group, 0)); }
    // Declared before the view so that it is destroyed after it; the view never outlives its
    // model.
    QStandardItemModel model;
    TagsView view;
};

} // namespace

TEST(TagsViewLayout, SideBySideChipsStartBehindTheWidestHeaderAndWrap)
{
    // The gap is scaled by the DPI, which this test does not pin, while the item sizes are raw
    // pixels. Expected positions therefore contain g and not 10.
    const int g = int(dpiScaled(10));
    ChipFixture f({{QSize(80, 20), {QSize(50, 30), QSize(50, 30), QSize(50, 30)}},
               {QSize(120, 24), {QSize(40, 26)}},
               {QSize(60, 20), {}}},
              280);
    const int hw = 120;
    // Chips of every group start at the same x, behind the widest header (120), although this
    // group's own header is only 80 wide.
    EXPECT_EQ(f.chip(0, 0), QRect(hw + g, 0, 50, 30));
    EXPECT_EQ(f.chip(0, 1), QRect(hw + g + 50, 0, 50, 30));
    // 100 + 50 >= 280 - 120 - g wraps the third chip.
    ASSERT_GE(100 + 50, 280 - hw - g);
    // At g = 10 the line has 280 - 120 - 10 = 150 pixels and the third chip would end exactly at
    // 150. It wraps all the same: a chip must end before the edge, not on it.
    EXPECT_EQ(f.chip(0, 2), QRect(hw + g, 30, 50, 30));
    EXPECT_EQ(f.header(0), QRect(0, 0, 80, 20));
    // Group 0 has two chip lines of 30, so group 1 starts at 60 and not below the 20-pixel header.
    EXPECT_EQ(f.header(1), QRect(0, 60, 120, 24)) << "moved to its group's top";
    EXPECT_EQ(f.chip(1, 0), QRect(hw + g, 60, 40, 26));
    // Group 1 is as tall as its chip: 60 + 26 = 86. The empty group's 20-pixel header adds nothing
    // to the content height either.
    EXPECT_EQ(f.header(2).top(), 86) << "a group without chips takes no height";
    // The width counts the widest single chip (50) behind the headers, not the line of two that is
    // 100 wide.
    EXPECT_EQ(f.view.contentSize(), QSize(hw + 50 + g, 86));
    // 60 pixels into the chip area is past the first chip's 50, so it hits the second.
    EXPECT_EQ(f.view.indexAt(QPoint(hw + g + 60, 10)), f.model.index(1, 0, f.model.index(0, 0)));
    EXPECT_EQ(f.view.indexAt(QPoint(5, 65)), f.model.index(1, 0));
    EXPECT_FALSE(f.view.indexAt(QPoint(hw + 2, 5)).isValid()) << "the gap";
    // Group 2 has no rows, so the index itself is invalid and so must its rectangle be.
    EXPECT_FALSE(f.view.visualRect(f.model.index(0, 0, f.model.index(2, 0))).isValid());
}

TEST(TagsViewLayout, StackedGroupsWithAGapBetweenButNotAfter)
{
    const int g = int(dpiScaled(10));
    ChipFixture f({{QSize(80, 20), {QSize(120, 30), QSize(120, 30), QSize(400, 30)}}, {QSize(90, 22), {QSize(60, 25)}}},
              300);
    f.view.setLayoutMode(TagsView::Stacked);
    // Lays out at once, so the rectangles can be read without running the event loop.
    f.view.relayout();
    EXPECT_EQ(f.header(0), QRect(0, 0, 300, 20)) << "headers take the whole width";
    EXPECT_EQ(f.chip(0, 0), QRect(0, 20, 120, 30));
    EXPECT_EQ(f.chip(0, 1), QRect(120, 20, 120, 30));
    // The first two chips fill 240 of 300 pixels. The third is wider than the view, so it takes
    // the next line at 20 + 30 = 50 and sticks out instead of being clipped.
    EXPECT_EQ(f.chip(0, 2), QRect(0, 50, 400, 30)) << "too wide: alone on its line";
    // Group 0 ends at 20 + 30 + 30 = 80; the gap follows, before the next header.
    EXPECT_EQ(f.header(1), QRect(0, 80 + g, 300, 22));
    EXPECT_EQ(f.chip(1, 0), QRect(0, 102 + g, 60, 25));
    // 80 + g + 22 + 25 = 127 + g, with no second g after the last group. The width comes from the
    // 400-pixel chip.
    EXPECT_EQ(f.view.contentSize(), QSize(400, 127 + g));
    f.view.relayout();
    // 400 of content less 300 of viewport leaves 100 to scroll. It is read after a repeated
    // relayout, which must not add anything to the range.
    EXPECT_EQ(f.view.horizontalScrollBar()->maximum(), 100);
}

TEST(TagsViewLayout, AnEmptyModelLaysOutNothing)
{
    ChipFixture f({});
    EXPECT_EQ(f.view.contentSize(), QSize(0, 0));
    EXPECT_EQ(f.view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(f.view.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(f.view.indexAt(QPoint(1, 1)).isValid());
}

TEST(TagsViewLayout, FollowsResetsInsertionsAndRemovals)
{
    ChipFixture f({{QSize(80, 20), {QSize(50, 30)}}}, 300);
    ASSERT_TRUE(f.chip(0, 0).isValid());
    // clear() resets the model, so the view gets no separate row removals to follow.
    f.model.clear();
    QApplication::processEvents();
    EXPECT_EQ(f.view.contentSize(), QSize(0, 0)) << "a reset drops the old layout";
    auto *set = new QStandardItem(QStringLiteral("set"));
    set->setData(QSize(70, 20), SizeRole);
    // The group goes into the model first and its chips afterwards, so the view has to follow
    // insertions below a parent it already knows.
    f.model.appendRow(set);
    for (int i = 0; i < 2; ++i) {
        auto *chip = new QStandardItem(QStringLiteral("tag"));
        // The size is set before the chip is inserted, so it is there when the view hears of the
        // row.
        chip->setData(QSize(40, 30), SizeRole);
        set->appendRow(chip);
    }
    QApplication::processEvents();
    const int g = int(dpiScaled(10));
    EXPECT_EQ(f.chip(0, 1), QRect(70 + g + 40, 0, 40, 30));
    set->removeRow(0);
    QApplication::processEvents();
    // The second chip is now row 0 and must move left into the place of the removed one.
    EXPECT_EQ(f.chip(0, 0), QRect(70 + g, 0, 40, 30));
    EXPECT_FALSE(f.chip(0, 1).isValid());
}

TEST(TagsViewKeys, CursorMovesStayOnChips)
{
    ChipFixture f({{QSize(80, 20), {QSize(50, 30), QSize(50, 30)}}, {QSize(80, 20), {QSize(50, 30)}}}, 400);
    QModelIndex set0 = f.model.index(0, 0), set1 = f.model.index(1, 0);
    f.view.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.view.currentIndex(), f.model.index(0, 0, set0)) << "focus lands on the first chip";
    // Each move starts where the previous one ended, so the order of the table matters. Right from
    // the last chip of set 0 skips the header of set 1, and Right on the very last chip stays put.
    const struct
    {
        int key;
        // Plain model indexes are enough here because the model does not change while the table is
        // in use.
        QModelIndex expected;
    } moves[] = {{Qt::Key_Right, f.model.index(1, 0, set0)}, {Qt::Key_Right, f.model.index(0, 0, set1)},
                 {Qt::Key_Right, f.model.index(0, 0, set1)}, {Qt::Key_Left, f.model.index(1, 0, set0)},
                 {Qt::Key_Home, f.model.index(0, 0, set0)},  {Qt::Key_End, f.model.index(0, 0, set1)},
                 {Qt::Key_PageUp, f.model.index(0, 0, set0)}, {Qt::Key_Down, f.model.index(0, 0, set1)}};
    for (const auto &move : moves) {
        QTest::keyClick(&f.view, Qt::Key(move.key));
        EXPECT_EQ(f.view.currentIndex(), move.expected) << move.key;
    }
    // A clicked header becomes current; the arrows then do nothing.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.header(1).center());
    EXPECT_EQ(f.view.currentIndex(), set1);
    QTest::keyClick(&f.view, Qt::Key_Right);
    EXPECT_EQ(f.view.currentIndex(), set1);
}

namespace {

// Gives each test a new project with two tags in one tag set, stored in the archive, so that the
// engine's own models and the playback work on real objects.
class TagList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        // Opened before the first add() and committed once the tags, the set and the usage entries
        // are all in place.
        Archive::EditTransaction transaction(db);
        auto *first = new Tag;
        first->id.setName(QStringLiteral("Open"));
        tags[0] = add(Tag::ARRAY_ID, first);
        auto *second = new Tag;
        second->id.setName(QStringLiteral("A long tag name that does not fit in its chip at all, really"));
        tags[1] = add(Tag::ARRAY_ID, second);
        auto *set = new OccupancyTagSet;
        // The set refers to the tags by id, so both have to be added before it.
        set->tagIds = {tags[0], tags[1]};
        tagSet = add(TagSet::ARRAY_ID, set);
        // Records the set as a user of each tag. It needs the set's id and so comes after the set
        // was added.
        for (Archive::ObjectId tag : tags)
            UsageTracker::addTag(*Archive::getLatestObject<Tag>(tag, db), tagSet, db);
        transaction.commit();
        // Handles events posted by the commit before a test reads the models.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        LumekApp &app = ShellTest::app();
        // SetUp has edited the project, so the modified flag is cleared first and closing has no
        // unsaved changes to deal with.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    // Adds the object to the database in db and returns the id that addObject() leaves in its
    // second argument. SetUp must have set db and opened the transaction by then.
    Archive::ObjectId add(Archive::ArrayId arrayId, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(arrayId, id, handle, db);
        return id;
    }
    static bool active(Archive::ObjectId tag)
    {
        // Synchronises with the playback first, so that an activation requested just before is
        // included in the answer.
        PlaybackAPI::sync();
        std::vector<uint32_t> on;
        PlaybackAPI::activeTags(on);
        return std::find(on.begin(), on.end(), tag) != on.end();
    }
    uint32_t db = 0;
    Archive::ObjectId tags[2] = {};
    Archive::ObjectId tagSet = 0;
};

// Searches the chips of each set and returns the first match, or an invalid index that callers
// have to check. An item without an id reads as 0, so 0 is no useful search value.
QModelIndex findTag(QAbstractItemModel *model, quint32 tag)
{
    for (int set = 0; set < model->rowCount(); ++set) {
        const QModelIndex parent = model->index(set, 0);
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(TagSetSimulationProxyModel::TagIdRole).toUInt() == tag)
                return index;
        }
    }
    return QModelIndex();
}

} // namespace

TEST_F(TagList, PressDoubleClickSpaceAndSelectActivateHeadersAndOtherButtonsDoNot)
{
    LumekAppEngine *engine = ShellTest::app().engine();
    TagSimulationWidget list(engine);
    list.resize(520, 200);
    list.show();
    QApplication::processEvents();
    TagsView *view = list.view();
    EXPECT_EQ(view->model(), engine->tagSetSimulationProxyModel());
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_TRUE(view->hasMouseTracking());
    const QModelIndex open = findTag(view->model(), tags[0]);
    ASSERT_TRUE(open.isValid());
    const QRect chip = view->visualRect(open);
    ASSERT_TRUE(chip.isValid());
    const QRect header = view->visualRect(open.parent());

    // What the delegate does with each event, on the real tag model.
    TagSimulationDelegate *delegate = list.delegate();
    QStyleOptionViewItem option;
    // Hands the event straight to the delegate, bypassing the view's own mouse handling and
    // current index. The result tells whether the delegate took the event.
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, const QModelIndex &index) {
        QMouseEvent event(type, view->visualRect(index).center(), button, button, Qt::NoModifier);
        return delegate->editorEvent(&event, view->model(), option, index);
    };
    auto key = [&](int code, const QModelIndex &index) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        return delegate->editorEvent(&event, view->model(), option, index);
    };
    // None of these five events may be taken: two on a header, then the wrong button, a release
    // and Return on a chip.
    EXPECT_FALSE(mouse(QEvent::MouseButtonPress, Qt::LeftButton, open.parent())) << "a header";
    EXPECT_FALSE(key(Qt::Key_Space, open.parent()));
    EXPECT_FALSE(mouse(QEvent::MouseButtonPress, Qt::RightButton, open));
    EXPECT_FALSE(mouse(QEvent::MouseButtonRelease, Qt::LeftButton, open));
    EXPECT_FALSE(key(Qt::Key_Return, open));
    const QModelIndex other = findTag(view->model(), tags[1]);
    ASSERT_TRUE(other.isValid());
    // Checked before the press, so the activation below can only come from that press.
    EXPECT_FALSE(active(tags[1]));
    EXPECT_TRUE(mouse(QEvent::MouseButtonPress, Qt::LeftButton, other));
    EXPECT_TRUE(active(tags[1])) << "the playback activated it";
    EXPECT_TRUE(key(Qt::Key_Select, open));
    EXPECT_TRUE(active(tags[0]));
    EXPECT_TRUE(mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, other));
    // Leaves tag 1 as the last one activated, which the header click below relies on.
    EXPECT_TRUE(key(Qt::Key_Space, other));

    // Through the view: a click on a chip reaches the playback, Space on the
    // current chip too; a click on a header only makes it current.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_EQ(view->currentIndex(), open.parent());
    // Tag 1 is still active, so the click on the header has not reached the playback.
    EXPECT_TRUE(active(tags[1]));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, chip.center());
    EXPECT_EQ(view->currentIndex(), open);
    EXPECT_TRUE(active(tags[0]));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
    EXPECT_TRUE(active(tags[1]));
    // Makes the chip current without a click, so the activation that follows is due to the key
    // alone.
    view->setCurrentIndex(open);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(active(tags[0]));
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("orbisk_simulation")));
}

TEST_F(TagList, ActiveTagsDrawInTheHighlight)
{
    LumekAppEngine *engine = ShellTest::app().engine();
    TagSimulationWidget list(engine);
    list.resize(520, 160);
    list.show();
    QApplication::processEvents();
    TagsView *view = list.view();
    const QModelIndex open = findTag(view->model(), tags[0]);
    const QModelIndex other = findTag(view->model(), tags[1]);
    ASSERT_TRUE(open.isValid() && other.isValid());
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    // Grabs the viewport anew on each call, so it shows the current state. The probe is off
    // centre, towards the top left: in a chip of 80 x 24 it lies 10 pixels in and 6 down.
    auto fillOf = [&](const QModelIndex &index) {
        const QImage image = view->viewport()->grab().toImage();
        const QRect r = view->visualRect(index);
        return image.pixelColor(r.left() + r.width() / 8, r.top() + r.height() / 4);
    };
    // The colours follow the model's active set alone, whatever the
    // playback did meanwhile.
    PlaybackAPI::sync();
    // Runs the event loop for a while, so that late updates from the playback arrive before the
    // active set is forced below and do not overwrite it.
    QTest::qWait(100);
    TagSetSimulationProxyModel *proxy = engine->tagSetSimulationProxyModel();
    proxy->setActiveTags(bitvector(64));
    QApplication::processEvents();
    EXPECT_NE(fillOf(open), highlight);
    EXPECT_NE(fillOf(other), highlight);

    bitvector on(64);
    // The tag's id is the bit number, so it must be below the 64 bits of this set.
    on.setBit(tags[1], true);
    proxy->setActiveTags(on);
    QApplication::processEvents();
    // The role is checked apart from the pixels: a failure here points at the model, one in the
    // colours below at the drawing.
    EXPECT_TRUE(other.data(TagSetSimulationProxyModel::TagStateRole).toBool());
    EXPECT_FALSE(open.data(TagSetSimulationProxyModel::TagStateRole).toBool());
    EXPECT_EQ(fillOf(other), highlight);
    EXPECT_NE(fillOf(open), highlight);
    // Saving a pixmap does not create missing directories.
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("orbisk_simulation")));
    EXPECT_TRUE(list.grab().save(QDir::temp().filePath(QStringLiteral("orbisk_simulation/tag_list.png"))));
    // The proxy belongs to the engine and not to this widget, so the forced set would stay in it
    // after the list is gone.
    engine->tagSetSimulationProxyModel()->setActiveTags(bitvector(64));
}

// Under the model tester: a viewport with no width puts every chip on a
// line of its own and nothing breaks as groups come and go; the look with a
// hovered and a current chip is kept in both modes.
TEST(TagsViewLayout, NoWidthAndAModelUnderTheTester)
{
    ChipFixture f({{QSize(80, 20), {QSize(50, 30), QSize(60, 30), QSize(40, 30)}}, {QSize(90, 22), {}}, {QSize(70, 20), {QSize(55, 28)}}},
                  0);
    // In Fatal mode an inconsistent model signal or index aborts the test at once. Declared after
    // the fixture, the tester is destroyed before the model it watches.
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.view.relayout();
    ASSERT_EQ(f.view.viewport()->width(), 0);
    EXPECT_EQ(f.chip(0, 0).left(), f.chip(0, 1).left()) << "each chip starts a line";
    // QRect::bottom() is the last row inside the rectangle, so the next line starts one below it.
    EXPECT_EQ(f.chip(0, 1).top(), f.chip(0, 0).bottom() + 1);
    // The current chip sits in group 2, so removing row 1 below shifts its parent up while it is
    // current.
    f.view.setCurrentIndex(f.model.index(0, 0, f.model.index(2, 0)));
    f.view.scrollTo(f.view.currentIndex());
    f.model.removeRow(1);
    f.model.item(0)->appendRow(new QStandardItem(QStringLiteral("tag")));
    // The new chip is row 3, after the three from the fixture. It was inserted without a size, so
    // the view has to cope with that until this line sets one.
    f.model.item(0)->child(3)->setData(QSize(45, 30), SizeRole);
    QApplication::processEvents();
    f.view.relayout();
    EXPECT_TRUE(f.chip(0, 3).isValid());

    // A real width for the pictures; up to here the viewport had none.
    f.view.resize(320, 200);
    QApplication::processEvents();
    for (int mode : {int(TagsView::SideBySide), int(TagsView::Stacked)}) {
        SCOPED_TRACE(mode);
        f.view.setLayoutMode(mode);
        f.view.relayout();
        // Chip 1 is current and chip 2 gets the mouse, so one picture shows both states side by
        // side.
        f.view.setCurrentIndex(f.model.index(1, 0, f.model.index(0, 0)));
        // The position is read after the relayout, because the chip lies elsewhere in each mode.
        QTest::mouseMove(f.view.viewport(), f.chip(0, 2).center());
        QApplication::processEvents();
        EXPECT_TRUE(f.view.grab().save(ShellTest::shotPath(mode == TagsView::SideBySide
                                                               ? "tags_view_side_by_side_hover_current.png"
                                                               : "tags_view_stacked_hover_current.png")));
    }
}
