/*
 * Tests the Yix records: playlists with their polymorphic actions, projects, panoramas, media,
 * passwords and view states. wordsOf writes a record into a memory stream and turns the tokens
 * into words, so tests can check the exact order of tags and values; the round-trip helpers check
 * that a record survives reading. Crafted files, written value by value, cover repeated keys,
 * wrong entry tags and false counts. These repeat the records' stream layout by hand and must
 * follow it when it changes. samplePlaylist() is shared by several playlist tests, which rely on
 * the positions of its actions.
 */
#include "io_modules_streams.h"
#include "memory_stream.h"

#include "lx_objects/yix_panorama.h"
#include "lx_objects/yix_password_store.h"
#include "lx_objects/yix_playlist.h"
#include "lx_objects/yix_project.h"
#include "lx_objects/yix_records.h"
#include "lx_objects/yix_view_states.h"

#include "tarnix_core/archive/registry.h"

#include <memory>
#include <stdexcept>

using namespace IoModuleTestStreams;
using TestStreams::Kind;

namespace {

// The kinds and values a writer produced, as "kind:value" words.
template <class T> QStringList wordsOf(const T &object)
{
    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    object.write(out);
    QStringList words;
    for (const auto &token : out.tokens()) {
        // Only the two tag kinds keep their own word. All other tokens become "v", so the words
        // show order and value but not the width of a number.
        const char *kind = token.kind == Kind::Tag ? "tag" : token.kind == Kind::EndTag ? "end" : "v";
        // The two-argument form of arg() fills both places in one pass, so a percent sign inside a
        // value is not taken for a placeholder.
        words << QStringLiteral("%1:%2").arg(QLatin1String(kind), token.value.toString());
    }
    return words;
}

// Holds one empty entry and then one action of each of the six kinds. Tests address the jump at
// position 1 and the timeline at position 4, and expect the whole order as "JDMLIT", so new
// actions should not be put in between without changing them.
Yix::Playlist samplePlaylist()
{
    Yix::Playlist p;
    p.id = UserObjectId(4, QStringLiteral("Evening"));
    // A null pointer is a legal entry: it is streamed, cloned and counted like the others, so code
    // that walks the list must check for it.
    p.actions.push_back(nullptr);
    auto jump = std::make_unique<Yix::JumpPlayAction>();
    jump->target = 3;
    p.actions.push_back(std::move(jump));
    auto delay = std::make_unique<Yix::DelayPlayAction>();
    delay->delay = 250;
    p.actions.push_back(std::move(delay));
    p.actions.push_back(std::make_unique<Yix::MediaPlayAction>());
    auto timeline = std::make_unique<Yix::TimelinePlayAction>();
    timeline->timelineName = QStringLiteral("Dusk");
    timeline->timelineOption = -1;
    p.actions.push_back(std::move(timeline));
    p.actions.push_back(std::make_unique<Yix::IntensityPlayAction>());
    p.actions.push_back(std::make_unique<Yix::TriggerPlayAction>());
    p.idList = {1, 2};
    p.uuid = QUuid::createUuid();
    p.colour = 0xFF00FF00;
    return p;
}

// Adds one letter per visit, so the string shows both which overload accept() chose and in what
// order. Timeline uses L because T is taken by trigger.
struct KindRecorder : Yix::PlayActionVisitor
{
    QString seen;
    void visitJump(Yix::JumpPlayAction &) override { seen += "J"; }
    void visitMedia(Yix::MediaPlayAction &) override { seen += "M"; }
    void visitDelay(Yix::DelayPlayAction &) override { seen += "D"; }
    void visitTrigger(Yix::TriggerPlayAction &) override { seen += "T"; }
    void visitTimeline(Yix::TimelinePlayAction &) override { seen += "L"; }
    void visitIntensity(Yix::IntensityPlayAction &) override { seen += "I"; }
};

} // namespace

