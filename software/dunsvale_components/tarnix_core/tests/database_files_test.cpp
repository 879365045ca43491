/*
 * Drives the archive database through real files and checks both what lands on disk and what a
 * second database reads back. Most tests fill one database through edit transactions, save it as a
 * folder or a single file, and load the result into another that is created on demand. Others feed
 * hand-written streams to the loader to pin down its error codes, or run clear and commit side by
 * side to check their lock order. The last group runs the event loop so that timed saves can fire.
 * Databases live outside the fixtures and are reached by id, so a test has to delete the ones it
 * creates, while the files vanish with a temporary folder.
 */
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/directory_base.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/io/version_exception.h"
#include "tarnix_core/util/log.h"
#include "tarnix_core/util/progress_handler.h"

#include "archive_fixture.h"
#include "file_test_support.h"
#include "qt_test_app.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Also written by hand as a tag in the single-file tests, so those records and the registration
// have to share this value.
constexpr uint32_t LampCode = 60301;

// The smallest object that can be stored. write() and read() have to stream the same fields in the
// same order, and the hand-made records further down repeat that layout: level first, then name.
struct Lamp : Archive::ObjectBase
{
    explicit Lamp(uint32_t level = 0, const QString &name = QString()) : level(level), name(name) {}
    Archive::ObjectBase *clone() const override { return new Lamp(*this); }
    uint32_t typeCode() const override { return LampCode; }
    void write(OutStream &stream) const override { stream << level << name; }
    void read(InStream &stream) override { stream >> level >> name; }
    uint32_t level;
    QString name;
};

// Constructed during static initialisation, so the class code is already known when the first test
// loads a file.
const Archive::Registration LampRegistration(LampCode, "Lamp", &Archive::Registry::objectFactoryFor<Lamp>);

// A stored directory: an empty object part, then the two maps.
struct Directory : Archive::ObjectBase, DirectoryBase
{
    static constexpr uint32_t Code = 60302;
    Archive::ObjectBase *clone() const override { return new Directory(*this); }
    uint32_t typeCode() const override { return Code; }
    // The tags open and close in exactly the order that read() expects. The pair for 52 encloses
    // nothing, yet it has to be written because read() consumes it before it gets to the maps.
    void write(OutStream &stream) const override
    {
        stream.beginTag(52, true);
        stream.endTag(52);
        stream.beginTag(DirectoryBase::TypeCode, true);
        DirectoryBase::write(stream);
        stream.endTag(DirectoryBase::TypeCode);
    }
    void read(InStream &stream) override
    {
        stream.beginTag(52);
        stream.endTag(52);
        stream.beginTag(DirectoryBase::TypeCode);
        DirectoryBase::read(stream);
        stream.endTag(DirectoryBase::TypeCode);
    }
    // Keeps the two maps inverse to each other. Use a new position and a new id for each call:
    // repeating an id replaces its entry in the object map, but the earlier position would stay
    // behind in the other one.
    void place(double position, uint32_t id)
    {
        m_byPosition[position] = id;
        m_byObject[id] = position;
    }
};

const Archive::Registration DirectoryRegistration(Directory::Code, "Directory",
                                                  &Archive::Registry::objectFactoryFor<Directory>);

// These numbers go into single files as they are, in front of each array's records. The tests use
// 44 as an id that no array has, so it must stay out of the table.
constexpr Archive::ArrayId Whole = 0;
constexpr Archive::ArrayId Each = 1;
constexpr Archive::ArrayId Runs = 2;
constexpr Archive::ArrayId Textual = 3;
constexpr Archive::ArrayId FilesScratch = 5;

// The second column is the storage mask: the top bit means binary files, the next one text, and
// the low bits hold the number of objects per file. So 0 puts the whole array in one file, 1 gives
// every object its own, and 100 makes runs such as 0-99 and 100-199. The scratch mask marks an
// array that ordinary saves skip. The last column is an exclusive limit on ids: with 1000, id 999
// fits and id 1000 is refused. No length is passed along with the table, so the closing row has to
// stay last.
const Archive::ArrayDefinition Table[] = {
    {Runs, 0x80000000u | 100, QStringLiteral("fixture"), 100000},
    {Whole, 0x80000000u, QStringLiteral("misc"), 1000},
    {Each, 0x80000001u, QStringLiteral("each"), 1000},
    {Textual, 0x40000000u, QStringLiteral("notes"), 100},
    {FilesScratch, 0xBFFFFFFFu, QStringLiteral("scratch"), 100},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

// Auto-save is off by default, so files change only when a test asks for it. The suffixes and the
// information file name appear literally in the expected paths below, and 505 is the version
// passed to the saves and loads.
Archive::DatabaseSettings settingsWith(int32_t quiet = Archive::DatabaseSettings::AutoSaveOff,
                                       int32_t maximum = Archive::DatabaseSettings::AutoSaveOff)
{
    Archive::DatabaseSettings s;
    s.name = "Vastel";
    s.binarySuffix = "wrel";
    s.textSuffix = "wrelt";
    s.infoFileName = ".vastel_project";
    s.version = 505;
    s.autoSaveQuiet = quiet;
    s.autoSaveMaximum = maximum;
    return s;
}

using ArchiveFixture::codeOf;

// Both fields count: a file replaced by a new one gets another inode, while a file written in
// place keeps its inode and only its time moves.
struct FileIdentity
{
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileIdentity &other) const
    {
        return inode == other.inode && modifiedNs == other.modifiedNs;
    }
};

