// Saves that lose nothing: every write, sync, close and rename of one save is
// made to fail in turn, and a child process saving again and again is killed
// at random moments; each time the state on disk must load as exactly one
// complete saved generation, and a failure must be reported as one.

#include "os/durable_file.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/io/working_folder.h"

#include "file_test_support.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// The registration below and typeCode() must give the same code, because a load has only the
// stored code to go by when it picks the factory.
constexpr uint32_t CellCode = 60501;

// The smallest object that can tell generations apart: its single number is the generation that
// last changed it. write() and read() have to stay mirror images, one uint32_t each, or every
// state comparison in this file fails.
struct Cell : Archive::ObjectBase
{
    explicit Cell(uint32_t level = 0) : level(level) {}
    // advanceTo() needs this copy: an edit works on a clone, and an object that cannot be cloned
    // gives an invalid pointer instead.
    Archive::ObjectBase *clone() const override { return new Cell(*this); }
    uint32_t typeCode() const override { return CellCode; }
    void write(OutStream &stream) const override { stream << level; }
    void read(InStream &stream) override { stream >> level; }
    uint32_t level;
};

const Archive::Registration CellRegistration(CellCode, "Cell", &Archive::Registry::objectFactoryFor<Cell>);

constexpr Archive::ArrayId CellRuns = 0;
constexpr Archive::ArrayId CellWhole = 1;
constexpr Archive::ArrayId CellEach = 2;
// touchedBy() divides ids by this same length, so a generation changes whole runs of cells and
// leaves the others alone.
constexpr uint32_t RunLength = 20;

// The low part of the second field sets how an array is spread over files: 20 puts cells 0 to 19
// in one file and 20 to 39 in the next, 0 keeps the whole array in one file, and 1 gives a file to
// each cell. With the three layouts side by side, one save has to stage and rename files of every
// form.
const Archive::ArrayDefinition CellTable[] = {
    {CellRuns, 0x80000000u | RunLength, QStringLiteral("fixture"), 200000},
    {CellWhole, 0x80000000u, QStringLiteral("misc"), 1000},
    {CellEach, 0x80000001u, QStringLiteral("each"), 1000},
    {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0},
};

// The tests build paths from these values: create() recognises a single-file target by the suffix
// "wrel", and the commit record they look for is the info file's name with ".commit" added. The
// version 505 is repeated in create() and load() and must agree with them.
Archive::DatabaseSettings settings()
{
    Archive::DatabaseSettings s;
    s.name = "Vastel";
    s.binarySuffix = "wrel";
    s.textSuffix = "wrelt";
    s.infoFileName = ".vastel_project";
    s.version = 505;
    return s;
}

// Every object's level, array by array: what a save must bring back whole.
using State = std::map<Archive::ArrayId, std::vector<uint32_t>>;

// A database of cells in three layouts; generation g sets the level g on the
// cells of every third run, so an ordinary save rewrites some files only.
class CellDatabase
{
public:
    // Each instance owns a database of its own and deletes it at the end of its scope, so
    // loadState() can open the same path in a second database while the first one is still alive.
    CellDatabase() : m_id(Archive::createDatabase(settings(), CellTable, Archive::NoId)) {}
    ~CellDatabase() { Archive::deleteDatabase(m_id); }
    Archive::Database &db() { return Archive::Database::find(m_id); }