TEST(YixPlaylists, EntriesStreamUnderTheirOwnTags)
{
    Yix::Playlist p;
    p.actions.push_back(nullptr);
    p.actions.push_back(std::make_unique<Yix::JumpPlayAction>());
    p.actions.push_back(std::make_unique<Yix::DelayPlayAction>());
    const QStringList words = wordsOf(p);
    const int start = words.indexOf(QStringLiteral("tag:6"));
    // indexOf gives -1 when the tag is missing, and the slice below would then make no sense, so
    // the test stops here.
    ASSERT_GE(start, 0);
    // The ten words are tag 6 and the count, two for the empty entry under tag 18, and three each
    // for the jump and the delay. The number after tag 357 is the default jump target, 2147483647.
    EXPECT_EQ(words.mid(start, 10).join(' '),
              QStringLiteral("tag:6 v:3 tag:18 end:18 tag:357 v:2147483647 end:357 tag:359 v:0 end:359"));

    const Yix::Playlist copy = sameBytesRoundTrip(p);
    // The size has to be certain before the entries are indexed, hence an assertion that ends the
    // test.
    ASSERT_EQ(copy.actions.size(), 3u);
    EXPECT_EQ(copy.actions[0], nullptr);
    EXPECT_EQ(copy.actions[1]->typeCode(), 357u);
    EXPECT_EQ(copy.actions[2]->typeCode(), 359u);
}