// Every file below a folder with its inode and modification time: a file
// written again through a replace gets a new inode.
std::map<QString, FileIdentity> snapshot(const QString &root)
{
    std::map<QString, FileIdentity> files;
    // A std::function, because the lambda has to call itself by name for nested folders.
    std::function<void(const QString &)> walk = [&](const QString &folder) {
        // The Hidden flag is needed to see the information file, whose name starts with a dot.
        for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                walk(info.filePath());
                continue;
            }
            struct stat status {};
            ::stat(QFile::encodeName(info.filePath()).constData(), &status);
            // The key is the path relative to the root; the extra 1 drops the slash. The map sorts
            // by that key, which is why the tests can compare against fixed lists with the dot
            // file first.
            files[info.filePath().mid(root.size() + 1)] =
                FileIdentity{status.st_ino, int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
        }
    };
    walk(root);
    return files;
}

// Walks the later snapshot only, so a new file counts as changed but a deleted one is not
// reported. The result keeps the sorted order of the map.
QStringList changedFiles(const std::map<QString, FileIdentity> &before, const std::map<QString, FileIdentity> &after)
{
    QStringList changed;
    for (const auto &entry : after) {
        auto found = before.find(entry.first);
        if (found == before.end() || !(found->second == entry.second))
            changed << entry.first;
    }
    return changed;
}

class DatabaseFiles : public ::testing::Test
{
protected:
    void SetUp() override { dbId = Archive::createDatabase(settingsWith(), Table, Archive::NoId); }
    // An id of 0 means the database was never made, or that the test deleted it and reset the id.
    // Resetting matters: a stale id would be deleted a second time here.
    void TearDown() override
    {
        for (uint32_t id : {dbId, otherId}) {
            if (id != 0)
                Archive::deleteDatabase(id);
        }
        Archive::setCurrentDatabase(Archive::NoId);
    }
    Archive::Database &db() { return Archive::Database::find(dbId); }
    // Creates the second database on first use. To load into an empty one, a test deletes it and
    // sets otherId to 0, and the next call makes a new one.
    Archive::Database &other()
    {
        if (otherId == 0)
            otherId = Archive::createDatabase(settingsWith(), Table, Archive::NoId);
        return Archive::Database::find(otherId);
    }

    // With openExisting off, load() sets up a new database for a path that must not exist yet. It
    // gets a uuid and counts as modified, but the disk stays untouched until the first save. The
    // stream data is kept and comes back to whoever loads the files later.
    void createAt(const QString &path)
    {
        Archive::LoadSettings load;
        load.path = path;
        load.openExisting = false;
        load.streamData = "project header";
        db().load(load);
    }
    // Adds all lamps in a single transaction. Passing INVALID_OBJECT lets the database pick the
    // id, and an empty array hands them out from 0 upwards, so the tests can tell an id from the
    // position in the list: with levels 1000 to 1149, id 149 holds level 1149.
    void add(Archive::ArrayId arrayId, const std::vector<uint32_t> &levels)
    {
        Archive::EditTransaction transaction(dbId);
        for (uint32_t level : levels) {
            Archive::ObjectPtr<Archive::ObjectBase> lamp(new Lamp(level, QString("lamp %1").arg(level)), 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            db().addObject(arrayId, id, lamp);
        }
        transaction.commit();
    }
    // The id has to hold a Lamp, since the result of the cast is used without a check.
    void setLevel(Archive::ArrayId arrayId, Archive::ObjectId id, uint32_t level)
    {
        Archive::EditTransaction transaction(dbId);
        dynamic_cast<Lamp *>(db().editObject(arrayId, id).get())->level = level;
        transaction.commit();
    }
    // The slot outlives the object: its id goes to the free list, and later saves still write a
    // record for it.
    void removeAt(Archive::ArrayId arrayId, Archive::ObjectId id)
    {
        Archive::EditTransaction transaction(dbId);
        db().removeObject(arrayId, db().getLatestObject(arrayId, id));
        transaction.commit();
    }
    // An empty handle or an object of another class yields 0xFFFFFFFF, a level no test stores, so
    // a missing object shows up as a failed comparison instead of a crash.
    static uint32_t levelOf(const Archive::ObjectPtr<Archive::ObjectBase> &handle)
    {
        auto *lamp = dynamic_cast<Lamp *>(handle.get());
        return lamp ? lamp->level : 0xFFFFFFFFu;
    }
    // Returns the settings because load() writes its findings into them, among them the stream
    // data and the version found. A file with a version above 505 is refused.
    Archive::LoadSettings loadOther(const QString &path)
    {
        Archive::LoadSettings load;
        load.path = path;
        load.highestVersion = 505;
        other().load(load);
        return load;
    }

    // Removed when the fixture is destroyed, which is after TearDown() has deleted the databases
    // that point into it.
    QTemporaryDir temp;
    uint32_t dbId = 0;
    uint32_t otherId = 0;
};

// Counts upwards from the first value: range(1000, 150) gives 1000 to 1149.
std::vector<uint32_t> range(uint32_t from, uint32_t count)
{
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < count; ++i)
        values.push_back(from + i);
    return values;
}

} // namespace

