// The tag page in a small wizard over a real project: a tag made on
// entering inside the page's own scope, titled and named for its set;
// Finish leaves one step with the page's text, Cancel leaves the tag sets,
// tags and events as they were.
#include "engine_edit_steps.h"
#include "tag_set_fixtures.h"

#include "orbisk/helpers/configure_tags/configure_tag_page.h"
#include "orbisk/helpers/configure_tags/configure_tag_widget.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include <QPushButton>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// What Cancel must leave untouched: every id of the tag sets, tags and
// events, with each set's tag order.
struct TagDump
{
    // Each set's id with its tag ids in order. Vectors compare element by element, so a tag moved
    // to the front shows as a difference too.
    std::vector<std::pair<quint32, std::vector<quint32>>> sets;
    std::vector<quint32> tags;
    std::vector<quint32> events;
    bool operator==(const TagDump &o) const { return sets == o.sets && tags == o.tags && events == o.events; }
};

// Records ids and order alone: the dump tells objects added, removed or moved, not a changed field
// of one that stayed.
TagDump dump()
{
    TagDump d;
    for (auto cursor = Archive::objects<TagSet>(0); cursor.next();)
        d.sets.emplace_back(cursor.current()->objectId(), cursor.current()->tagIds);
    for (auto cursor = Archive::objects<Tag>(0); cursor.next();)
        d.tags.push_back(cursor.current()->objectId());
    for (auto cursor = Archive::objects<Lumek::SchedulingEvent>(0); cursor.next();)
        d.events.push_back(cursor.current()->objectId());
    return d;
}

// Gives each test a new project and, through open(), a wizard of two pages. The wizard is held by
// a QPointer, so a test may delete it midway and the teardown then deletes null, which does
// nothing.
class TagPage : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        // A fixed size keeps the saved screenshots comparable from run to run.
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Goes before the project is closed, since its page edits that project's tags.
        delete wizard.data();
        engine()->gui()->hide();
        ShellTest::closeProjectUnsaved();
    }
    // No flavour is passed; the kinds made in these tests do without one.
    Archive::ObjectId makeSet(quint8 kind) { return ShellTest::committedTagSet(kind, nullptr); }
    // A start page and the tag page, without a scope of the wizard's own,
    // so the page's step lands on the project's stack.
    void open()
    {
        wizard = new HelperWidget;
        start = new HelperPage(wizard);
        page = new ConfigureTagPage(wizard, engine());
        // The page ids are given by hand, and the tests go to the tag page as number 1.
        wizard->addPage(0, start);
        start->setButtonMask(HelperButton::Next | HelperButton::Cancel);
        wizard->addPage(1, page);
        page->setButtonMask(HelperButton::Back | HelperButton::Finish | HelperButton::Cancel);
        // Starting enters page 0 only. The tag page makes its tag on being entered, so nothing is
        // made until create() goes there.
        ASSERT_TRUE(wizard->start());
        wizard->show();
        QCoreApplication::processEvents();
    }
    void create(Archive::ObjectId set)
    {
        // Must come before the page change: entering the page is what makes the tag, and by then
        // it has to know the set.
        page->prepareNewTag(set);
        ASSERT_TRUE(wizard->setCurrentPage(1));
        QCoreApplication::processEvents();
    }
    void press(const char *name)
    {
        // Looked up by object name, as the caption of the finish button changes between "Create"
        // and "Commit". click() does nothing on a disabled button, so the state is asserted first
        // and a failure names the button.
        auto *b = wizard->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
        b->click();
        QCoreApplication::processEvents();
    }
    std::vector<quint32> tagsOf(Archive::ObjectId set) const
    {
        // Expects an existing set; the ids are returned as a copy, so a later edit does not alter
        // a list a test has kept.
        return Archive::getObject<TagSet>(set, 0)->tagIds;
    }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }

    QPointer<HelperWidget> wizard;
    HelperPage *start = nullptr;
    ConfigureTagPage *page = nullptr;
};