TEST(YixPlaylists, RoundTripAndIndependentClone)
{
    Yix::Playlist source = samplePlaylist();
    source.setObjectId(9);
    const Yix::Playlist copy = sameBytesRoundTrip(source);
    EXPECT_EQ(copy.id, source.id);
    EXPECT_EQ(copy.uuid, source.uuid);
    ASSERT_EQ(copy.actions.size(), source.actions.size());
    // The cast is unchecked and depends on samplePlaylist() having the timeline at position 4.
    EXPECT_EQ(static_cast<Yix::TimelinePlayAction &>(*copy.actions[4]).timelineName, QStringLiteral("Dusk"));

    std::unique_ptr<Yix::Playlist> clone(source.clone());
    EXPECT_EQ(clone->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(clone->actions[0], nullptr);
    // Writing through the clone shows a deep copy: if the two lists shared their actions, the
    // source's target would change from 3 to 99.
    static_cast<Yix::JumpPlayAction &>(*clone->actions[1]).target = 99;
    EXPECT_EQ(static_cast<Yix::JumpPlayAction &>(*source.actions[1]).target, 3);
    EXPECT_NE(clone->actions[1].get(), source.actions[1].get());

    Yix::Playlist assigned;
    // Assignment copies the content but leaves the receiver's object id alone: it stays 2 although
    // the source has 9.
    assigned.setObjectId(2);
    assigned = source;
    EXPECT_EQ(assigned.objectId(), 2u);
    EXPECT_EQ(bytesOf(assigned), bytesOf(source));
    EXPECT_NE(assigned.actions[2].get(), source.actions[2].get());
}

TEST(YixPlaylists, EntriesThatAreNoPlayActionEndTheRead)
{
    struct Case
    {
        quint32 tag;
        std::string error;
    };
    // Tag 356 is known to the registry but abstract, so it gets a message of its own. The other
    // three fail in the lookup itself.
    const Case cases[] = {
        {356, "Trying to make an abstract object, id 356"},
        {350, "Bad registry lookup, id 350"},
        {380, "Bad registry lookup, id 380"},
        {9999, "Bad registry lookup, id 9999"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        // A playlist whose one entry carries the case's tag.
        const QString crafted = writeFile(dir, [&](OutStream &out) {
            // This header has to match what Playlist reads before its actions. With a value
            // missing or too many, the read would fail earlier and with another message than the
            // one expected.
            out.beginTag(441, false);
            UserObjectId().stream(out);
            out << qint8(0) << quint32(0) << quint8(0) << quint32(0) << qint32(0);
            out.beginTag(6, true);
            // With a count of one, the next thing read is the entry's tag, which is the value
            // under test.
            out << quint32(1);
            out.beginTag(c.tag, false);
            out << qint32(1);
        });
        Yix::Playlist p;
        try {
            readFile(crafted, p);
            // Reached only when the read did not throw; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << c.tag << " was read";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(e.what(), c.error);
        }
        // The failed entry must not stay behind in the list, not even as an empty one.
        EXPECT_TRUE(p.actions.empty()) << c.tag;
    }
}

TEST(YixPlaylists, PlayActionsAnswerTheirKind)
{
    const Yix::Playlist p = samplePlaylist();
    KindRecorder recorder;
    QString kinds;
    for (const auto &action : p.actions) {
        // The sample's first entry is empty and has nothing to call.
        if (!action)
            continue;
        action->accept(recorder);
        kinds += QStringLiteral("%1%2 ").arg(action->kind()).arg(action->isImmediate() ? "i" : "w");
        // clone() hands over a raw pointer that the caller must own, so it goes into a unique_ptr;
        // the result of cloneOwned() is used only within its statement.
        std::unique_ptr<Yix::PlayAction> copy(action->clone());
        EXPECT_EQ(copy->typeCode(), action->typeCode());
        EXPECT_EQ(action->cloneOwned()->typeCode(), action->typeCode());
        // Creating an action from its own type code checks that the registry entry and typeCode()
        // agree for each kind.
        std::unique_ptr<Yix::PlayAction> made(static_cast<Yix::PlayAction *>(Archive::Registry::create(action->typeCode())));
        EXPECT_EQ(made->typeCode(), action->typeCode());
    }
    EXPECT_EQ(recorder.seen, QStringLiteral("JDMLIT"));
    // Each word is the kind number and whether the action is immediate: the jump is "2i", while
    // the delay "1w" and the media action "0w" are not immediate. The order is that of the sample
    // and not of the numbers.
    EXPECT_EQ(kinds, QStringLiteral("2i 1w 0w 4i 5i 3i "));
    EXPECT_EQ(Yix::JumpPlayAction().target, 2147483647);
    EXPECT_EQ(Yix::IntensityPlayAction().level, 100u);
    EXPECT_EQ(Yix::MediaPlayAction().mediaId, 0xFFFFFFFFu);
    const Yix::Playlist made;
    EXPECT_EQ(std::make_tuple(made.reference1, made.setting4, made.reference2, made.colour),
              std::make_tuple(0xFFFFFFFFu, 2000, 0xFFFFFFFFu, 0xFF000000u));
}

TEST(YixProject, PairsAreKeptInOrderAndRepeatsMerge)
{
    Yix::Project project;
    project.name = QStringLiteral("Site");
    project.uuid = QUuid::createUuid();
    project.value = 7;
    // The pairs are given out of order on purpose. The set sorts them by first and then second
    // number, so they are written as 1 3, 1 5, 2 1.
    project.pairSets[5] = {{2, 1}, {1, 5}, {1, 3}};
    project.pairSets[0xFFFFFFFF] = {{0xFFFFFFFF, 0}, {1, 0}};
    project.pairTexts[{1, 2}] = QStringLiteral("a");
    const QStringList words = wordsOf(project);
    // Reads as key 5, then under tag 9 the count 3 and the sorted pairs.
    EXPECT_TRUE(words.join(' ').contains(QStringLiteral("v:5 tag:9 v:3 v:1 v:3 v:1 v:5 v:2 v:1 end:9")));
    const Yix::Project copy = sameBytesRoundTrip(project);
    EXPECT_EQ(copy.pairSets, project.pairSets);
    EXPECT_EQ(copy.pairTexts, project.pairTexts);
    EXPECT_EQ(copy.value, 7u);

    // A repeated key starts its set again; a repeated pair text takes the later string.
    QTemporaryDir dir;
    const QString path = writeFile(dir, [](OutStream &out) {
        out << QString() << QUuid() << QUuid() << quint32(0) << QString();
        out.beginTag(8, true);
        // Announces two map entries, and both use key 1. The first holds the pair 4 4 twice, the
        // second holds 6 6; only the second set is left after reading.
        out << quint32(2) << quint32(1);
        out.beginTag(9, true);
        out << quint32(2) << quint32(4) << quint32(4) << quint32(4) << quint32(4);
        out.endTag(9);
        out << quint32(1);
        out.beginTag(9, true);
        out << quint32(1) << quint32(6) << quint32(6);
        out.endTag(9);
        out.endTag(8);
        out.beginTag(8, true);
        // Two texts follow for the same pair 1 1, so the map ends up with one entry and the later
        // "y".
        out << quint32(2) << quint32(1) << quint32(1) << QStringLiteral("x") << quint32(1) << quint32(1)
            << QStringLiteral("y");
        out.endTag(8);
    });
    // The target starts out filled. The comparison below therefore also shows that reading clears
    // old content, since keys 5 and 0xFFFFFFFF must be gone.
    Yix::Project read = project;
    readFile(path, read);
    EXPECT_EQ(read.pairSets, (std::map<quint32, std::set<Yix::Project::Pair>>{{1, {{6, 6}}}}));
    EXPECT_EQ(read.pairTexts.size(), 1u);
    EXPECT_EQ(read.pairTexts.begin()->second, QStringLiteral("y"));
}

TEST(YixRecords, DefaultsAndRoundTrips)
{
    const Yix::Panorama panorama;
    EXPECT_EQ(std::make_tuple(panorama.canvasSize, panorama.backgroundColour, panorama.gridVisible,
                              panorama.gridColour, panorama.gridSpacing, panorama.gridSubdivisions),
              std::make_tuple(QSize(1920, 1080), 0xFFFFFFFFu, true, 0xFFA0A0A4u, 24u, 4u));
    const Yix::OverrideProperties override;
    EXPECT_EQ(std::make_tuple(override.byte1, override.byte2, override.byte3, override.number1, override.number2,
                              override.flag, override.colour, override.byte4),
              std::make_tuple(quint8(3), quint8(4), quint8(10), 15u, 18u, true, 0xFF000000u, quint8(0)));
    const Yix::MediaResource media;
    EXPECT_EQ(std::make_tuple(media.key.keyA, media.key.keyC, media.reference, media.setting),
              std::make_tuple(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 254u));
    EXPECT_EQ(Yix::PanoramaContentInstance().setting, 254);
    EXPECT_EQ(Yix::User().setting1, 255);

    Yix::MediaResource m;
    m.key = {1, 2, 3};
    m.value1 = 4;
    m.value2 = 5;
    m.uuid = QUuid::createUuid();
    m.text = QStringLiteral("clip");
    const Yix::MediaResource mediaCopy = sameBytesRoundTrip(m);
    EXPECT_EQ(std::make_tuple(mediaCopy.key.keyB, mediaCopy.value2, mediaCopy.uuid), std::make_tuple(2u, 5u, m.uuid));

    Yix::OverrideProperties o;
    o.byte3 = 1;
    o.colour = 0x80123456;
    o.byte4 = 7;
    o.text = QStringLiteral("t");
    o.setObjectId(3);
    const Yix::OverrideProperties overrideCopy = sameBytesRoundTrip(o);
    EXPECT_EQ(std::make_tuple(overrideCopy.byte3, overrideCopy.colour, overrideCopy.byte4),
              std::make_tuple(quint8(1), 0x80123456u, quint8(7)));
    // Reads the bytes of a record with object id 3 into one with id 6. The id must stay 6, because
    // it belongs to the object and does not come from the stream.
    Yix::OverrideProperties placed;
    placed.setObjectId(6);
    const QByteArray bytes = bytesOf(o);
    QTemporaryDir dir;
    QFile file(dir.filePath("o.wrel"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the data to disk before readFile opens the file by its name.
    file.close();
    readFile(file.fileName(), placed);
    EXPECT_EQ(placed.objectId(), 6u);

    Yix::PasswordStore store;
    // Entries are added out of order to show the key order: device type first, then serial, which
    // gives 1Z, 3A, 3B.
    store.entries[{3, QStringLiteral("B")}] = {QStringLiteral("admin"), QStringLiteral("pw")};
    store.entries[{3, QStringLiteral("A")}] = {QStringLiteral("op"), QString()};
    store.entries[{1, QStringLiteral("Z")}] = {QString(), QStringLiteral("z")};
    const Yix::PasswordStore storeCopy = sameBytesRoundTrip(store);
    QStringList order;
    for (const auto &entry : storeCopy.entries)
        order << QString::number(entry.first.deviceType) + entry.first.serial;
    EXPECT_EQ(order.join(' '), QStringLiteral("1Z 3A 3B"));
    std::unique_ptr<Yix::PasswordStore> clone(store.clone());
    EXPECT_EQ(clone->entries.size(), 3u);
}

TEST(YixViewStates, StreamsAndDefaults)
{
    const Yix::ProjectViewState made;
    // An empty map still writes its tags and a count of 0; the default number 1 and flag true
    // follow.
    EXPECT_EQ(wordsOf(made).join(' '), QStringLiteral("tag:8 v:0 end:8 v:1 v:true"));
    Yix::ProjectViewState view;
    view.values = {{1, -5}, {65535, 7}};
    view.number = 9;
    view.flag = false;
    const Yix::ProjectViewState viewCopy = sameBytesRoundTrip(view);
    EXPECT_EQ(viewCopy.values, view.values);
    EXPECT_EQ(std::make_tuple(viewCopy.number, viewCopy.flag), std::make_tuple(quint16(9), false));

    Yix::PanoramaViewState panorama;
    panorama.tabs = {3, 1};
    panorama.currentTab = 1;
    panorama.planTransforms[3] = {250, QPointF(1.5, -2), true};
    panorama.planTransforms[1] = {};
    const Yix::PanoramaViewState panoramaCopy = sameBytesRoundTrip(panorama);
    EXPECT_EQ(panoramaCopy.tabs, panorama.tabs);
    EXPECT_EQ(panoramaCopy.currentTab, 1u);
    EXPECT_EQ(panoramaCopy.planTransforms, panorama.planTransforms);
    EXPECT_EQ(wordsOf(Yix::PanoramaViewState()).join(' '),
              QStringLiteral("tag:6 v:0 end:6 v:4294967295 tag:8 v:0 end:8"));
    // Plan entries of files before 32 hold no flag and read as set.
    for (quint16 version : {31, 32}) {
        TestStreams::MemoryOutStream out(version);
        Yix::PanoramaViewState old;
        // The flag is false here, so a true after reading can only be the default for old files
        // and not the written value.
        old.planTransforms[2] = {100, QPointF(), false};
        old.write(out);
        TestStreams::Tokens tokens = out.tokens();
        // The writer puts out the flag for version 31 too, so it is cut out by hand to imitate an
        // old file. The position counts from the end and shifts if the layout behind the flag
        // changes.
        if (version < 32)
            tokens.erase(tokens.end() - 3); // the flag
        TestStreams::MemoryInStream in(version, tokens);
        Yix::PanoramaViewState read;
        read.read(in);
        // Tokens left over would mean that the reader skipped a value of its version.
        EXPECT_TRUE(in.atEnd());
        // Version 31 has no stored flag and gives true; version 32 gives back the stored false.
        EXPECT_EQ(read.planTransforms.at(2).flag, version < 32) << version;
    }

    const Yix::ScheduleViewState schedule;
    EXPECT_EQ(std::make_tuple(schedule.location.latitude[0], schedule.location.longitude[0],
                              schedule.location.locationFlag),
              std::make_tuple(quint8(255), quint8(255), false));
    Yix::ScheduleViewState placed;
    // The named field and the byte index reach the same storage: degrees is byte 1, as the check
    // on latitude[1] below shows, and not byte 0.
    placed.location.latitude.degrees = 52;
    placed.location.utcOffsetMinutes = -60;
    placed.location.timeZoneName = QStringLiteral("Zone");
    placed.location.dstEnd.month = 10;
    placed.location.dstEnd.minuteOfDay = 180;
    placed.location.locationFlag = true;
    const Yix::ScheduleViewState scheduleCopy = sameBytesRoundTrip(placed);
    EXPECT_EQ(scheduleCopy.location.latitude[1], 52);
    EXPECT_EQ(scheduleCopy.location.utcOffsetMinutes, -60);
    EXPECT_EQ(scheduleCopy.location.timeZoneName, QStringLiteral("Zone"));
    EXPECT_EQ(std::make_tuple(scheduleCopy.location.dstEnd.month, scheduleCopy.location.dstEnd.minuteOfDay),
              std::make_tuple(quint8(10), quint16(180)));
    EXPECT_TRUE(scheduleCopy.location.locationFlag);
    // The sum is 2 tag words, 8 bytes, 1 offset, 1 name, 10 rule values and 1 flag, which makes
    // 23. A new field in the location changes it.
    EXPECT_EQ(wordsOf(schedule).size(), 23); // tags, 8 bytes, offset, name, 2 x 5 rule values, flag
}

TEST(YixRecords, DamagedCountsAreRefused)
{
    // Pairs a writer with the reader for the same record type; the two must fit, or the exception
    // could come from something other than the count.
    struct Case
    {
        const char *what;
        std::function<void(OutStream &)> write;
        std::function<void(const QString &)> read;
    };
    // In each case the data stops right after the count, so the reader is promised entries that do
    // not exist.
    const Case cases[] = {
        {"password store",
         [](OutStream &out) {
             out.beginTag(8, true);
             out << quint32(0x10000000);
         },
         [](const QString &path) {
             Yix::PasswordStore s;
             readFile(path, s);
         }},
        {"project view values",
         [](OutStream &out) {
             out.beginTag(8, true);
             out << quint32(70000);
         },
         [](const QString &path) {
             Yix::ProjectViewState s;
             readFile(path, s);
         }},
        {"playlist actions",
         [](OutStream &out) {
             // The playlist needs its full header before the actions, because the count under tag
             // 6 comes only after it.
             out.beginTag(441, false);
             UserObjectId().stream(out);
             out << qint8(0) << quint32(0) << quint8(0) << quint32(0) << qint32(0);
             out.beginTag(6, true);
             out << quint32(500);
         },
         [](const QString &path) {
             Yix::Playlist p;
             readFile(path, p);
         }},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeFile(dir, c.write);
        EXPECT_THROW(c.read(path), std::runtime_error) << c.what;
    }
}

TEST(YixRecords, TextStreamsKeepEveryField)
{
    // Every play action is named "Yix" in the text form, so only empty
    // entries can be told apart there.
    Yix::Playlist playlist = samplePlaylist();
    // Keeps only the empty entry at position 0 of the sample.
    playlist.actions.resize(1);
    textRoundTrip(playlist);
    Yix::Project project;
    // The markup characters and quotes are there because a text form has to tell them apart from
    // its own syntax. The spaces in later values serve the same end.
    project.name = QStringLiteral("Site <one> & \"two\"");
    project.pairSets[5] = {{2, 1}, {1, 5}};
    project.pairTexts[{1, 2}] = QStringLiteral("a b");
    textRoundTrip(project);
    Yix::Panorama panorama;
    panorama.id = UserObjectId(2, QStringLiteral("Hall"));
    panorama.backgroundImagePath = QStringLiteral("images/bg.png");
    textRoundTrip(panorama);
    Yix::OverrideProperties override;
    override.text = QStringLiteral("x");
    textRoundTrip(override);
    Yix::MediaResource media;
    media.key = {1, 2, 3};
    textRoundTrip(media);
    Yix::PasswordStore store;
    store.entries[{3, QStringLiteral("S-1")}] = {QStringLiteral("admin"), QStringLiteral("p w")};
    textRoundTrip(store);
    Yix::ProjectViewState view;
    view.values = {{1, -5}};
    textRoundTrip(view);
    Yix::PanoramaViewState plan;
    plan.tabs = {4};
    plan.planTransforms[4] = {120, QPointF(0.5, 2), true};
    textRoundTrip(plan);
    Yix::ScheduleViewState schedule;
    schedule.location.timeZoneName = QStringLiteral("Zone");
    textRoundTrip(schedule);
}
