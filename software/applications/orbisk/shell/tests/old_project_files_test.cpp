// Project files as earlier versions of the program wrote them, and damaged
// ones, opened through the program's own Open: what the user then has, what
// a save makes of it, and what stays untouched when the open fails.
#include "old_project_support.h"
#include "shell_test_support.h"
#include "unanswered_modals.h"

#include "app_test_support.h"
#include "file_test_support.h"

#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/landing_widget.h"

#include "lx_objects/gui_features.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/resource_keys.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using AppTestSupport::ModalScript;
using TestSupport::readFile;
using TestSupport::writeFile;
using namespace OldFiles;

namespace {

// Builds project files from single values at a chosen version, opens them through the application
// and compares the objects in the database with values spelled out in each test. Record bodies are
// framed by arrayFile, collected in an OldProject and packed to disk by the fixture's written().
// The upgrade tests run their checks after the open and again after a save and reopen, so an
// upgrade that is lost or repeated fails. The damage test instead keeps one good project open and
// checks it after each refused open.
QByteArray featuresBody(const std::map<int, int> &states)
{
    Bytes w;
    // Count, key and state take one byte each. The map writes the keys in rising order and cannot
    // repeat one.
    w.u8(quint8(states.size()));
    for (const auto &entry : states)
        w.u8(quint8(entry.first)).u8(quint8(entry.second));
    return w.bytes();
}

// This record is only there to be dropped: the 61 file carries it, and after the open the lookup
// must find nothing.
QByteArray resourceKeysBody()
{
    return Bytes().u32(0).tag(8).u32(1).u32(5).s(QStringLiteral("plan.png")).bytes();
}

class OldProjectFiles : public ::testing::Test
{
protected:
    ShellTest::UnansweredModals unanswered;
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    QString inFolder(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }
    QString written(const QString &name, const OldProject &project)
    {
        const QString path = inFolder(name);
        writeFile(path, project.pack(folder.path()));
        return path;
    }
    // The member hides the free function of the same name, so the call has to be qualified.
    void saveAndReopen(const QString &path) { OldFiles::saveAndReopen(app, path); }
    uint32_t db() const { return uint32_t(app.project()->dbId()); }
    template <typename T> Archive::ObjectPtr<T> misc(Archive::ObjectId id) const
    {
        // The objects of misc.wrel share array 0, each under its own id, so callers name the type
        // together with the id. A missing object gives a pointer that tests false, which the
        // resource key check relies on.
        return Archive::ObjectPtr<T>(Archive::getObject(0, id, db()));
    }
    bool onLandingPage() const { return gui()->stack()->currentWidget() == gui()->landingPage(); }
    bool onProjectPage() const { return gui()->stack()->currentWidget() == gui()->projectPage(); }
    LumekGui *gui() const { return app.engine()->gui(); }

    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
};

} // namespace