TEST_F(DatabaseFiles, FolderSaveWritesEveryLayoutAndLoadsBack)
{
    const QString path = temp.path() + "/archive.wrel";
    createAt(path);
    EXPECT_TRUE(db().isModified());
    EXPECT_FALSE(db().uuid().isNull());
    EXPECT_FALSE(QFileInfo::exists(path)) << "nothing is written before the first save";

    // With 100 objects per file, 150 lamps need two files. The second is half full but is still
    // named after the bounds of its run, 100-199.
    add(Runs, range(1000, 150));
    add(Whole, {1, 2, 3});
    add(Each, {10, 11});
    add(Textual, {7});
    add(FilesScratch, {99});
    // Lamps 2 and 3 keep ids 1 and 2 in this array, except that id 1 is emptied here, before the
    // first save. The file therefore has to carry a gap between two live objects.
    removeAt(Whole, 1);
    db().save(false, false);
    EXPECT_FALSE(db().isModified());

    QStringList files;
    for (const auto &entry : snapshot(path))
        files << entry.first;
    // The scratch array has no entry here although it holds an object.
    EXPECT_EQ(files, QStringList({".vastel_project", "each/0.wrel", "each/1.wrel", "fixture/0-99.wrel",
                                  "fixture/100-199.wrel", "misc.wrel", "notes.wrelt"}));
    EXPECT_TRUE(readFile(path + "/notes.wrelt").startsWith("<?xml")) << "the text array stays text";

    // The information file: stream data, uuid, saveId.
    QFile info(path + "/.vastel_project");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    QDataStream in(&info);
    QByteArray streamData;
    QUuid uuid, saveId;
    in >> streamData >> uuid >> saveId;
    EXPECT_EQ(streamData, "project header");
    EXPECT_EQ(uuid, db().uuid());
    EXPECT_EQ(saveId, db().saveId());

    ProgressHandler progress(nullptr, nullptr, nullptr);
    Archive::LoadSettings load;
    load.path = path;
    load.highestVersion = 505;
    load.progress = &progress;
    other().load(load);
    EXPECT_EQ(load.streamData, "project header");
    EXPECT_EQ(load.foundVersion, 505);
    EXPECT_EQ(other().uuid(), db().uuid());
    // The masks come from the files that were found, and here they agree with the table because
    // the save used the table's own layouts.
    EXPECT_EQ(other().array(Runs).mask(), 0x80000000u | 100);
    EXPECT_EQ(other().array(Each).mask(), 0x80000001u);
    EXPECT_EQ(other().array(Textual).mask(), 0x40000000u);
    EXPECT_EQ(other().array(Runs).count(), 150u);
    EXPECT_EQ(levelOf(other().getObject(Runs, 149)), 1149u);
    EXPECT_EQ(other().getObject(Runs, 149)->objectId(), 149u);
    EXPECT_EQ(dynamic_cast<Lamp *>(other().getObject(Each, 1).get())->name, "lamp 11");
    EXPECT_EQ(levelOf(other().getObject(Textual, 0)), 7u);
    EXPECT_EQ(other().array(FilesScratch).count(), 0u) << "transient arrays are never stored";

    // An empty slot keeps its sequence word and commit time.
    const auto removed = db().getObject(Whole, 1);
    const auto &slot = other().array(Whole).slot(1);
    EXPECT_FALSE(slot.isValid());
    EXPECT_EQ(slot.sequence(), db().array(Whole).slot(1).sequence());
    EXPECT_EQ(other().getObject(Whole, 2).sequence(), db().getObject(Whole, 2).sequence());
    EXPECT_EQ(other().getObject(Whole, 2).commitTime(), db().getObject(Whole, 2).commitTime());
    // Ids 0 to 2 have been handed out, so the next fresh one is 3, while the emptied id 1 is back
    // on the free list. Both have to be rebuilt from the records alone.
    EXPECT_EQ(other().array(Whole).nextFreshId(), 3);
    EXPECT_EQ(std::vector<Archive::ObjectId>(other().array(Whole).freeList().begin(),
                                             other().array(Whole).freeList().end()),
              std::vector<Archive::ObjectId>({1}));
}

TEST_F(DatabaseFiles, OrdinarySaveRewritesOnlyTheChangedRuns)
{
    const QString path = temp.path() + "/archive.wrel";
    createAt(path);
    add(Runs, range(0, 250));
    add(Each, {1, 2, 3, 4, 5, 6});
    add(Whole, {1});
    db().save(false, false);
    const auto first = snapshot(path);

    // Nothing changed since the last save, so even the information file must keep its inode and
    // time.
    db().save(false, false);
    EXPECT_TRUE(changedFiles(first, snapshot(path)).isEmpty()) << "no changes, no writes";

    // Id 0 falls into the run 0-99, so the other two run files stay as they are. The information
    // file is rewritten along with any change because it holds the saveId.
    setLevel(Runs, 0, 77);
    db().save(false, false);
    const auto second = snapshot(path);
    EXPECT_EQ(changedFiles(first, second), QStringList({".vastel_project", "fixture/0-99.wrel"}));

    // With one object per file the id is the file name, so ids 0 and 4 touch two files and leave
    // the four others alone.
    setLevel(Each, 0, 70);
    setLevel(Each, 4, 74);
    db().save(false, false);
    const auto third = snapshot(path);
    EXPECT_EQ(changedFiles(second, third), QStringList({".vastel_project", "each/0.wrel", "each/4.wrel"}));

    // The first argument forces every file to be written, whether its objects changed or not.
    db().save(true, false);
    const QStringList rewritten = changedFiles(third, snapshot(path));
    for (const auto &entry : third)
        EXPECT_TRUE(rewritten.contains(entry.first)) << "all rewrites " << entry.first.toStdString();
    EXPECT_TRUE(rewritten.contains("notes.wrelt")) << "even the file of an empty array";
    loadOther(path);
    EXPECT_EQ(levelOf(other().getObject(Runs, 0)), 77u);
}