TEST_F(TagPage, ANewCustomTagIsOneStepNamedForItsSet)
{
    const Archive::ObjectId set = makeSet(TagSet::Custom);
    // A new custom set already holds tags, so the checks count from here rather than from zero.
    const size_t before = tagsOf(set).size();
    const int steps = stack()->count();
    open();
    create(set);
    ASSERT_EQ(tagsOf(set).size(), before + 1);
    // New tags are appended, so the last id is the one just made. It is in the set before Finish
    // is pressed.
    const Archive::ObjectId made = tagsOf(set).back();
    ASSERT_NE(page->currentWidget(), nullptr);
    EXPECT_EQ(page->currentWidget()->tagId, made);
    const QString kind = DisplayNames::tagSetKindName(TagSet::Custom).toLower();
    const QString setName = DisplayNames::tagSetName(qint32(set)).toLower();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Create a %1 tag").arg(kind));
    EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(), "Create");
    EXPECT_TRUE(Archive::getObject<Tag>(made, 0)->id.name().isEmpty()) << "a new tag has no name";
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        engine()->gui()->grab().save(ShellTest::shotPath("tag_page_custom_tag") + QStringLiteral(".png")));
    press("finishButton");
    // Whatever the page changed on the way, the project's stack grows by a single step, and one
    // undo takes the tag out again.
    EXPECT_EQ(stack()->count(), steps + 1);
    EXPECT_EQ(stack()->undoText(), QStringLiteral("Create tag for %1").arg(setName));
    undo();
    EXPECT_EQ(tagsOf(set).size(), before);
}

// Each kind's new tag starts as its kind does; Cancel takes it back whole.
TEST_F(TagPage, NewTagsStartEmptyAndCancelLeavesNothing)
{
    const struct
    {
        quint8 kind;
        // An ASSERT inside these lambdas leaves the lambda only; the test goes on to the
        // screenshot and Cancel.
        std::function<void(Archive::ObjectId)> check;
    } kinds[] = {
        {TagSet::Season,
         [](Archive::ObjectId id) {
             const auto tag = Archive::getObject<AnnualEventTag>(id, 0);
             ASSERT_TRUE(tag);
             // A new season tag starts on 1 January: days count from 1, month indexes from 0.
             EXPECT_EQ(tag->day, 1);
             EXPECT_EQ(tag->getMonthIndex(), 0);
         }},
        {TagSet::TwentyFourHourRhythm,
         [](Archive::ObjectId id) {
             const auto tag = Archive::getObject<AstroOrActualTimeTag>(id, 0);
             ASSERT_TRUE(tag);
             EXPECT_EQ(tag->astroType(), AstroOrActualTimeTag::FixedTime);
         }},
        {TagSet::TypeOfDay,
         [](Archive::ObjectId id) {
             const auto tag = Archive::getObject<DaysOfWeekTag>(id, 0);
             ASSERT_TRUE(tag);
             EXPECT_EQ(tag->days(), 0);
         }},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(int(k.kind));
        const Archive::ObjectId set = makeSet(k.kind);
        ASSERT_NE(set, Archive::INVALID_OBJECT);
        // Taken after makeSet(), so the set and its first tags belong to the state that Cancel
        // must bring back. The step count is read at the same point for the same reason.
        const TagDump before = dump();
        const int steps = stack()->count();
        open();
        create(set);
        ASSERT_NE(page->currentWidget(), nullptr);
        EXPECT_EQ(page->currentWidget()->tagSetType(), TagSet::Type(k.kind));
        k.check(tagsOf(set).back());
        if (k.kind == TagSet::Season) {
            EXPECT_TRUE(engine()->gui()->grab().save(ShellTest::shotPath("tag_page_season_tag") +
                                                     QStringLiteral(".png")));
        }
        press("cancelButton");
        EXPECT_TRUE(dump() == before) << "cancelled, the tag is gone";
        EXPECT_EQ(stack()->count(), steps);
    }
}

// A set holding 10 tags gets no new one, without a message.
TEST_F(TagPage, AFullSetGetsNoNewTag)
{
    const Archive::ObjectId set = makeSet(TagSet::Custom);
    {
        Archive::EditTransaction edit(0);
        // getLatestObject() sees the tags added in this still open edit, which the loop needs to
        // end at ten.
        while (Archive::getLatestObject<TagSet>(set, 0)->tagIds.size() < 10)
            ConfigureTagPage::createTagOfKind(TagSet::Custom, set);
        edit.commit();
    }
    ASSERT_EQ(tagsOf(set).size(), 10u);
    open();
    // The page change itself still succeeds, as create() asserts; the page just has no editor to
    // show.
    create(set);
    EXPECT_EQ(tagsOf(set).size(), 10u);
    EXPECT_EQ(page->currentWidget(), nullptr);
    EXPECT_EQ(ConfigureTagPage::createTagOfKind(TagSet::Occupancy, set), Archive::INVALID_OBJECT);
}

