// Tag sets and tags made, renamed, reordered and deleted as the tag wizards
// commit them, with the Control tab's tag list showing and the project
// simulated: after each step, its undo, its redo and a save and reopen, the
// list shows what the project holds in the sets' own order and the spaces
// play what the remaining tags choose.

#include "scheduled_tags_fixture.h"

#include "orbisk/commands/operations/tag_operations.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/models/card_painting.h"

#include "lx_gui/models/tag_model.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_objects/display_names.h"

#include <QTemporaryDir>

namespace scheduled_days {

namespace {

// One edit of a tag wizard's page, committed as the wizard commits it: one
// undo step, recorded on its first run.
class WizardEdit : public RecordedArchiveCommand
{
public:
    explicit WizardEdit(std::function<void()> edit) : RecordedArchiveCommand(QStringLiteral("Tags")), m_edit(std::move(edit)) {}

protected:
    void firstRedo() override { m_edit(); }

private:
    std::function<void()> m_edit;
};

struct ListedSet
{
    QString header;
    QStringList tags;
    bool operator==(const ListedSet &o) const { return header == o.header && tags == o.tags; }
};

// The columns a text's ink spans in the middle rows of a rectangle of a
// picture, against the colour at its left edge; 0 without ink.
int inkWidth(const QImage &image, const QRect &r)
{
    const QColor ground = image.pixelColor(r.left() + 3, r.center().y());
    int left = r.right(), right = r.left();
    for (int y = r.top() + r.height() / 4; y <= r.bottom() - r.height() / 4; ++y)
        for (int x = r.left() + 3; x <= r.right() - 3; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                    std::abs(c.blue() - ground.blue()) > 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right >= left ? right - left + 1 : 0;
}

std::string describeListed(const std::vector<ListedSet> &sets)
{
    std::string text;
    for (const ListedSet &set : sets)
        text += "\n  " + set.header.toStdString() + ": " + set.tags.join(QStringLiteral(", ")).toStdString();
    return text;
}

} // namespace

class TagSetsByHand : public TagChipsInTheControlTab
{
protected:
    bool edit(std::function<void()> step) { return push(std::make_unique<WizardEdit>(std::move(step))); }

    ObjectId addTag(ObjectId set, const QString &name)
    {
        ObjectId id = none;
        EXPECT_TRUE(edit([&] {
            auto *tag = new Tag;
            tag->id.setName(name);
            id = addObject(Tag::ARRAY_ID, tag);
            LumekOperations::addTagToSet(*Archive::editObject<Tag>(id, db), set);
        }));
        return id;
    }

    void rename(Archive::ArrayId array, ObjectId id, const QString &name)
    {
        EXPECT_TRUE(edit([&] {
            if (array == Tag::ARRAY_ID)
                Archive::editObject<Tag>(id, db)->id.setName(name);
            else
                Archive::editObject<TagSet>(id, db)->id.setName(name);
        }));
    }

    static bitvector bits(std::initializer_list<ObjectId> ids)
    {
        bitvector b(200);
        for (ObjectId id : ids)
            b.setBit(quint32(id), true);
        return b;
    }

    // What the Control tab's list shows: each set's header and its chips, top
    // to bottom.
    std::vector<ListedSet> listed() const
    {
        std::vector<ListedSet> sets;
        QAbstractItemModel *model = chips->model();
        for (int set = 0; set < model->rowCount(); ++set) {
            const QModelIndex parent = model->index(set, 0);
            ListedSet shown{parent.data().toString(), {}};
            for (int row = 0; row < model->rowCount(parent); ++row)
                shown.tags << model->index(row, 0, parent).data().toString();
            sets.push_back(shown);
        }
        return sets;
    }
    ListedSet listedSet(const QString &header) const
    {
        for (const ListedSet &set : listed())
            if (set.header == header)
                return set;
        return {};
    }

    // The tag model's own rows of a set, which views and wizards map ids by.
    QStringList modelRowsOf(ObjectId set) const
    {
        QStringList rows;
        const TagModel *model = engine()->tagModel();
        const QModelIndex parent = model->indexForTagSet(set);
        for (int row = 0; row < model->rowCount(parent); ++row)
            rows << model->index(row, 0, parent).data().toString();
        return rows;
    }