TEST_F(DatabaseFiles, LoadDetectsLayoutsPerArray)
{
    // Files made by one database, rearranged by hand, read by another.
    const QString made = temp.path() + "/made";
    createAt(made);
    add(Runs, range(0, 200));
    add(Each, {1, 2, 3, 4, 5, 6, 7});
    // The third argument of saveAs() picks the format, 2 for text and 1 for binary, and the fourth
    // the form, 0 for a folder and 1 for a single file.
    db().saveAs(temp.path() + "/text", 505, 2, 0, nullptr);
    db().saveAs(temp.path() + "/binary", 505, 1, 0, nullptr);

    const QString mixed = temp.path() + "/mixed";
    QDir().mkpath(mixed + "/each");
    QFile::copy(temp.path() + "/binary/.vastel_project", mixed + "/.vastel_project");
    // Only runs 5 and 6 present, binary; the text files beside them are ignored.
    for (const char *name : {"5", "6"})
        QFile::copy(temp.path() + "/binary/each/" + name + ".wrel", mixed + "/each/" + name + ".wrel");
    QFile::copy(temp.path() + "/text/each/0.wrelt", mixed + "/each/0.wrelt");
    // The run folder in text form only.
    QDir().mkpath(mixed + "/fixture");
    for (const char *name : {"0-99", "100-199"})
        QFile::copy(temp.path() + "/text/fixture/" + name + ".wrelt", mixed + "/fixture/" + name + ".wrelt");

    const Archive::LoadSettings load = loadOther(mixed);
    EXPECT_EQ(other().array(Each).mask(), 0x80000001u);
    // Ids 5 and 6 come from the binary files. Id 0 exists only as text, and one array is never
    // read from a mix of both formats.
    EXPECT_EQ(other().array(Each).count(), 2u) << "only the binary files of each are read";
    EXPECT_EQ(levelOf(other().getObject(Each, 5)), 6u);
    // The table asks for binary here, but the files decide: the text bit replaces the binary one
    // and the run length of 100 is kept.
    EXPECT_EQ(other().array(Runs).mask(), 0x40000000u | 100);
    EXPECT_EQ(other().array(Runs).count(), 200u);
    EXPECT_EQ(other().array(Whole).count(), 0u) << "an array with no file stays empty";
    EXPECT_EQ(other().array(Whole).mask(), 0x80000000u);
    EXPECT_EQ(load.foundVersion, 505);
}

TEST_F(DatabaseFiles, InformationFileAndPathRules)
{
    const QString path = temp.path() + "/db";
    QDir().mkpath(path);
    // Truncating matters because later calls write less than earlier ones. The file is a local, so
    // it is flushed and closed on return, before a load looks at it.
    auto writeInfo = [&](const std::function<void(QDataStream &)> &fill) {
        QFile file(path + "/.vastel_project");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QDataStream out(&file);
        fill(out);
    };
    const QUuid uuid = QUuid::createUuid();
    // The saveId is optional at the end of the file; the uuid is not. Missing the former gives a
    // null saveId, while a null or missing uuid below fails with code 5.
    writeInfo([&](QDataStream &out) { out << QByteArray("data") << uuid; });
    const Archive::LoadSettings load = loadOther(path);
    EXPECT_EQ(other().uuid(), uuid);
    EXPECT_TRUE(other().saveId().isNull()) << "a file that ends after the uuid";
    EXPECT_EQ(load.streamData, "data");

    writeInfo([&](QDataStream &out) { out << QByteArray("data") << QUuid(); });
    EXPECT_EQ(codeOf([&] { loadOther(path); }), 5) << "null uuid";
    writeInfo([&](QDataStream &out) { out << QByteArray("da"); });
    EXPECT_EQ(codeOf([&] { loadOther(path); }), 5) << "cut short";
    QFile::remove(path + "/.vastel_project");
    EXPECT_EQ(codeOf([&] { loadOther(path); }), 5) << "no information file";
    EXPECT_EQ(codeOf([&] { loadOther(temp.path() + "/missing"); }), 5);
    // The file exists, so the refusal can only come from its suffix.
    writeFile(temp.path() + "/db.other", "x");
    EXPECT_EQ(codeOf([&] { loadOther(temp.path() + "/db.other"); }), 5) << "neither suffix";

    Archive::LoadSettings create;
    create.path = path;
    create.openExisting = false;
    // The folder is still there although its information file was removed above; its mere
    // existence is enough to refuse.
    EXPECT_EQ(codeOf([&] { db().load(create); }), 5) << "creating over an existing path";
}

TEST_F(DatabaseFiles, SingleFileFormsRoundTrip)
{
    createAt(temp.path() + "/archive.wrel");
    add(Runs, {5, 6});
    add(Whole, {8});
    add(FilesScratch, {1});
    const QUuid fixed = QUuid::createUuid();
    // A successful saveAs() moves the database to the new path, and the uuid passed in becomes its
    // own. The plain save further down therefore writes to this file.
    db().saveAs(temp.path() + "/one.wrel", 505, 0, 1, &fixed);
    EXPECT_EQ(db().uuid(), fixed);
    EXPECT_FALSE(db().saveId().isNull());
    EXPECT_TRUE(db().singleFile());
    EXPECT_EQ(db().path(), temp.path() + "/one.wrel");

    Archive::LoadSettings load = loadOther(temp.path() + "/one.wrel");
    EXPECT_EQ(load.streamData, "project header");
    EXPECT_EQ(other().uuid(), fixed);
    // The database already has a saveId in memory at this point, but the file does not. The two
    // agree only after the next ordinary save, which is checked below.
    EXPECT_TRUE(other().saveId().isNull()) << "save-as writes a null saveId";
    EXPECT_EQ(levelOf(other().getObject(Runs, 1)), 6u);
    EXPECT_EQ(levelOf(other().getObject(Whole, 0)), 8u);

    // Changes go back into the single file.
    setLevel(Whole, 0, 9);
    db().save(false, true);
    // Deleting first makes sure that what is read next comes from the file and not from the
    // previous load.
    Archive::deleteDatabase(otherId);
    otherId = 0;
    loadOther(temp.path() + "/one.wrel");
    EXPECT_EQ(levelOf(other().getObject(Whole, 0)), 9u);
    EXPECT_EQ(other().saveId(), db().saveId());

    db().saveAs(temp.path() + "/one.wrelt", 505, 2, 1, nullptr);
    EXPECT_FALSE(db().binary());
    EXPECT_TRUE(readFile(temp.path() + "/one.wrelt").startsWith("<?xml"));
    Archive::deleteDatabase(otherId);
    otherId = 0;
    loadOther(temp.path() + "/one.wrelt");
    EXPECT_EQ(levelOf(other().getObject(Runs, 0)), 5u);
    EXPECT_FALSE(other().binary());
}