    // Fills a new database with cells of level 0, which is generation 0. For a folder target
    // nothing here calls save; callers follow with save(true, false) to get a first complete state
    // on disk.
    void create(const QString &path, uint32_t runCells, uint32_t otherCells)
    {
        const bool singleFile = path.endsWith(".wrel");
        Archive::LoadSettings load;
        // A single-file target starts as a folder under another name, and saveAs() below then
        // moves the database to the file itself. Without that step the later saves would go to the
        // folder and the single-file path would stay untested.
        load.path = singleFile ? path + ".folder" : path;
        load.openExisting = false;
        db().load(load);
        if (singleFile)
            db().saveAs(path, 505, 1, 1, nullptr);
        Archive::EditTransaction transaction(m_id);
        for (auto [arrayId, count] : {std::pair{CellRuns, runCells}, {CellWhole, otherCells}, {CellEach, otherCells}}) {
            for (uint32_t i = 0; i < count; ++i) {
                Archive::ObjectPtr<Archive::ObjectBase> cell(new Cell(0), 0, 0);
                // An invalid id asks the database to choose one. In an empty array the ids come
                // out as 0, 1, 2 and so on, which expected() relies on when it counts from 0.
                Archive::ObjectId id = Archive::INVALID_OBJECT;
                db().addObject(arrayId, id, cell);
            }
        }
        transaction.commit();
    }
    void load(const QString &path)
    {
        Archive::LoadSettings load;
        load.path = path;
        load.highestVersion = 505;
        db().load(load);
    }
    // Decides which cells a generation changes; advanceTo() and expected() both ask here, so the
    // two cannot drift apart. Generation 4 leaves remainder 1, so it changes runs 1, 4 and 7
    // (cells 20 to 39, 80 to 99, 140 to 159) and, in the other two arrays, cells 1, 4 and so on.
    static bool touchedBy(Archive::ArrayId arrayId, uint32_t id, uint32_t generation)
    {
        const uint32_t group = arrayId == CellRuns ? id / RunLength : id;
        return group % 3 == generation % 3;
    }
    // Changes memory only, in one transaction; the disk follows when a caller saves. Every slot
    // must hold a Cell, since the result of the cast is used without a check. Generations have to
    // be applied one after another, because expected() assumes that none was skipped.
    void advanceTo(uint32_t generation)
    {
        Archive::EditTransaction transaction(m_id);
        for (Archive::ArrayId arrayId : {CellRuns, CellWhole, CellEach}) {
            const uint32_t count = db().array(arrayId).slotCount();
            for (uint32_t id = 0; id < count; ++id) {
                if (touchedBy(arrayId, id, generation))
                    dynamic_cast<Cell *>(db().editObject(arrayId, id).get())->level = generation;
            }
        }
        transaction.commit();
    }
    State state()
    {
        State levels;
        for (Archive::ArrayId arrayId : {CellRuns, CellWhole, CellEach}) {
            const uint32_t count = db().array(arrayId).slotCount();
            for (uint32_t id = 0; id < count; ++id) {
                auto *cell = dynamic_cast<Cell *>(db().getLatestObject(arrayId, id).get());
                // An empty slot or a foreign object becomes a level that no test generation
                // reaches. A lost cell thus shows up as a difference at its own position instead
                // of shifting the cells behind it.
                levels[arrayId].push_back(cell ? cell->level : 0xFFFFFFFFu);
            }
        }
        return levels;
    }
    // The state that generations 1 to generation leave behind.
    static State expected(uint32_t runCells, uint32_t otherCells, uint32_t generation)
    {
        // Computed from the rule alone, without a database, so that a fault in saving or loading
        // cannot leak into the value it is compared with.
        State levels;
        for (auto [arrayId, count] : {std::pair{CellRuns, runCells}, {CellWhole, otherCells}, {CellEach, otherCells}}) {
            for (uint32_t id = 0; id < count; ++id) {
                uint32_t level = 0;
                // Searches backwards for the last generation that touched the cell. For cell 45,
                // in run 2, at generation 4: 4 and 3 leave remainders 1 and 0, 2 matches, so the
                // level is 2. A match comes within three steps; a cell that no generation has
                // reached keeps level 0.
                for (uint32_t g = generation; g > 0; --g) {
                    if (touchedBy(arrayId, id, g)) {
                        level = g;
                        break;
                    }
                }
                levels[arrayId].push_back(level);
            }
        }
        return levels;
    }

private:
    uint32_t m_id;
};