    ObjectId activeIn(ObjectId set) const
    {
        const bitvector tags = PlaybackAPI::activeTags();
        for (const quint32 tag : Archive::getObject<TagSet>(set, db)->tagIds)
            if (tag < tags.size() && tags.testBit(tag))
                return tag;
        return none;
    }

    void shotOf(const char *name)
    {
        EXPECT_TRUE(chips->grab().save(ShellTest::shotPath((std::string(name) + ".png").c_str())));
    }
};

// Each kind's preset as the wizard adds it: its tags listed under a header
// in the order of kinds, gone with the undo, back with the redo and after a
// save and reopen with the same numbers and colours.
TEST_F(TagSetsByHand, PresetSetsListedUndoneAndKeptInTheFile)
{
    const std::vector<ListedSet> before = listed();
    const std::vector<quint8> kinds{TagSet::Custom, TagSet::Season, TagSet::Emergency, TagSet::OpeningTimes,
                                    TagSet::TypeOfDay, TagSet::DayNight, TagSet::Occupancy};
    std::vector<ObjectId> made;
    ASSERT_TRUE(edit([&] {
        for (quint8 kind : kinds)
            made.push_back(createTagSet(kind, engine()->flavour()));
    }));
    const std::vector<ListedSet> after = listed();
    ASSERT_EQ(after.size(), before.size() + kinds.size()) << describeListed(after);
    const std::vector<std::pair<quint8, QStringList>> presets{
        {TagSet::Occupancy, {"Unoccupied", "Occupied"}},
        {TagSet::DayNight, {"Night-time", "Daytime"}},
        {TagSet::TypeOfDay, {"Non-working", "Working"}},
        {TagSet::OpeningTimes, {"Closed", "Open"}},
        {TagSet::Emergency, {"Non-Emergency", "Emergency"}},
        {TagSet::Season, {"Spring", "Summer", "Autumn", "Winter"}},
    };
    for (const auto &[kind, tags] : presets) {
        const ObjectId set = made[size_t(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin())];
        EXPECT_EQ(listedSet(DisplayNames::tagSetName(qint32(set))).tags, tags) << "kind " << int(kind) << describeListed(after);
    }
    const ObjectId custom = made.front();
    EXPECT_EQ(listedSet(DisplayNames::tagSetName(qint32(custom))).tags, (QStringList{"Tag 1", "Tag 2"}));
    // Grouped by kind: the occupancy set above the emergency set above the
    // seasons, the custom sets last ("Custom 1" before "Opening").
    auto rowOf = [&](ObjectId set) {
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i].header == DisplayNames::tagSetName(qint32(set)))
                return int(i);
        return -1;
    };
    EXPECT_LT(rowOf(made[6]), rowOf(made[2]));
    EXPECT_LT(rowOf(made[2]), rowOf(made[1]));
    EXPECT_EQ(rowOf(custom), int(after.size()) - 2) << describeListed(after);
    std::map<ObjectId, std::pair<quint32, quint32>> numbered;
    for (ObjectId set : made) {
        const auto tagSet = Archive::getObject<TagSet>(set, db);
        numbered[set] = {tagSet->id.number(), tagSet->colour};
    }
    shotOf("tag_sets_presets");

    undo();
    EXPECT_EQ(listed(), before) << describeListed(listed());
    // The undone sets gave their numbers back: the next set would take the
    // first of them.
    EXPECT_EQ(UsageTracker::peekUserNumber(TagSet::ARRAY_ID, Archive::INVALID_OBJECT, db), numbered[made[0]].first);
    redo();
    EXPECT_EQ(listed(), after) << describeListed(listed());

    QTemporaryDir folder;
    ASSERT_TRUE(ShellTest::saveAsAndReopen(folder.filePath(QStringLiteral("tag sets.kmproj"))));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    EXPECT_EQ(listed(), after) << describeListed(listed());
    for (ObjectId set : made) {
        const auto tagSet = Archive::getObject<TagSet>(set, db);
        ASSERT_TRUE(tagSet.isValid());
        EXPECT_EQ(std::make_pair(tagSet->id.number(), tagSet->colour), numbered[set]) << "set " << int(set);
    }
}