TEST_F(OldProjectFiles, OlderVersionsOpenUpgradedAndSaveAsCurrent)
{
    struct Case
    {
        quint16 version;
        // The 465 case shows the flags as stored, 0x06. Bit 5 is 0x20, which makes 0x26 for 150
        // and 300. The 61 file has no flags of its own and ends with bit 5 on top of 0x02.
        quint32 resourceFlags; // after the open
        quint16 lengthUnit;
        // The streams hold 400 by 300 with a grid of 25. Ten times that is 4000 by 3000 and 250,
        // for 61 up to 300; 465 keeps the stored size.
        QSize canvas;
        quint32 gridSpacing;
        // All three are stored as 0. The 61 and 150 files come out with 32 and 37 at 1; 43 becomes
        // 2 up to 300; the 465 file keeps its zeros.
        int timelineAudio, remoteSite, scheduling; // features 32, 37, 43
        // Only the last case names another header, so the others can leave this out.
        quint16 headerVersion = 4;
    };
    // Flags below 465 gain bit 5; canvases below 304 were a tenth of the
    // size; files below 80 and 300 lack the flags and the unit.
    const Case cases[] = {
        {61, 0x22, 2, {4000, 3000}, 250, 1, 1, 2},
        {150, 0x26, 2, {4000, 3000}, 250, 1, 1, 2},
        {300, 0x26, 3, {4000, 3000}, 250, 0, 0, 2},
        {465, 0x06, 3, {400, 300}, 25, 0, 0, 0},
        // A header without the edition byte belongs to the first edition.
        {300, 0x26, 3, {4000, 3000}, 250, 0, 0, 2, 3},
    };
    for (const Case &c : cases) {
        // Version 300 occurs twice, so the header version is part of the number, 3004 and 3003, as
        // it is part of the file names below.
        SCOPED_TRACE(c.version * 10 + c.headerVersion);
        OldProject old;
        old.headerVersion = c.headerVersion;
        std::vector<Slot> records = {
            {0, ProjectProperties::TYPE_CODE, propertiesBody(c.version, OldProperties())},
            {2, GuiFeatures::TYPE_CODE, featuresBody({{32, 0}, {37, 0}, {42, 2}, {43, 0}})},
        };
        if (c.version < 62)
            records.push_back({12, ResourceKeys::TYPE_CODE, resourceKeysBody()});
        old.files[QStringLiteral("misc.wrel")] = arrayFile(c.version, records);
        const QString path = written(QStringLiteral("v%1-%2.kmproj").arg(c.version).arg(c.headerVersion), old);
        // Taken before the open, to show both that the backup is a true copy and that the open
        // leaves the file alone.
        const QByteArray original = readFile(path);
        const QString backup = inFolder(QStringLiteral("v%1-%2 backup.kmproj").arg(c.version).arg(c.headerVersion));

        {
            ModalScript script;
            // Two dialogs are expected, the offer of a backup and then the file dialog. The count
            // of two below would reveal a third.
            script.click(QStringLiteral("Save")).pick(backup);
            ASSERT_TRUE(app.openProjectFile(path));
            ASSERT_EQ(script.seen.size(), 2u);
            EXPECT_EQ(script.seen[0].title, "Save a backup");
        }
        EXPECT_EQ(readFile(backup), original);
        EXPECT_EQ(readFile(path), original) << "opening changes nothing on disk";
        EXPECT_TRUE(onProjectPage());
        EXPECT_TRUE(gui()->isWindowModified()) << "the upgrade is an unsaved change";

        auto expectUpgraded = [&] {
            const auto properties = misc<ProjectProperties>(ProjectProperties::OBJECT_ID);
            ASSERT_TRUE(properties);
            EXPECT_EQ(properties->projectName, "Harbour walk");
            EXPECT_EQ(properties->notes, "Quay lights\nand the bridge");
            EXPECT_EQ(properties->resourceFlags, c.resourceFlags);
            EXPECT_EQ(properties->lengthUnit, c.lengthUnit);
            EXPECT_EQ(properties->canvas.size, c.canvas);
            EXPECT_EQ(properties->canvas.gridSpacing, c.gridSpacing);
            EXPECT_EQ(properties->networkPrimaryController, 0xFFFFFFFFu) << "the project has no controller 7";
            EXPECT_EQ(properties->scriptApiLevel, 1);
            const auto features = misc<GuiFeatures>(GuiFeatures::OBJECT_ID);
            ASSERT_TRUE(features);
            EXPECT_EQ(features->getFeature(32), c.timelineAudio);
            EXPECT_EQ(features->getFeature(37), c.remoteSite);
            EXPECT_EQ(features->getFeature(43), c.scheduling);
            // Feature 42 is the control: it is written as 2 and no version may change it.
            EXPECT_EQ(features->getFeature(42), 2);
            EXPECT_FALSE(misc<ResourceKeys>(ResourceKeys::OBJECT_ID)) << "old resource keys are gone";
        };
        expectUpgraded();

        // Nothing is upgraded twice.
        saveAndReopen(path);
        EXPECT_NE(readFile(path), original);
        // The save clears the mark, and opening a file in the current format must not set it
        // again.
        EXPECT_FALSE(gui()->isWindowModified());
        // The canvas would show a repeated upgrade most plainly, with 40000 by 30000 in place of
        // 4000 by 3000.
        expectUpgraded();
        ASSERT_TRUE(app.closeProject());
        // Events that the close has posted are handled before the next case opens its file.
        QCoreApplication::processEvents();
    }
}