// Reads through a new database, so the result comes from the disk and not from objects the saving
// database still holds. The load may change the disk as well: it finishes a committed save and
// removes staged files, so look for leftovers before calling this, not after.
State loadState(const QString &path)
{
    CellDatabase fresh;
    fresh.load(path);
    return fresh.state();
}

// System calls that fail the nth call of one kind with the given error.
enum class Call { Write, DataSync, FsSync, FolderSync, Close, Rename };
// Indexed by the numeric value of Call, and the loops over kinds run from 0 to 5. A new kind needs
// its name here at the same position and a higher loop limit.
const char *const CallNames[] = {"write", "fdatasync", "syncfs", "fsync", "close", "rename"};

// One planned failure and the record of whether it happened. The tests fill it by position, so the
// order of the fields matters.
struct Injection
{
    Call kind = Call::Write;
    int failAt = 0; // 0: never
    int seen = 0;
    int error = ENOSPC;
    bool hit = false;

    // Counts calls of the chosen kind only and fails exactly one of them. With failAt 2 the first
    // call passes, the second sets errno and fails, and the third passes again because seen has
    // moved on to 3. The save's own clean-up therefore meets a working system after the failure.
    bool failsNow(Call call)
    {
        if (call != kind || failAt == 0)
            return false;
        if (++seen != failAt)
            return false;
        hit = true;
        errno = error;
        return true;
    }
};

// Global because the table below holds plain function pointers: its lambdas cannot capture
// anything, so they have to find their plan here.
Injection g_injection;

// The entries are matched by position with the members of DurableFileCalls. An injected failure
// skips the real call, so a failed write stores no bytes and a failed rename moves nothing; close
// is the exception.
const Os::DurableFileCalls FailingCalls = {
    [](int fd, const void *data, size_t size) -> ssize_t {
        return g_injection.failsNow(Call::Write) ? -1 : Os::systemFileCalls().write(fd, data, size);
    },
    [](int fd) { return g_injection.failsNow(Call::DataSync) ? -1 : Os::systemFileCalls().fdatasync(fd); },
    [](int fd) { return g_injection.failsNow(Call::FsSync) ? -1 : Os::systemFileCalls().syncfs(fd); },
    [](int fd) { return g_injection.failsNow(Call::FolderSync) ? -1 : Os::systemFileCalls().fsync(fd); },
    [](int fd) {
        // A failing close still releases the descriptor, as the system's does.
        const int result = Os::systemFileCalls().close(fd);
        // Asked after the real close, so that the errno set by the injection is the last one
        // written and the caller sees it.
        return g_injection.failsNow(Call::Close) ? -1 : result;
    },
    [](const char *from, const char *to) {
        return g_injection.failsNow(Call::Rename) ? -1 : Os::systemFileCalls().rename(from, to);
    },
};

// Puts the failing table in place for one scope and takes it out again even when a test returns
// early. The table alone fails nothing: with g_injection in its default state each call goes on to
// the system.
class InjectedCalls
{
public:
    InjectedCalls() { Os::setDurableFileCalls(&FailingCalls); }
    ~InjectedCalls() { Os::setDurableFileCalls(nullptr); }
};

struct TrialCounts
{
    int trials = 0;
    // Trials in which the save reported an error and the new generation was nevertheless the one
    // that loaded.
    int newStateAfterError = 0;
};