TEST_F(DatabaseFiles, HandMadeSingleFiles)
{
    const QUuid uuid = QUuid::createUuid();
    // Writes the stream header with its version and stream data, lets the caller add the body, and
    // returns the path ready for loading.
    auto make = [&](const QString &name, const std::function<void(BinaryOutStream &)> &fill) {
        BinaryOutStream out(505);
        out.open(temp.path() + "/" + name, "hand made");
        fill(out);
        out.close();
        return temp.path() + "/" + name;
    };
    // One object record: id, sequence word and commit time, followed by the object inside a tag
    // that carries its class code. The fields have to match Lamp::read().
    auto lampRecord = [](BinaryOutStream &out, uint32_t id, uint32_t level) {
        out.beginTag(52, true);
        out << id << uint32_t(0x01000000) << uint32_t(0);
        out.beginTag(LampCode, true);
        out << level << QString("hand");
        out.endTag(LampCode);
        out.endTag(52);
    };
    // Tag 18 stands where the class code would be and marks a slot without an object. The sequence
    // word and the commit time are still there, and the loader has to keep them.
    auto emptyRecord = [](BinaryOutStream &out, uint32_t id, uint32_t sequence) {
        out.beginTag(52, true);
        out << id << sequence << uint32_t(1234);
        out.beginTag(18, false);
        out.endTag(18);
        out.endTag(52);
    };

    // The form under tag 50 has a uuid but no saveId, so the loader must leave the latter null.
    // Arrays follow as an id and their records, and 0xFFFFFFFF in place of an array id ends the
    // list.
    const QString old = make("old.wrel", [&](BinaryOutStream &out) {
        out.beginTag(50, true);
        out << uuid << uint32_t(Whole);
        out.beginTag(51, true);
        out << uint32_t(2);
        emptyRecord(out, 0, 0x01000005);
        lampRecord(out, 1, 42);
        out.endTag(51);
        out << uint32_t(0xFFFFFFFF);
        out.endTag(50);
    });
    const Archive::LoadSettings load = loadOther(old);
    EXPECT_EQ(load.streamData, "hand made");
    EXPECT_EQ(other().uuid(), uuid);
    EXPECT_TRUE(other().saveId().isNull());
    EXPECT_EQ(other().array(Whole).slot(0).sequence(), 0x01000005u);
    EXPECT_EQ(other().array(Whole).slot(0).commitTime(), 1234u);
    EXPECT_EQ(levelOf(other().getObject(Whole, 1)), 42u);
    EXPECT_EQ(other().array(Whole).freeList().size(), 1u);

    // The expected archive_exception: its code and the object id it reports, which is NoId when no
    // single object is to blame.
    struct Bad
    {
        const char *name;
        std::function<void(BinaryOutStream &)> body;
        int32_t code;
        uint32_t objectId;
    };
    // Wraps the records in the form under tag 56, which has a saveId after the uuid. The returned
    // lambda captures by value because it runs long after the temporaries passed in here are gone.
    auto database = [&](uint32_t arrayId, const std::function<void(BinaryOutStream &)> &records) {
        return [=](BinaryOutStream &out) {
            out.beginTag(56, true);
            out << uuid << QUuid() << arrayId;
            records(out);
            out << uint32_t(0xFFFFFFFF);
            out.endTag(56);
        };
    };
    // The count is written separately from the records so that a case can make the two disagree,
    // as the one that announces 0x7FFFFFFF records and supplies one.
    auto body = [&](uint32_t count, const std::function<void(BinaryOutStream &)> &records) {
        return [=](BinaryOutStream &out) {
            out.beginTag(51, true);
            out << count;
            records(out);
            out.endTag(51);
        };
    };
    const std::vector<Bad> bad = {
        {"unknown.wrel", database(44, body(0, [](BinaryOutStream &) {})), 6, Archive::NoId},
        {"twice.wrel", database(Whole, body(2, [&](BinaryOutStream &o) { lampRecord(o, 3, 1); lampRecord(o, 3, 2); })),
         9, 3},
        {"huge_id.wrel", database(Whole, body(1, [&](BinaryOutStream &o) { lampRecord(o, 0xFFFFFFFF, 1); })), 9,
         0xFFFFFFFF},
        {"beyond.wrel", database(Whole, body(1, [&](BinaryOutStream &o) { emptyRecord(o, 1000, 1); })), 9, 1000},
        {"count.wrel", database(Whole, body(0x7FFFFFFF, [&](BinaryOutStream &o) { lampRecord(o, 0, 1); })), 9,
         Archive::NoId},
    };
    for (const Bad &b : bad) {
        Archive::deleteDatabase(otherId);
        otherId = 0;
        uint32_t objectId = 0;
        const QString file = make(b.name, b.body);
        EXPECT_EQ(codeOf([&] { loadOther(file); }, &objectId), b.code) << b.name;
        EXPECT_EQ(objectId, b.objectId) << b.name;
        // The loader must check ids and counts before it makes room for them. Four slots is the
        // most a case may legitimately reach, since id 3 in the repeated-id file needs slots 0 to
        // 3; the huge id and the huge count must not grow the array.
        EXPECT_LE(other().array(Whole).slotCount(), 4u) << b.name;
    }

    const QString unknownCode = make("code.wrel", database(Whole, body(1, [&](BinaryOutStream &o) {
                                          o.beginTag(52, true);
                                          o << uint32_t(0) << uint32_t(0) << uint32_t(0);
                                          o.beginTag(65000, true);
                                          o.endTag(65000);
                                          o.endTag(52);
                                      })));
    Archive::deleteDatabase(otherId);
    otherId = 0;
    // The archive_exception clause has to stay first. It tells a registry error that was wrapped
    // on its way out from the plain runtime_error expected here.
    try {
        loadOther(unknownCode);
        ADD_FAILURE() << "an unknown class code loads";
    } catch (const Archive::archive_exception &) {
        ADD_FAILURE() << "registry failures pass unchanged";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Bad registry lookup, id 65000");
    }

    // The code of a value record (an object address) where an object belongs.
    const QString valueCode = make("value.wrel", database(Whole, body(1, [&](BinaryOutStream &o) {
                                        o.beginTag(52, true);
                                        o << uint32_t(0) << uint32_t(0) << uint32_t(0);
                                        o.beginTag(55, true);
                                        o << uint32_t(1) << uint32_t(2) << uint32_t(3);
                                        o.endTag(55);
                                        o.endTag(52);
                                    })));
    Archive::deleteDatabase(otherId);
    otherId = 0;
    try {
        loadOther(valueCode);
        ADD_FAILURE() << "a value record loads as an object";
    } catch (const Archive::archive_exception &) {
        ADD_FAILURE() << "registry failures pass unchanged";
    } catch (const std::runtime_error &error) {
        // The wording differs from the case above: 65000 is not found at all, whereas 55 is
        // recognised but cannot stand where an object belongs.
        EXPECT_STREQ(error.what(), "Not a stored object class, id 55");
    }

    // The stream has a header and no body, so the version has to be judged before any content is
    // read.
    BinaryOutStream newer(600);
    newer.open(temp.path() + "/newer.wrel");
    newer.close();
    Archive::deleteDatabase(otherId);
    otherId = 0;
    EXPECT_THROW(loadOther(temp.path() + "/newer.wrel"), version_exception);
}