TEST_F(OldProjectFiles, DamagedFilesLeaveTheOpenProjectAndTheFileAlone)
{
    // Each call builds a new project, so what one case spoils does not reach the next. Feature 43
    // at 2 is the mark by which the open project is recognised further down.
    auto current = [] {
        OldProject project;
        project.files[QStringLiteral("misc.wrel")] = arrayFile(
            505, {{0, ProjectProperties::TYPE_CODE, propertiesBody(505, OldProperties())},
                  {2, GuiFeatures::TYPE_CODE, featuresBody({{43, 2}})}});
        return project;
    };
    // The user works on a sound project while trying the damaged ones.
    const QString good = written(QStringLiteral("good.kmproj"), current());
    ASSERT_TRUE(app.openProjectFile(good));
    // The folder that holds the open project's working folder. The working folder of a failed open
    // is looked for beside it.
    const QString projects = QFileInfo(app.project()->folderPath()).path();
    const QString title = gui()->windowTitle();

    // A change is made to the project before it is packed, damage to the packed bytes. Each case
    // fills in one of the two; an empty function tests false and is skipped.
    struct Case
    {
        const char *name;
        std::function<void(OldProject &)> change;
        std::function<void(QByteArray &)> damage;
    };
    // The argument counts the bytes taken off the end, not those left. It is captured by value
    // because the returned function runs after cutMisc is done.
    auto cutMisc = [](int keep) {
        return [keep](OldProject &p) {
            QByteArray &misc = p.files[QStringLiteral("misc.wrel")];
            misc.chop(keep);
        };
    };
    // A gzip stream ends with four bytes of checksum and four of length. The sixth byte from the
    // end lies in the checksum and the second in the length, so the compressed data itself stays
    // whole and only a check of these eight bytes can notice.
    const Case cases[] = {
        {"gzip checksum", {}, [](QByteArray &b) { b[b.size() - 6] = char(b.at(b.size() - 6) ^ 0x20); }},
        {"gzip length", {}, [](QByteArray &b) { b[b.size() - 2] = char(b.at(b.size() - 2) ^ 0x01); }},
        {"no database information", [](OldProject &p) { p.withInfo = false; }, {}},
        {"last record cut short", cutMisc(3), {}},
        {"record cut inside its values", cutMisc(6), {}},
        {"unknown class", [](OldProject &p) {
             // The body is a sound features record; only its type code belongs to no class.
             p.files[QStringLiteral("misc.wrel")] = arrayFile(505, {{2, 9999, featuresBody({{43, 2}})}});
         }, {}},
        {"one id twice", [](OldProject &p) {
             // Both records are well formed by themselves and differ in content, so taking either
             // one would lose the other.
             p.files[QStringLiteral("misc.wrel")] = arrayFile(
                 505, {{2, GuiFeatures::TYPE_CODE, featuresBody({{43, 2}})}, {2, GuiFeatures::TYPE_CODE, featuresBody({})}});
         }, {}},
        {"header too new", [](OldProject &p) { p.headerVersion = 5; }, {}},
        {"header of another program", [](OldProject &p) { p.headerVersion = 2; }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OldProject project = current();
        if (c.change)
            c.change(project);
        QByteArray bytes = project.pack(folder.path());
        if (c.damage)
            c.damage(bytes);
        const QString path = inFolder(QStringLiteral("damaged.kmproj"));
        writeFile(path, bytes);

        ModalScript script;
        // One message, closed with OK, is all that a refused open may show; the count below holds
        // it to that.
        script.click(QStringLiteral("OK"));
        if (app.openProjectFile(path)) {
            ADD_FAILURE() << "the damaged file opened";
            // Keeps the remaining cases meaningful: with the mark cleared, the good project can be
            // opened again without a question about unsaved changes, and the next case starts from
            // it.
            app.setProjectModified(false);
            ASSERT_TRUE(app.openProjectFile(good));
            continue;
        }
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_FALSE(script.seen[0].informative.isEmpty()) << "the reason is shown";
        EXPECT_EQ(readFile(path), bytes);
        EXPECT_EQ(app.project()->filePath(), good) << "the open project stays";
        EXPECT_EQ(gui()->windowTitle(), title);
        EXPECT_TRUE(onProjectPage());
        // The runtime belongs to the project that was open before, so a failed open must not have
        // stopped it on the way.
        EXPECT_TRUE(app.engine()->runtimeRunning());
        // Read from the database, not from the window, so this shows that the open project's data
        // is still there and still its own.
        const auto features = misc<GuiFeatures>(GuiFeatures::OBJECT_ID);
        ASSERT_TRUE(features);
        EXPECT_EQ(features->getFeature(43), 2);
        // Nothing of the failed open keeps its working folder locked.
        const QString working = projects + QLatin1Char('/') + WorkingFolder::folderName(path, project.uuid);
        QLockFile lock(working + QStringLiteral("/.lock"));
        // Either the folder is gone or its lock can be had at once, without waiting. The lock
        // taken here is released when the QLockFile goes out of scope, before the next case.
        EXPECT_TRUE(!QFileInfo::exists(working) || lock.tryLock(0));
    }
}

TEST_F(OldProjectFiles, ScheduleEventsEndingAtAnAstronomicalTimeKeepTheirEnd)
{
    // Before 368 an event's end at sunset carried no date; the upgrade works
    // it out on the start day from the project's location (Dublin: sunset on
    // 1 March near 18:10).
    const QDate day(2027, 3, 1);
    // These values go into the stream as they are, so they cannot be renumbered.
    enum End : quint8 { Fixed = 1, Astronomical = 2 };
    auto event = [&](const QTime &start, End end) {
        Bytes w;
        w.date(day).b(false).time(start).u8(end);
        // A fixed end carries its own date and time.
        if (end == Fixed)
            w.date(day).time(QTime(23, 30)).u8(1);
        // 0x258 is 2 * 256 + 88 = 600. No date is written on this branch, so the end day can only
        // come from the upgrade.
        if (end == Astronomical)
            w.u8(3).raw(QByteArray::fromHex("0000000000000258")); // sunset + 600 s
        w.tag(364).u8(5); // once
        // The target's id, which the checks read back as 4.
        w.u32(4);
        return w.bytes();
    };
    // With sunset near 18:10 and 600 s added, the end falls near 18:20. A start at 20:00 has
    // missed it that day, so the event ends on 2 March; a start at 12:00 still meets it on 1
    // March.
    QByteArray evening = event(QTime(20, 0), Astronomical);
    QByteArray noon = event(QTime(12, 0), Astronomical);
    // The control: an end that already has its date must come through unchanged.
    QByteArray fixed = event(QTime(20, 0), Fixed);
    OldProject old;
    old.files[QStringLiteral("misc.wrel")] =
        arrayFile(367, {{0, ProjectProperties::TYPE_CODE, propertiesBody(367, OldProperties())}});
    old.files[QStringLiteral("schedule.wrel")] =
        arrayFile(367, {{0, Lumek::SchedulingEvent::TYPE_CODE, evening},
                        {1, Lumek::SchedulingEvent::TYPE_CODE, noon},
                        {2, Lumek::SchedulingEvent::TYPE_CODE, fixed}});
    const QString path = written(QStringLiteral("schedule.kmproj"), old);
    {
        ModalScript script;
        script.click(QStringLiteral("Ignore"));
        ASSERT_TRUE(app.openProjectFile(path));
    }
    auto expectEnds = [&] {
        auto extent = [&](Archive::ObjectId id) {
            const auto stored = Archive::getObject<Lumek::SchedulingEvent>(id, db());
            EXPECT_TRUE(stored && stored->targetId == 4u) << id;
            // A missing event gives an empty extent, so the comparisons that follow fail instead
            // of reading through a null pointer.
            return stored ? stored->extent : Scheduling::Extent();
        };
        // Both events were stored with the same end; only the end date worked out for them may
        // differ.
        for (Archive::ObjectId id : {0u, 1u}) {
            SCOPED_TRACE(id);
            const Scheduling::Extent e = extent(id);
            EXPECT_EQ(e.endType, Scheduling::EventEndType::Astronomical);
            EXPECT_EQ(e.endAstro.kind, Scheduling::AstroType::Sunset);
            EXPECT_EQ(e.endAstro.offset, 600);
        }
        EXPECT_EQ(extent(0).getEndDate(), day.addDays(1)) << "sunset after 20:00 is the next day's";
        EXPECT_EQ(extent(1).getEndDate(), day);
        const Scheduling::Extent f = extent(2);
        EXPECT_EQ(f.endType, Scheduling::EventEndType::DateTime);
        EXPECT_EQ(f.endDate, day);
        EXPECT_EQ(f.endTime, QTime(23, 30));
    };
    expectEnds();
    saveAndReopen(path);
    expectEnds();
}

TEST_F(OldProjectFiles, LayoutsOfOlderVersionsBecomeSpaces)
{
    // Below 300 a plan was a layout; each becomes a space of the layout's
    // number and outline, its canvas ten times the size.
    Bytes layout;
    // The number 3 and the slot 1 differ on purpose of the check: the space must take the id from
    // the slot and the number from the record. The line break in the name comes back as a space.
    layout.u32(3).s(QStringLiteral("Ground\nfloor"));
    canvasRecord(layout, 250, QSize(400, 300), 25);
    OldProject old;
    old.files[QStringLiteral("misc.wrel")] =
        arrayFile(250, {{0, ProjectProperties::TYPE_CODE, propertiesBody(250, OldProperties())}});
    old.files[QStringLiteral("layout.wrel")] = arrayFile(250, {{1, Layout::TYPE_CODE, layout.bytes()}});
    const QString path = written(QStringLiteral("layouts.kmproj"), old);
    {
        ModalScript script;
        script.click(QStringLiteral("Ignore"));
        ASSERT_TRUE(app.openProjectFile(path));
    }
    auto expectSpace = [&] {
        const auto plan = Archive::getObject<Layout>(1, db());
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->id.number(), 3u);
        EXPECT_EQ(plan->id.name(), "Ground floor");
        EXPECT_EQ(plan->canvas.size, QSize(4000, 3000));
        EXPECT_EQ(plan->canvas.gridSpacing, 250u);
        // The plan itself stays in its old array and points to the new space.
        EXPECT_EQ(plan->spaceId, 1u);
        const auto space = Archive::getObject<Space>(1, db());
        ASSERT_TRUE(space);
        EXPECT_EQ(space->id.number(), 3u);
        // The space takes over the layout's number but not its name.
        EXPECT_EQ(space->name(), QString());
        // The outline keeps the old measure of 400 by 300, while the plan's canvas grows to 4000
        // by 3000.
        EXPECT_EQ(QPolygonF(space->outline).boundingRect(), QRectF(0, 0, 400, 300));
        // front() and back() need at least one point, so an empty outline has to stop the check
        // here.
        ASSERT_FALSE(space->outline.isEmpty());
        EXPECT_EQ(space->outline.front(), space->outline.back()) << "the outline is closed";
        // After the reopen this also shows that no second space was made for the same layout.
        EXPECT_EQ(Archive::arrayObjectCount(Space::ARRAY_ID, db()), 1u);
    };
    expectSpace();
    saveAndReopen(path);
    expectSpace();
}