// Fails every call of every kind of one save in turn. Each trial: the save
// reports the failure, the folder or file loads whole as the previous or (a
// failure after the commit, in a folder sync) the new generation, the
// database stays marked changed, and the next save writes everything.
TrialCounts injectEveryFailure(const QString &path, uint32_t runCells, uint32_t otherCells, bool all)
{
    TrialCounts counts;
    CellDatabase cells;
    cells.create(path, runCells, otherCells);
    // The complete starting state is written before the failing calls are installed, so the first
    // trial has a previous generation to fall back on.
    cells.db().save(true, false);
    uint32_t generation = 0;
    InjectedCalls injected;
    for (int kind = 0; kind < 6; ++kind) {
        // Has no upper limit, since the number of calls a save makes is not known here. If a save
        // makes three renames, n = 1 to 3 each hit one, and n = 4 hits nothing, which ends this
        // kind after checking that the undisturbed save succeeded.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(CallNames[kind]) + " #" + std::to_string(n));
            const State before = CellDatabase::expected(runCells, otherCells, generation);
            cells.advanceTo(generation + 1);
            // Odd trials report a full disk and even ones an I/O error, so both kinds of error
            // pass through the same paths.
            g_injection = Injection{static_cast<Call>(kind), n, 0, n % 2 ? ENOSPC : EIO, false};
            bool reported = false;
            try {
                cells.db().save(all, false);
            } catch (const Archive::archive_exception &error) {
                reported = true;
                EXPECT_EQ(error.code(), 7);
            }
            const bool hit = g_injection.hit;
            // Disarmed before any check: the loads and the repairing save below use the same table
            // and must not run into the planned failure. The hit flag has to be read first,
            // because this clears it.
            g_injection = Injection{};
            // Counts up after a failed save too, since memory already holds the new generation and
            // the repairing save below will write it.
            ++generation;
            const State after = CellDatabase::expected(runCells, otherCells, generation);
            if (!hit) {
                EXPECT_FALSE(reported);
                EXPECT_EQ(loadState(path), after);
                break;
            }
            ++counts.trials;
            EXPECT_TRUE(reported) << "a failed call was reported as success";
            EXPECT_TRUE(cells.db().isModified());
            // A save that failed after its commit record stands; so may one
            // whose last folder sync failed.
            const bool committed = QFileInfo::exists(path + "/.vastel_project.commit");
            // Loading can finish the save and remove its commit record, so the record had to be
            // looked for beforehand.
            const State loaded = loadState(path);
            // A failure in a folder sync may come when the new files are already in place, so
            // either generation is accepted there. Any other failure without a commit record must
            // leave the previous one.
            if (committed || (kind == static_cast<int>(Call::FolderSync) && loaded == after)) {
                EXPECT_EQ(loaded, after);
                ++counts.newStateAfterError;
            } else {
                EXPECT_EQ(loaded, before) << "the previous state does not load whole";
            }
            // An ordinary save even when the failing one was a save of all files. It has to repair
            // whatever the failure left, and it gives the next trial a complete state to start
            // from.
            cells.db().save(false, false);
            EXPECT_FALSE(cells.db().isModified());
            EXPECT_EQ(loadState(path), after) << "saving again did not repair the save";
            // A trial builds on the state the last one left, so after the first mismatch the
            // following ones would only repeat it.
            if (::testing::Test::HasFailure())
                return counts;
        }
    }
    return counts;
}

QStringList leftovers(const QString &folder)
{
    QStringList found;
    // Hidden entries must be listed, because staged files and the commit record begin with a dot.
    // Leaving out "." and ".." keeps the recursion from running in circles.
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.isDir())
            found << leftovers(entry.filePath());
        else if (entry.fileName().endsWith(".tmp") || entry.fileName().endsWith(".commit"))
            found << entry.filePath();
    }
    return found;
}

} // namespace

TEST(DurableSave, EveryFailedCallOfAFolderSaveIsReportedAndLosesNothing)
{
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "save of all files" : "ordinary save");
        QTemporaryDir temp;
        const QString path = temp.path() + "/archive";
        // 200 cells make 10 run files; with the whole-array file and 6 single-cell files that is
        // 17. A generation touches 6 or 7 of them, so the ordinary save and the save of all files
        // go through clearly different numbers of calls.
        const TrialCounts counts = injectEveryFailure(path, 200, 6, all);
        // A lower bound on the trials: if the injection stopped reaching the save, every kind
        // would end at n = 1 without a hit and the test would pass having proved nothing.
        EXPECT_GT(counts.trials, 30);
        EXPECT_TRUE(leftovers(path).isEmpty()) << leftovers(path).join(' ').toStdString();
        std::printf("folder save, %s: %d injected failures, %d of them after the commit\n",
                    all ? "all files" : "ordinary", counts.trials, counts.newStateAfterError);
    }
}