TEST_F(DatabaseFiles, SaveAsAndExportRules)
{
    createAt(temp.path() + "/archive.wrel");
    add(Whole, {1});
    add(FilesScratch, {2, 3});
    const QUuid uuid = db().uuid();

    writeFile(temp.path() + "/occupied/file.txt", "x");
    // One visible file is enough to make a target folder count as occupied.
    EXPECT_EQ(codeOf([&] { db().saveAs(temp.path() + "/occupied", 505, 0, 0, nullptr); }), 7);
    EXPECT_EQ(codeOf([&] { db().saveAs(temp.path() + "/single.wrelt", 505, 1, 1, nullptr); }), 7)
        << "a binary single file with the text suffix";
    // Both refusals must come before any state changes: uuid, path and the modified flag are those
    // of the database as it was before.
    EXPECT_EQ(db().uuid(), uuid);
    EXPECT_EQ(db().path(), temp.path() + "/archive.wrel");
    EXPECT_TRUE(db().isModified());
    EXPECT_FALSE(QFileInfo::exists(temp.path() + "/single.wrelt"));

    // Hidden entries do not make a folder occupied, so this one is accepted although it is not
    // strictly empty.
    QDir().mkpath(temp.path() + "/hidden_only");
    writeFile(temp.path() + "/hidden_only/.keep", "k");
    db().saveAs(temp.path() + "/hidden_only", 505, 0, 0, nullptr);
    EXPECT_EQ(db().path(), temp.path() + "/hidden_only");
    EXPECT_FALSE(db().isModified());
    EXPECT_TRUE(QFileInfo::exists(temp.path() + "/hidden_only/misc.wrel"));

    QDir().mkpath(temp.path() + "/export");
    // An explicit export writes the scratch array even though ordinary saves leave it out, and its
    // mask stays the same afterwards.
    EXPECT_TRUE(db().exportArray(FilesScratch, temp.path() + "/export"));
    EXPECT_TRUE(QFileInfo::exists(temp.path() + "/export/scratch.wrel"));
    EXPECT_EQ(db().array(FilesScratch).mask(), 0xBFFFFFFFu);
    EXPECT_EQ(codeOf([&] { db().exportArray(44, temp.path() + "/export"); }), 8);

    // A folder that cannot be made fails the save and leaves it modified.
    setLevel(Whole, 0, 5);
    writeFile(temp.path() + "/blocker", "b");
    db().saveAs(temp.path() + "/fine", 505, 0, 0, nullptr);
    setLevel(Whole, 0, 6);
    // The database still points at this path. With the folder gone and a plain file under the same
    // name, the next save cannot create its folder, and the change must stay marked as unsaved.
    QDir(temp.path() + "/fine").removeRecursively();
    writeFile(temp.path() + "/fine", "now a file");
    EXPECT_EQ(codeOf([&] { db().save(false, false); }), 7);
    EXPECT_TRUE(db().isModified());
}