// A third tag of the opening set added while the simulation plays, chosen
// by hand, renamed, then deleted while it is the active tag: the list and
// what the hall plays follow each step and its undo.
TEST_F(TagSetsByHand, ATagAddedChosenRenamedAndDeletedWhilePlaying)
{
    setClock(QDate(2026, 3, 23), QTime(8, 0));
    play();
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closed at eight");

    const ObjectId late = addTag(openingSet, QStringLiteral("Late"));
    ASSERT_NE(late, none);
    EXPECT_EQ(listedSet("Opening").tags, (QStringList{"Closed", "Open", "Late"}));
    const ObjectId hallLate = addScene(hall, hallDimmer, 100, QPointF(400, 550));
    ASSERT_TRUE(push(std::make_unique<ToggleSceneTagCommand>(bits({hallLate}), qint32(late))));
    Scheduling::Recurrence daily;
    daily.setDaily(1);
    const ObjectId lateEvening =
        schedule(late, QDate(2026, 3, 2), {QTime(20, 0), {}, 3600, daily, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
    click(chipOf(late));
    expectPlaying({hallLate, 100, foyerOff, 0}, "Late chosen");
    EXPECT_TRUE(within([&] { return shownActiveTags() == std::vector<ObjectId>{late}; }));

    const QString odd = QStringLiteral("Fish & Chips \u591c\u9593 \u041d\u043e\u0447\u044c");
    rename(Tag::ARRAY_ID, late, odd);
    EXPECT_EQ(listedSet("Opening").tags, (QStringList{"Closed", "Open", odd}));
    rename(TagSet::ARRAY_ID, openingSet, QStringLiteral("Opening & Closing"));
    EXPECT_EQ(listedSet("Opening & Closing").tags, (QStringList{"Closed", "Open", odd}));
    expectPlaying({hallLate, 100, foyerOff, 0}, "renamed");
    shotOf("tag_sets_renamed");
    undo();
    EXPECT_EQ(listedSet("Opening").tags, (QStringList{"Closed", "Open", odd}));
    redo();

    ASSERT_TRUE(push(std::make_unique<DeleteTagsCommand>(engine(), bits({late}))));
    EXPECT_FALSE(Archive::getObject<Tag>(late, db).isValid());
    EXPECT_EQ(listedSet("Opening & Closing").tags, (QStringList{"Closed", "Open"}));
    EXPECT_FALSE(Archive::getObject<Scene>(hallLate, db)->hasTag(qint32(late)));
    EXPECT_FALSE(Archive::getObject<Lumek::SchedulingEvent>(lateEvening, db).isValid()) << "its evening went with it";
    EXPECT_TRUE(within([&] { return activeIn(openingSet) != late; }));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "the active tag deleted");
    EXPECT_FALSE(push(std::make_unique<DeleteTagsCommand>(engine(), bits({open}))))
        << "a set keeps two tags";

    undo();
    EXPECT_EQ(listedSet("Opening & Closing").tags, (QStringList{"Closed", "Open", odd}));
    EXPECT_TRUE(Archive::getObject<Scene>(hallLate, db)->hasTag(qint32(late)));
    EXPECT_TRUE(Archive::getObject<Lumek::SchedulingEvent>(lateEvening, db).isValid());
    click(chipOf(late));
    expectPlaying({hallLate, 100, foyerOff, 0}, "Late chosen after the undo");
    click(chipOf(closed));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "Closed chosen");
    setClock(QDate(2026, 3, 23), QTime(20, 0, 30));
    expectPlaying({hallLate, 100, foyerOff, 0}, "the evening's Late back with the undo");
    redo();
    EXPECT_EQ(listedSet("Opening & Closing").tags, (QStringList{"Closed", "Open"}));
    expectPlaying({hallClosed, 25, foyerOff, 0}, "the delete redone");

    QTemporaryDir folder;
    ASSERT_TRUE(ShellTest::saveAsAndReopen(folder.filePath(QStringLiteral("three tags.kmproj"))));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    EXPECT_EQ(listedSet("Opening & Closing").tags, (QStringList{"Closed", "Open"}));
    EXPECT_FALSE(Archive::getObject<Tag>(late, db).isValid());
    EXPECT_TRUE(UsageTracker::scenesWithTag(late, db).none());
}