TEST(DurableSave, EveryFailedCallOfASingleFileSaveIsReportedAndLosesNothing)
{
    QTemporaryDir temp;
    const QString path = temp.path() + "/archive.wrel";
    const TrialCounts counts = injectEveryFailure(path, 100, 4, false);
    EXPECT_GE(counts.trials, 5);
    // Searches the whole temporary folder, since a staged copy of a single file would lie beside
    // that file and not below it.
    EXPECT_TRUE(leftovers(temp.path()).isEmpty());
    std::printf("single-file save: %d injected failures\n", counts.trials);
}

TEST(DurableSave, AnInterruptedFolderSaveIsFinishedOrUndoneAtLoad)
{
    QTemporaryDir temp;
    const QString path = temp.path() + "/archive";
    CellDatabase cells;
    cells.create(path, 100, 4);
    cells.db().save(true, false);
    // Generation 1 changes runs 1 and 4, the whole-array file and single cell 1. That is four
    // files to put in place, so the save is still unfinished when its second rename fails.
    cells.advanceTo(1);
    InjectedCalls injected;
    // The renames after the commit record fail: the save is reported as
    // failed, yet stands, and the next load puts every file in place.
    g_injection = Injection{Call::Rename, 2, 0, EIO, false};
    // Just the second rename fails; the first one goes through, and the record is then expected on
    // disk. The exception must come even though the new state is already decided.
    EXPECT_THROW(cells.db().save(false, false), Archive::archive_exception);
    g_injection = Injection{};
    EXPECT_TRUE(QFileInfo::exists(path + "/.vastel_project.commit"));
    EXPECT_EQ(loadState(path), CellDatabase::expected(100, 4, 1));
    EXPECT_TRUE(leftovers(path).isEmpty());

    // Staged files without a record belong to a save that never happened.
    writeFile(path + "/fixture/.0-19.wrel.stale.tmp", "partial");
    writeFile(path + "/.misc.wrel.stale.tmp", "partial");
    // The two stray files lie at different depths, one in the subfolder of an array and one at the
    // top, so the clean-up at load has to reach both without disturbing the saved state.
    EXPECT_EQ(loadState(path), CellDatabase::expected(100, 4, 1));
    EXPECT_TRUE(leftovers(path).isEmpty());

    // A record that names a file outside the folder is damage, never obeyed.
    QFile record(path + "/.vastel_project.commit");
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    QDataStream out(&record);
    // Fixes how the strings are encoded, so the bytes do not depend on the default of the Qt in
    // use.
    out.setVersion(QDataStream::Qt_5_4);
    // After two fixed numbers and a save name comes a count of one, then one pair: the staged file
    // and the name it should be moved to. Both lead out of the folder through "..".
    out << quint32(0x57474E31) << quint32(1) << QString("g1") << quint32(1) << QString("../.x.g1.tmp")
        << QString("../victim");
    record.close();
    // The staged file really exists, so a load that followed the record would have something to
    // move, and the two checks at the end would show it.
    writeFile(temp.path() + "/.x.g1.tmp", "outside");
    CellDatabase refused;
    Archive::LoadSettings load;
    load.path = path;
    load.highestVersion = 505;
    try {
        refused.db().load(load);
        ADD_FAILURE() << "a record naming a path outside the folder was obeyed";
    } catch (const Archive::archive_exception &error) {
        EXPECT_EQ(error.code(), 5);
    }
    EXPECT_TRUE(QFileInfo::exists(temp.path() + "/.x.g1.tmp"));
    EXPECT_FALSE(QFileInfo::exists(temp.path() + "/victim"));
}