TEST_F(DatabaseFiles, DirectoriesTravelInBothFormats)
{
    createAt(temp.path() + "/archive.wrel");
    {
        Archive::EditTransaction transaction(dbId);
        auto *directory = new Directory;
        // All three positions are exact in binary floating point, so the maps can be compared for
        // equality after a trip through the text format as well.
        directory->place(1.0, 7);
        directory->place(1.5, 3);
        directory->place(-2.25, 12);
        Archive::ObjectPtr<Archive::ObjectBase> handle(directory, 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        db().addObject(Whole, id, handle);
        transaction.commit();
    }
    db().save(false, false);
    db().saveAs(temp.path() + "/copy.wrelt", 505, 2, 1, nullptr);
    // The first path is a folder of binary files and the second a single text file, so the same
    // maps pass through both encodings.
    for (const QString &path : {temp.path() + "/archive.wrel", temp.path() + "/copy.wrelt"}) {
        if (otherId != 0)
            Archive::deleteDatabase(otherId);
        otherId = 0;
        loadOther(path);
        auto *loaded = dynamic_cast<Directory *>(other().getObject(Whole, 0).get());
        ASSERT_NE(loaded, nullptr) << path.toStdString();
        EXPECT_EQ(loaded->byPosition(), (std::map<double, uint32_t>{{-2.25, 12}, {1.0, 7}, {1.5, 3}}));
        EXPECT_EQ(loaded->byObject(), (std::map<uint32_t, double>{{3, 1.5}, {7, 1.0}, {12, -2.25}}));
    }
}

TEST_F(DatabaseFiles, UninitialisedDatabaseRefusesFiles)
{
    // Built directly instead of through createDatabase(), so it has neither settings nor arrays.
    // The path given is an existing folder, which shows that code 4 comes from the missing setup
    // and not from the path.
    Archive::Database loose;
    Archive::LoadSettings load;
    load.path = temp.path();
    EXPECT_EQ(codeOf([&] { loose.load(load); }), 4);
    EXPECT_EQ(codeOf([&] { loose.save(true, false); }), 4);
}

// Opening, clearing and committing take the same data locks; they must take
// them in one order, or a clear and a commit on two threads wait on each
// other for good (and the thread checker reports the inversion even when the
// calls come one after another).
using CommitLockOrder = DatabaseFiles;

// The alias gives these tests a suite name of their own, so they can be selected on their own,
// while the fixture stays the same.
TEST_F(CommitLockOrder, OpenSaveReopenClearAndCommit)
{
    const QString path = temp.path() + "/archive.wrel";
    createAt(path);
    add(Whole, {1, 2, 3});
    db().save(true, false);
    loadOther(path);
    Archive::EditTransaction transaction(otherId);
    dynamic_cast<Lamp *>(other().editObject(Whole, 1).get())->level = 20;
    transaction.commit();
    EXPECT_EQ(levelOf(other().getObject(Whole, 1)), 20u);

    // With auto-save off, neither the clears nor the lamp added between them reach the disk.
    db().clear();
    add(Whole, {4});
    db().clear();
    Archive::LoadSettings again;
    again.path = path;
    again.highestVersion = 505;
    db().load(again);
    // The save, not the clears, is what the reopen reads: ids 0-2.
    setLevel(Whole, 1, 30);
    // The saved levels were 1, 2 and 3 at ids 0 to 2. Id 1 has just been set to 30, id 2 still
    // reads 3, and id 3 was never in the file.
    EXPECT_EQ(levelOf(db().getObject(Whole, 1)), 30u);
    EXPECT_EQ(levelOf(db().getObject(Whole, 2)), 3u);
    EXPECT_FALSE(db().getObject(Whole, 3).isValid());
}

TEST_F(CommitLockOrder, ACommitterAndAClearerOnTwoThreadsBothFinish)
{
    createAt(temp.path() + "/archive.wrel");
    // One round rarely makes the two threads overlap at the critical point; thousands of them make
    // a wrong lock order very likely to show.
    constexpr int Rounds = 3000;
    std::atomic<int> finished{0};
    std::atomic<int> commits{0};
    auto committer = [&] {
        for (int round = 0; round < Rounds; ++round) {
            try {
                // Declared inside the try block, so an exception ends this transaction before the
                // next round opens another.
                Archive::EditTransaction transaction(dbId);
                Archive::ObjectPtr<Archive::ObjectBase> lamp(new Lamp(uint32_t(round)), 0, 0);
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                db().addObject(Whole, id, lamp);
                // The latest view takes the edit lock, then the read lock.
                db().array(Whole).getLatestObject(id);
                transaction.commit();
                // Reached only when commit() returned normally, so edits voided by a clear are not
                // counted.
                ++commits;
            } catch (const Archive::archive_exception &) {
                // A clear between the add and the commit may void the edit.
            }
        }
        ++finished;
    };
    auto clearer = [&] {
        for (int round = 0; round < Rounds; ++round)
            db().clear();
        ++finished;
    };
    std::thread first(committer);
    std::thread second(clearer);
    // Bounded only so that a deadlock ends the run instead of hanging it.
    for (int wait = 0; wait < 1200 && finished.load() < 2; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The loop above waits at most 1200 times 100 ms, which is two minutes. Fewer than two
    // finished threads after that is taken as a deadlock.
    if (finished.load() < 2) {
        ADD_FAILURE() << "the committer and the clearer wait on each other";
        // _Exit() does not flush the standard streams, so the failure message has to be pushed out
        // first.
        std::fflush(nullptr);
        // Joining would hang on the stuck threads, and leaving the scope without joining would
        // call std::terminate(), so the process ends right here.
        std::_Exit(1);
    }
    first.join();
    second.join();
    // Guards against a run in which every edit was voided and the commit path was never really
    // tested.
    EXPECT_GT(commits.load(), 0);
}

namespace {

struct LogLines
{
    std::vector<std::pair<uint32_t, std::string>> lines;
    // Static, so that it can be registered as a plain function; the instance that collects the
    // lines comes in through the user pointer. That instance has to outlive the registration.
    static void sink(uint32_t code, int64_t, const char *text, void *user)
    {
        static_cast<LogLines *>(user)->lines.emplace_back(code, text);
    }
};

// Each test makes one database at archive.wrel of a fresh folder, with the
// auto-save times it needs.
class DatabaseAutoSave : public ::testing::Test
{
protected:
    // The auto-save timers need a Qt application and its event loop, so it has to exist before a
    // test creates a database.
    DatabaseAutoSave() { TestSupport::application(); }

    // This fixture has no TearDown(), so each test ends by deleting dbId itself.
    Archive::Database &create(int32_t quiet, int32_t maximum)
    {
        dbId = Archive::createDatabase(settingsWith(quiet, maximum), Table, Archive::NoId);
        Archive::LoadSettings load;
        load.path = path;
        load.openExisting = false;
        Archive::Database::find(dbId).load(load);
        return Archive::Database::find(dbId);
    }

    // The order of these members matters: path is built from temp and info from path, and members
    // are initialised in the order of their declaration.
    QTemporaryDir temp;
    const QString path = temp.path() + "/archive.wrel";
    const QString info = path + "/.vastel_project";
    uint32_t dbId = 0;
};

} // namespace

TEST_F(DatabaseAutoSave, QuietTimeAndMaximumBoundTheSave)
{
    Archive::Database &db = create(250, 1000);
    EXPECT_TRUE(db.autoSaveTimersRunning()) << "a new database asks for a save";
    ASSERT_TRUE(TestSupport::spinUntil([&] { return QFileInfo::exists(info); }));
    EXPECT_FALSE(db.isModified());
    EXPECT_FALSE(db.autoSaveTimersRunning());

    // Changes more often than the quiet time: only the maximum ends the wait.
    QFile::remove(info);
    int changesBeforeSave = -1;
    for (int change = 0; change < 30 && changesBeforeSave < 0; ++change) {
        Archive::EditTransaction transaction(dbId);
        Archive::ObjectPtr<Archive::ObjectBase> lamp(new Lamp(change), 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        db.addObject(Whole, id, lamp);
        transaction.commit();
        // The condition is never true, so this simply runs the event loop for 100 ms and lets the
        // timers fire.
        TestSupport::spinUntil([] { return false; }, 100);
        if (QFileInfo::exists(info))
            changesBeforeSave = change + 1;
    }
    // Each change comes about 100 ms after the last and restarts the quiet time of 250 ms. If it
    // did not restart, a save would show up after the third change; with the restart, the maximum
    // of 1000 ms ends the wait at around the tenth. The bounds of 3 and 30 leave room for slow
    // machines.
    EXPECT_GT(changesBeforeSave, 3) << "the quiet time alone never elapsed";
    EXPECT_LT(changesBeforeSave, 30) << "the maximum saved while changes went on";

    // A failing save is logged and the timers stop.
    LogLines log;
    Tarnix::addLogSink(&LogLines::sink, &log);
    // A plain file now sits where the folder has to be, so the next save must fail.
    QDir(path).removeRecursively();
    writeFile(path, "in the way");
    // Changing the uuid counts as a modification and starts the timers again.
    db.setUuid(QUuid::createUuid());
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !db.autoSaveTimersRunning(); }));
    // The log is a local, so the sink has to be removed before it goes out of scope.
    Tarnix::removeLogSink(&LogLines::sink);
    // Exactly one line: a failed save is reported once and not tried over and over. The database
    // stays modified, so the change is not taken for saved.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, 114u);
    EXPECT_EQ(log.lines[0].second, "Error autosaving database\n");
    EXPECT_TRUE(db.isModified());
    Archive::deleteDatabase(dbId);
}