TEST_F(OldProjectFiles, PowerSuppliesOfOlderVersionsGetNumbersAndTheirModels)
{
    // Below 34 supplies were unnumbered, below 100 their model an index
    // into a fixed list: 9 a 16-port chromasic supply, 13 one the library
    // lacks, 25 none at all.
    auto supply = [](quint32 model, quint32 number, const QString &name) {
        // The fields stand in stream order: model, address, number, name, second text. A number of
        // 0 stands for a supply without one.
        return Bytes().u32(model).u32(0x0A000105).u32(number).s(name).s(QStringLiteral("roof")).bytes();
    };
    OldProject old;
    old.files[QStringLiteral("misc.wrel")] =
        arrayFile(33, {{0, ProjectProperties::TYPE_CODE, propertiesBody(33, OldProperties())}});
    old.files[QStringLiteral("kinet_power_supply.wrel")] =
        arrayFile(33, {{0, KinetPowerSupply::TYPE_CODE, supply(9, 0, QStringLiteral("Facade"))},
                       {1, KinetPowerSupply::TYPE_CODE, supply(13, 2, QStringLiteral("Lobby\nwest"))},
                       {2, KinetPowerSupply::TYPE_CODE, supply(25, 0, QStringLiteral("Spare"))}});
    const QString path = written(QStringLiteral("supplies.kmproj"), old);
    {
        ModalScript script;
        script.click(QStringLiteral("Ignore"));
        ASSERT_TRUE(app.openProjectFile(path));
    }
    // Makes the comparison blind to case, blanks and punctuation. Lower case has to come first,
    // since the pattern would otherwise strip the capitals.
    auto normalised = [](QString text) {
        text = text.toLower();
        text.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
        return text;
    };
    struct Expected
    {
        quint32 number;
        QString name;
        quint32 ports;
        quint8 protocol;
        bool chromasic;
    };
    // Rows are in the order of the object ids. The highest number in the file is 2, so the two
    // supplies with 0 get 3 and 4 in turn, and the one that has 2 keeps it.
    const Expected expected[] = {
        {3, QStringLiteral("Facade"), 16, 2, true},
        {2, QStringLiteral("Lobby west"), 1, 2, false},
        {4, QStringLiteral("Spare"), 0, 2, false},
    };
    auto expectSupplies = [&] {
        for (quint32 id = 0; id < 3; ++id) {
            SCOPED_TRACE(id);
            const auto s = Archive::getObject<KinetPowerSupply>(id, db());
            ASSERT_TRUE(s);
            EXPECT_EQ(s->userId.number(), expected[id].number);
            EXPECT_EQ(s->userId.name(), expected[id].name);
            EXPECT_EQ(s->ports, expected[id].ports);
            EXPECT_EQ(s->protocol, expected[id].protocol);
            // The option is set for the chromasic model and for neither of the others.
            EXPECT_EQ(s->protocolOption, expected[id].chromasic);
            EXPECT_EQ(s->address, 0x0A000105u);
            EXPECT_EQ(s->secondText, "roof");
        }
        // Only supply 0 has a model that the library knows, so only its name is compared.
        EXPECT_EQ(normalised(Archive::getObject<KinetPowerSupply>(0, db())->typeName), "spds480ca75v")
            << "the library's name of the model";
    };
    expectSupplies();
    saveAndReopen(path);
    expectSupplies();
}