namespace {

const QByteArray ProjectMagic("DSPJ");

// A project file: a 4-byte header, then the working folder packed.
class PackedProject : public WorkingFolder
{
public:
    explicit PackedProject(const QString &projects) : WorkingFolder(false, 6), m_projects(projects) {}
    QUuid projectUuid() const override { return m_uuid; }
    QString projectsFolder() const override { return m_projects; }
    // A short write counts as a failure, since a project with a partial header could not be
    // recognised again.
    bool writeFileHeader(QIODevice &device) override { return device.write(ProjectMagic) == 4; }
    int readFileHeader(QIODevice &device, QString &error) override
    {
        if (device.read(4) != ProjectMagic) {
            error = "not a project";
            return -1;
        }
        return 4;
    }
    bool writeContents(QIODevice &device, int64_t &storedSize, ProgressHandler *) override
    {
        FileArchive archive;
        if (!archive.open(FileArchive::Write, &device, FileArchive::TarGz, 0))
            return false;
        // Packed under its bare name, so that generationInProject() finds it directly in its
        // scratch folder after unpacking.
        if (!archive.add(folderPath() + "/content.bin", QStringLiteral("content.bin")))
            return false;
        storedSize = archive.storedSize();
        // Closing the archive can still fail, so its result becomes the result of the save instead
        // of being dropped.
        return archive.close();
    }

private:
    QString m_projects;
    QUuid m_uuid{"{0b7e1c52-3f44-4a8e-9d1b-6c2f8a9e0d13}"};
};

// Incompressible content that names its generation.
QByteArray contentOf(uint32_t generation, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // Seeded with the generation, so the same bytes come out in any process. The test can thus
    // check a file that a killed child wrote without receiving the content from it.
    QRandomGenerator random(generation);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(random.generate() & 0xFF);
    return QByteArray::number(generation) + '\n' + bytes;
}

// The generation a project file holds whole, or -1.
int generationInProject(const QString &projectFile, const QString &scratch, int size)
{
    QFile file(projectFile);
    // Reading the header also moves the position to byte 4, where the packed archive begins.
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != ProjectMagic)
        return -1;
    // Content left from an earlier check must not remain, or an archive that unpacked nothing
    // could still appear to hold a generation.
    QDir(scratch).removeRecursively();
    FileArchive archive;
    if (!archive.open(FileArchive::Read, &file, FileArchive::TarGz, 0) || !archive.extractAll(scratch))
        return -1;
    const QByteArray content = readFile(scratch + "/content.bin");
    bool ok = false;
    const int generation = content.left(content.indexOf('\n')).toInt(&ok);
    // The number in front is just a claim; the full comparison proves it. Content cut short after
    // "7" and its line break would name generation 7 and still give -1, and so does content that
    // is missing or has no number.
    return ok && content == contentOf(generation, size) ? generation : -1;
}

} // namespace