// The tags array holds 200 tags: the 200th is made as any other, past it the
// page shows the capacity box and makes nothing. The filler set holds more
// than a user could put in one set, only to reach the total cheaply.
TEST_F(TagPage, TheTwoHundredthTagIsTheLast)
{
    // The 199 and 200 used below hang on this capacity, so a change of it stops the test here.
    ASSERT_EQ(Archive::arrayCapacity(Tag::ARRAY_ID, 0), 200u);
    const Archive::ObjectId set = makeSet(TagSet::Custom);
    const Archive::ObjectId filler = makeSet(TagSet::Custom);
    const auto tagCount = [] { return Archive::arrayObjectCount(Tag::ARRAY_ID, 0); };
    // Counts with its own n because tagCount() stands still inside the edit: from 190 to a target
    // of 199 it adds nine tags. At or above the target it adds none.
    const auto fillTo = [&](quint32 count) {
        // The count moves at the commit, not with each add.
        Archive::EditTransaction edit(0);
        for (quint32 n = tagCount(); n < count; ++n)
            ConfigureTagPage::createTagOfKind(TagSet::Custom, filler);
        edit.commit();
        QCoreApplication::processEvents();
    };
    std::vector<CapacityWarningText> warnings;
    // setWarningSink() returns the sink it replaces, and the destructor puts that one back even
    // when an ASSERT ends the test early. Declared after warnings, it is destroyed first, so no
    // sink is left pointing at a vector that is gone.
    struct SinkScope
    {
        WarningTextSink previous;
        ~SinkScope() { setWarningSink(previous); }
    } sink{setWarningSink([&warnings](const CapacityWarningText &w) { warnings.push_back(w); })};

    fillTo(199);
    const size_t before = tagsOf(set).size();
    // The set must be below its own limit of ten, or that limit and not the array's could decide
    // the outcome.
    ASSERT_LT(before, 10u);
    open();
    create(set);
    EXPECT_TRUE(warnings.empty());
    ASSERT_NE(page->currentWidget(), nullptr);
    EXPECT_EQ(tagCount(), 200u);
    EXPECT_EQ(tagsOf(set).size(), before + 1);
    press("cancelButton");
    EXPECT_EQ(tagCount(), 199u);
    // open() overwrites the pointer and the teardown deletes only the wizard it then holds, so the
    // first one goes here.
    delete wizard.data();

    // Cancel gave the 200th place back, so this adds exactly one tag.
    fillTo(200);
    const TagDump full = dump();
    const int steps = stack()->count();
    open();
    create(set);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].text.startsWith("There is insufficient capacity to create"))
        << warnings[0].text.toStdString();
    EXPECT_EQ(page->currentWidget(), nullptr);
    EXPECT_TRUE(dump() == full) << "nothing was made";
    press("cancelButton");
    EXPECT_TRUE(dump() == full);
    EXPECT_EQ(stack()->count(), steps);
}

// Editing names the step after the tag and its set; the custom editor's
// "Set as default" moves the tag to the front.
TEST_F(TagPage, EditingATagAndMakingItTheDefault)
{
    const Archive::ObjectId set = makeSet(TagSet::Custom);
    const std::vector<quint32> tags = tagsOf(set);
    // The second tag is edited because the first is the default already, and moving that one would
    // show nothing.
    ASSERT_GE(tags.size(), 2u);
    open();
    // Entered without prepareNewTag(), as an existing tag is to be edited; editTag() then picks
    // it.
    wizard->setCurrentPage(1);
    page->editTag(tags[1]);
    QCoreApplication::processEvents();
    EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(), "Commit");
    const QString kind = DisplayNames::tagSetKindName(TagSet::Custom).toLower();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Configure the %1 tag").arg(kind));
    // The page's own undo manager holds the text of the step while the page is still open.
    EXPECT_EQ(page->undoManager()->undoText, QStringLiteral("Configure %1 in %2")
                                                 .arg(DisplayNames::tagName(qint32(tags[1])).toLower(),
                                                      DisplayNames::tagSetName(qint32(set)).toLower()));
    page->setTagAsDefault();
    QCoreApplication::processEvents();
    EXPECT_EQ(tagsOf(set).front(), tags[1]);
    // Counted after the move to the front, so the one step added by Finish shows that the move had
    // not reached the project's stack before.
    const int steps = stack()->count();
    press("finishButton");
    EXPECT_EQ(stack()->count(), steps + 1);
}

} // namespace