// The opening set's "Open" made its default while the simulation plays:
// its scheduled opening goes, so nothing switches the set away from it and
// the spaces play its scenes; the undo brings the opening and "Closed" back.
TEST_F(TagSetsByHand, ADefaultTagMadeWhilePlaying)
{
    setClock(QDate(2026, 3, 23), QTime(8, 0));
    play();
    expectPlaying({hallClosed, 25, foyerOff, 0}, "closed at eight");
    ASSERT_TRUE(push(std::make_unique<ReorderTagCommand>(qint32(open), 0)));
    EXPECT_EQ(listedSet("Opening").tags, (QStringList{"Open", "Closed"}));
    EXPECT_FALSE(Archive::getObject<Lumek::SchedulingEvent>(opening, db).isValid());
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "Open is the default");
    EXPECT_TRUE(within([&] { return shownActiveTags() == std::vector<ObjectId>{open}; }));
    undo();
    EXPECT_EQ(listedSet("Opening").tags, (QStringList{"Closed", "Open"}));
    EXPECT_TRUE(Archive::getObject<Lumek::SchedulingEvent>(opening, db).isValid());
    expectPlaying({hallClosed, 25, foyerOff, 0}, "Closed is the default again");
    setClock(QDate(2026, 3, 23), QTime(9, 30));
    expectPlaying({hallOpen, 75, foyerOpen, 50}, "the opening at nine back");
}

// Four tags of a custom set, the last made its default, then the new default
// and the first one deleted together: the tag model's rows and the list
// keep the set's own order through the steps and their undo.
TEST_F(TagSetsByHand, DefaultTagsMovedAndTagsDeletedKeepTheSetsOrder)
{
    ObjectId set = none;
    ASSERT_TRUE(edit([&] { set = createTagSet(TagSet::Custom, engine()->flavour()); }));
    const std::vector<ObjectId> first = {Archive::getObject<TagSet>(set, db)->tagIds[0],
                                         Archive::getObject<TagSet>(set, db)->tagIds[1]};
    rename(Tag::ARRAY_ID, first[0], QStringLiteral("A"));
    rename(Tag::ARRAY_ID, first[1], QStringLiteral("B"));
    addTag(set, QStringLiteral("C"));
    const ObjectId d = addTag(set, QStringLiteral("D"));
    rename(TagSet::ARRAY_ID, set, QStringLiteral("Letters"));
    const QStringList abcd{"A", "B", "C", "D"}, dabc{"D", "A", "B", "C"};
    ASSERT_EQ(listedSet("Letters").tags, abcd);

    ASSERT_TRUE(push(std::make_unique<ReorderTagCommand>(qint32(d), 0)));
    EXPECT_EQ(modelRowsOf(set), dabc);
    EXPECT_EQ(listedSet("Letters").tags, dabc);

    ASSERT_TRUE(push(std::make_unique<DeleteTagsCommand>(engine(), bits({d, first[0]}))));
    EXPECT_EQ(modelRowsOf(set), (QStringList{"B", "C"}));
    EXPECT_EQ(listedSet("Letters").tags, (QStringList{"B", "C"}));
    undo();
    EXPECT_EQ(modelRowsOf(set), dabc);
    EXPECT_EQ(listedSet("Letters").tags, dabc);
    EXPECT_EQ(engine()->tagModel()->indexForTag(d).row(), 0);
    redo();
    undo();
    undo();
    EXPECT_EQ(modelRowsOf(set), abcd);
    EXPECT_EQ(listedSet("Letters").tags, abcd);
}