TEST(DurableSave, EveryFailedCallOfAPackedSaveIsReportedAndKeepsTheProjectFile)
{
    QTemporaryDir temp;
    const QString projectFile = temp.path() + "/show.dspj";
    PackedProject project(temp.path() + "/projects");
    ASSERT_TRUE(project.createNew(project.projectUuid(), projectFile));
    constexpr int Size = 300000;
    writeFile(project.folderPath() + "/content.bin", contentOf(0, Size));
    ASSERT_TRUE(project.saveToFile(projectFile, nullptr));
    int trials = 0;
    uint32_t generation = 0;
    InjectedCalls injected;
    for (int kind = 0; kind < 6; ++kind) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(CallNames[kind]) + " #" + std::to_string(n));
            // After a failed trial the generation has normally not advanced, so the same new
            // content is offered again. The folder test differs: it moves on to the next
            // generation each time.
            writeFile(project.folderPath() + "/content.bin", contentOf(generation + 1, Size));
            g_injection = Injection{static_cast<Call>(kind), n, 0, n % 2 ? ENOSPC : EIO, false};
            const bool saved = project.saveToFile(projectFile, nullptr);
            const bool hit = g_injection.hit;
            g_injection = Injection{};
            const int found = generationInProject(projectFile, temp.path() + "/unpacked", Size);
            if (!hit) {
                EXPECT_TRUE(saved);
                EXPECT_EQ(found, int(generation + 1));
                ++generation;
                break;
            }
            ++trials;
            EXPECT_FALSE(saved) << "a failed call was reported as success";
            // When the folder sync fails, the new file may already carry the project's name. If it
            // does, it becomes the previous generation of the next trial; otherwise the old one
            // must still be whole.
            if (kind == static_cast<int>(Call::FolderSync) && found == int(generation + 1))
                ++generation;
            else
                EXPECT_EQ(found, int(generation)) << "the previous project file was not kept";
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_GT(trials, 6);
    // Working and scratch folders are left out by listing files only, so any extra name here is a
    // staged file that a failed save did not remove.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"show.dspj"});
    std::printf("packed save: %d injected failures\n", trials);
}

// In the child role the executable saves again and again, printing each
// generation once its save returned, until it is killed.
TEST(DurableSaveChild, SavesUntilKilledWhenStartedAsAChild)
{
    // In an ordinary run the variable is not set, and the test passes at once without saving
    // anything.
    const QString path = qEnvironmentVariable("TIRNEL_DURABLE_SAVE_CHILD");
    if (path.isEmpty())
        return;
    const QString form = qEnvironmentVariable("TIRNEL_DURABLE_SAVE_FORM");
    // The pack form uses this number as the size of its content in bytes, the other two forms as
    // the number of cells in runs.
    const uint32_t runCells = qEnvironmentVariableIntValue("TIRNEL_DURABLE_SAVE_CELLS");
    if (form == "pack") {
        PackedProject project(path + "/projects");
        ASSERT_TRUE(project.createNew(project.projectUuid(), path + "/show.dspj"));
        for (uint32_t generation = 0;; ++generation) {
            writeFile(project.folderPath() + "/content.bin", contentOf(generation, int(runCells)));
            ASSERT_TRUE(project.saveToFile(path + "/show.dspj", nullptr));
            std::printf("generation %u\n", generation);
            // Standard output is a pipe here and would be buffered, so without the flush the
            // parent would wait for a line that is still held in the child.
            std::fflush(stdout);
        }
    }
    CellDatabase cells;
    const QString target = path + (form == "single" ? "/archive.wrel" : "/archive");
    // The 30 cells in each of the other arrays are repeated in the parent's call of expected();
    // change both together.
    cells.create(target, runCells, 30);
    cells.db().save(true, false);
    for (uint32_t generation = 0;; ++generation) {
        if (generation > 0) {
            cells.advanceTo(generation);
            cells.db().save(false, false);
        }
        std::printf("generation %u\n", generation);
        std::fflush(stdout);
    }
}