// The playback and IO threads commit too: their changes are saved by the
// database's own thread, with what they changed in the files.
TEST_F(DatabaseAutoSave, AChangeCommittedOnAnotherThreadIsSaved)
{
    Archive::Database &db = create(50, 200);
    // Waits for the timers to stop as well as for the file, so that the first save of the new
    // database is not mistaken for the one under test.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return QFileInfo::exists(info) && !db.autoSaveTimersRunning(); }));

    Archive::ObjectId id = Archive::INVALID_OBJECT;
    // Joined at once, which keeps the captured references valid and ensures that the change is
    // committed before the checks below.
    std::thread([&] {
        Archive::EditTransaction transaction(dbId);
        Archive::ObjectPtr<Archive::ObjectBase> lamp(new Lamp(77), 0, 0);
        db.addObject(Whole, id, lamp);
        transaction.commit();
    }).join();
    // The event loop of this thread has not run since the commit, so the timed save cannot have
    // happened yet.
    EXPECT_TRUE(db.isModified());
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !db.isModified(); })) << "no save followed the change";
    EXPECT_FALSE(db.autoSaveTimersRunning());

    // The reader has auto-save off, so it cannot write to the files that the first database still
    // owns.
    const uint32_t reloaded = Archive::createDatabase(settingsWith(), Table, Archive::NoId);
    Archive::LoadSettings again;
    again.path = path;
    again.highestVersion = 505;
    Archive::Database::find(reloaded).load(again);
    const auto *lamp = dynamic_cast<Lamp *>(Archive::Database::find(reloaded).getObject(Whole, id).get());
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->level, 77u);
    Archive::deleteDatabase(reloaded);
    Archive::deleteDatabase(dbId);
}

TEST_F(DatabaseAutoSave, OffMeansNoTimer)
{
    Archive::Database &db = create(Archive::DatabaseSettings::AutoSaveOff, Archive::DatabaseSettings::AutoSaveOff);
    // The same call starts the timers in the first auto-save test; here it must not.
    db.setUuid(QUuid::createUuid());
    EXPECT_FALSE(db.autoSaveTimersRunning());
    TestSupport::spinUntil([] { return false; }, 50);
    // Checks the folder itself, not just the information file: nothing at all may have been
    // created.
    EXPECT_FALSE(QFileInfo::exists(path));
    Archive::deleteDatabase(dbId);
}