// The project full of tags: twenty sets, two hundred tags, names empty,
// very long and in other scripts. Every set gets a header, every tag a chip
// of its own inside the list, a long name shortened in its middle.
TEST_F(TagSetsByHand, AFullProjectOfTagsIsListedAndDrawn)
{
    std::vector<ObjectId> sets;
    for (auto it = Archive::objects<TagSet>(db); it.next();)
        sets.push_back(it->objectId());
    quint64 tags = 0;
    for (ObjectId set : sets)
        tags += Archive::getObject<TagSet>(set, db)->tagIds.size();
    const QString longName = QStringLiteral("A very long tag name ") + QString(80, QLatin1Char('x')) + QStringLiteral(" end");
    const QStringList names{QString(), longName, QStringLiteral("R&D"), QStringLiteral("\u591c\u9593\u7167\u660e"),
                            QStringLiteral("\u041d\u043e\u0447\u044c"), QStringLiteral("\u0644\u064a\u0644")};
    ASSERT_TRUE(edit([&] {
        for (int i = 0; i < 8; ++i, ++tags) {
            auto *tag = new Tag;
            tag->id.setName(names[i % names.size()]);
            const ObjectId id = addObject(Tag::ARRAY_ID, tag);
            LumekOperations::addTagToSet(*Archive::editObject<Tag>(id, db), openingSet);
        }
        while (sets.size() < 20) {
            const ObjectId set = createTagSet(TagSet::Custom, engine()->flavour());
            sets.push_back(set);
            tags += 2;
            for (int i = 0; i < 8 && tags < 200; ++i, ++tags) {
                auto *tag = new Tag;
                tag->id.setName(names[int((tags + i) % quint64(names.size()))]);
                const ObjectId id = addObject(Tag::ARRAY_ID, tag);
                LumekOperations::addTagToSet(*Archive::editObject<Tag>(id, db), set);
            }
        }
    }));
    ASSERT_EQ(Archive::getObject<TagSet>(sets.back(), db).isValid(), true);
    const std::vector<ListedSet> shown = listed();
    EXPECT_EQ(shown.size(), 20u);
    int chipsShown = 0;
    for (const ListedSet &set : shown)
        chipsShown += set.tags.size();
    EXPECT_EQ(chipsShown, 200);

    chips->parentWidget()->resize(700, 400);
    QCoreApplication::processEvents();
    QAbstractItemModel *model = chips->model();
    std::vector<QRect> taken;
    QModelIndex longChip;
    for (int s = 0; s < model->rowCount(); ++s) {
        const QModelIndex parent = model->index(s, 0);
        taken.push_back(chips->visualRect(parent));
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex chip = model->index(row, 0, parent);
            const QRect r = chips->visualRect(chip);
            EXPECT_TRUE(r.isValid());
            for (const QRect &other : taken)
                EXPECT_FALSE(r.intersects(other)) << chip.data().toString().toStdString();
            taken.push_back(r);
            if (chip.data().toString() == longName) {
                EXPECT_LT(r.width(), chips->fontMetrics().horizontalAdvance(longName));
                longChip = chip;
            }
        }
    }
    ASSERT_TRUE(longChip.isValid());

    // A short name is drawn whole in its chip, in the font chips draw their
    // names in, whatever its script.
    const QFont drawn = CardStyle().titleFont;
    for (const QString &name : names.mid(2)) {
        QModelIndex chip;
        for (int s = 0; s < model->rowCount() && !chip.isValid(); ++s)
            for (int row = 0; row < model->rowCount(model->index(s, 0)); ++row)
                if (model->index(row, 0, model->index(s, 0)).data().toString() == name)
                    chip = model->index(row, 0, model->index(s, 0));
        ASSERT_TRUE(chip.isValid());
        chips->scrollTo(chip);
        QCoreApplication::processEvents();
        const QRect r = chips->visualRect(chip);
        QImage whole(QSize(400, r.height()), QImage::Format_ARGB32);
        whole.fill(Qt::black);
        {
            QPainter painter(&whole);
            painter.setFont(drawn);
            painter.setPen(Qt::white);
            painter.drawText(whole.rect().adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
        }
        EXPECT_GE(inkWidth(chips->viewport()->grab().toImage(), r), inkWidth(whole, whole.rect()) - 2)
            << name.toStdString() << " in a chip of " << r.width();
    }
    chips->scrollTo(longChip);
    QCoreApplication::processEvents();
    chips->scrollTo(longChip);
    QCoreApplication::processEvents();
    shotOf("tag_sets_full");
    undo();
    EXPECT_LT(listed().size(), 20u);
}

} // namespace scheduled_days