TEST(DurableSave, ASaveKilledAtAnyMomentLeavesOneWholeGeneration)
{
    const int kills = qEnvironmentVariableIsSet("TIRNEL_KILL_TRIALS")
                          ? qEnvironmentVariableIntValue("TIRNEL_KILL_TRIALS")
                          : 12;
    // 5000 cells make 250 run files, 83 or 84 of them touched by a generation, so a save lasts
    // long enough for a kill to land inside it.
    constexpr uint32_t RunCells = 5000;
    constexpr int PackSize = 2000000;
    // A fixed seed repeats the same delays in each run, although the point a save has reached by
    // then still varies.
    QRandomGenerator random(20261217);
    for (const QString form : {"folder", "single", "pack"}) {
        int interrupted = 0;
        for (int kill = 0; kill < kills; ++kill) {
            SCOPED_TRACE(form.toStdString() + " kill " + std::to_string(kill));
            QTemporaryDir temp;
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TIRNEL_DURABLE_SAVE_CHILD", temp.path());
            environment.insert("TIRNEL_DURABLE_SAVE_FORM", form);
            environment.insert("TIRNEL_DURABLE_SAVE_CELLS",
                               QString::number(form == "pack" ? PackSize : RunCells));
            child.setProcessEnvironment(environment);
            // The link leads to the running test executable itself, and the filter restricts the
            // child to its saving role.
            child.start(QFile::symLinkTarget("/proc/self/exe"),
                        {"--gtest_filter=DurableSaveChild.*", "--gtest_brief=1"});
            ASSERT_TRUE(child.waitForStarted(10000));
            // The first generation is whole on disk before the kill may come.
            QByteArray output;
            QElapsedTimer waited;
            waited.start();
            // Ends as soon as a generation is reported, after a minute, or when the child stops by
            // itself; the assertion below tells the first case from the others.
            while (!output.contains("generation ") && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
                child.waitForReadyRead(100);
                output += child.readAllStandardOutput();
            }
            ASSERT_TRUE(output.contains("generation ")) << output.toStdString() << child.readAllStandardError().toStdString();
            QThread::msleep(random.bounded(20, 700));
            child.kill();
            // A killed child ends only once its disk flush returns, which a busy
            // disk may hold for many seconds.
            ASSERT_TRUE(child.waitForFinished(120000));
            // Picks up lines printed between the last read and the kill. Without them the
            // completed generation would seem older than it is, and a correct disk state could
            // look too new.
            output += child.readAllStandardOutput();
            int completed = -1;
            for (const QByteArray &line : output.split('\n')) {
                if (line.startsWith("generation "))
                    completed = line.mid(11).toInt();
            }
            ASSERT_GE(completed, 0);
            // Has to come before the check below, since loading removes the very files that show
            // an unfinished save.
            if (!leftovers(temp.path()).isEmpty())
                ++interrupted;
            int found = -1;
            if (form == "pack") {
                found = generationInProject(temp.path() + "/show.dspj", temp.path() + "/unpacked", PackSize);
            } else {
                const QString target = temp.path() + (form == "single" ? "/archive.wrel" : "/archive");
                const State loaded = loadState(target);
                // The kill can fall after a save became final and before its line was printed, so
                // one generation beyond the last reported one is just as correct.
                for (int g : {completed, completed + 1}) {
                    if (loaded == CellDatabase::expected(RunCells, 30, uint32_t(g)))
                        found = g;
                }
            }
            EXPECT_TRUE(found == completed || found == completed + 1)
                << "after generation " << completed << " the disk holds " << found;
            if (form == "pack") {
                // The next save of the file takes away what the killed one left.
                PackedProject again(temp.path() + "/projects_again");
                ASSERT_TRUE(again.createNew(again.projectUuid(), temp.path() + "/show.dspj"));
                writeFile(again.folderPath() + "/content.bin", "saved again");
                ASSERT_TRUE(again.saveToFile(temp.path() + "/show.dspj", nullptr)) << again.lastError().toStdString();
                QStringList beside;
                // Looks only directly beside the project file; whatever the killed child left in
                // its own working folder is not counted here.
                for (const QString &left : leftovers(temp.path()))
                    if (QFileInfo(left).path() == temp.path())
                        beside << left;
                EXPECT_EQ(beside, QStringList());
            }
            if (::testing::Test::HasFailure())
                return;
        }
        // The number of unfinished saves is printed and not asserted, because a kill may also fall
        // between two saves.
        std::printf("%s: %d kills, %d of them left a save unfinished on disk\n", form.toUtf8().constData(), kills,
                    interrupted);
    }
}
