/*
 * Exercises loading, merging and looking up fixture definitions, and then opening and closing a
 * project on top of the loaded library. The usual path is to write lists and definitions to disk,
 * construct a library on the system, user and download folders, call load(), and query it by model
 * key, UUID or RDM key. An entry holds at most one model per source kind, and the lowest kind
 * number answers lookups; project copies are kind 0 and so rank first. Custom fixtures share one
 * unassigned key until openProject() numbers them, and closeProject() takes those numbers back.
 */
#include "orbisk/fixture_library/fixture_library.h"

#include "orbisk/fixture_library/fixture_library_model.h"
#include "hardware/controller_network/rdm_device_model.h"
#include "fixture_test_support.h"

#include "lx_objects/function.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/encrypted_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QTextCodec>
#include <QTextStream>

#include <gtest/gtest.h>

#include "fixture_library_test_support.h"

using namespace LibraryTestSupport;

namespace {

TEST_F(LibraryTest, ConstructorCreatesUserFolders)
{
    // Construction only prepares the user's folders. Nothing is read before load(), so the entry
    // count is still 0.
    FixtureLibrary library(system(), user(), downloads());
    EXPECT_TRUE(QFileInfo(user() + "/Fixtures").isDir());
    EXPECT_TRUE(QFileInfo(user() + "/Gobos").isDir());
    EXPECT_EQ(library.entryCount(), 0);
}

TEST_F(LibraryTest, SourcesMergeWithTheLowestKindWinning)
{
    writeLists();
    // The built-in library is one scrambled file with many definitions in it. Text ahead of the
    // first definition is skipped without a message.
    write(system() + "/fixtures/fixture_library.dat",
          Tarnix::scrambleWords("junk before\n" + definition("Built In", 42, 5) + definition("Only Built In", 42, 6)));
    // Under the system and download folders a definition must sit in a subfolder to be found, at
    // any depth. The user's Fixtures folder, by contrast, is also read at its top level.
    write(system() + "/fixtures/top_level.txt", definition("Ignored", 42, 9));
    write(system() + "/fixtures/maker/deep/sys.txt", definition("System", 42, 5));
    write(downloads() + "/fixtures/top.txt", definition("Ignored Too", 42, 10));
    write(downloads() + "/fixtures/maker/down.txt", definition("Downloaded", 42, 11, "personality = 3\n"));
    write(user() + "/Fixtures/mine.txt", definition("User Copy", 42, 5));
    // Folders whose name starts with a dot are not searched, so key 42/12/0 must stay absent
    // below.
    write(user() + "/Fixtures/.hidden/secret.txt", definition("Hidden", 42, 12));
    write(user() + "/Fixtures/sub/Functions.txt", "not a definition\n");
    write(user() + "/Fixtures/generic.txt", definition("Old Generic", 0, 12, "modeid = 7\n"));
    // This is a list file name, so its content is not parsed as a definition and causes no error.
    // The name check is case-sensitive, which is why "Functions.txt" above is parsed and fails.
    write(user() + "/Fixtures/colours.txt", "nonsense\n");
    // The alias points at 42/6/0, which exists only in the built-in file, and brings its own UUID
    // by which it is looked up below.
    write(user() + "/Aliases/group/alias.txt", "fixture = My Alias\naliasid = fmk:42/6/0\n"
                                              "uuid = {aaaaaaaa-0000-0000-0000-000000000001}\n");

    FixtureLibrary library(system(), user(), downloads());
    MultipleAnnotatedMessageHandler messages;
    library.load(&messages);

    const FixtureLibraryEntry *entry = library.findEntry(FixtureModelKey(42, 5, 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(library.findModelData(FixtureModelKey(42, 5, 0))->spec.name, QStringLiteral("User Copy"));
    std::vector<qint32> kinds;
    for (const auto &source : entry->sources)
        kinds.push_back(source.first);
    // Key 42/5/0 was written to three places: the user folder is kind 3, the system folder 5 and
    // the built-in file 6. All three stay in the entry, and the lookup above returned the user's
    // copy because 3 is the lowest.
    EXPECT_EQ(kinds, (std::vector<qint32>{3, 5, 6}));
    EXPECT_EQ(entry->sources.at(6).second, QString()) << "the built-in file has no path";
    EXPECT_EQ(library.librarySourceOf(FixtureModelKey(42, 6, 0)), 6);
    // An unknown key gives -1, which cannot be confused with a kind, since 0 is the project's.
    EXPECT_EQ(library.librarySourceOf(FixtureModelKey(42, 1, 0)), -1);

    EXPECT_FALSE(library.hasModel(FixtureModelKey(42, 9, 0)));
    EXPECT_FALSE(library.hasModel(FixtureModelKey(42, 10, 0)));
    EXPECT_FALSE(library.hasModel(FixtureModelKey(42, 12, 0)));
    EXPECT_FALSE(library.hasModel(FixtureModelKey(0, 12, 7)));
    const FixtureModel *downloaded = library.findModelData(FixtureModelKey(42, 11, 0));
    ASSERT_NE(downloaded, nullptr);
    EXPECT_EQ(downloaded->spec.personality, 3);
    EXPECT_EQ(downloaded->spec.generator, 0) << "downloaded models without a generator get 0";
    EXPECT_GT(downloaded->spec.reserved, 0u) << "stamped with the file's time";

    const FixtureModel *alias = library.findModelDataByUuid(QUuid(QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}")));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->spec.name, QStringLiteral("My Alias"));
    // Aliases are kind 2. Looking up the target key 42/6/0 still gives 6, so the alias has a key
    // of its own and does not replace its target.
    EXPECT_EQ(library.librarySourceOf(alias->spec.key), 2);

    // The capitalised list-file name is a definition, and a broken one.
    const QString functionsPath = QFileInfo(user() + "/Fixtures/sub/Functions.txt").absoluteFilePath();
    EXPECT_EQ(texts(messages),
              QStringList{"Library Error in file '" + functionsPath + "' - Unrecognised keyword at line 1"});
    // The annotation carries the bare path next to the readable text, so a receiver need not cut
    // it out of the message.
    EXPECT_EQ(messages.messages().first().annotation.toString(), functionsPath);

    EXPECT_EQ(library.manufacturerName(42), QStringLiteral("Maker Renamed"));
    EXPECT_EQ(library.manufacturerName(4711), QStringLiteral("Unknown manufacturer (Id 4711)"));
    // The ten hue tables, 0 to 9, are added after the functions read from the list, so table 0
    // sits at size - 10 and table 9 is last.
    ASSERT_GE(library.functions().size(), 19u);
    EXPECT_EQ(library.functions().back().name(), QStringLiteral("Hue Table 9"));
    EXPECT_EQ(library.functions().back().categories(), 128);
    EXPECT_EQ(library.functionIndex(QStringLiteral("Hue Table 0")), library.functions().size() - 10);
}

TEST_F(LibraryTest, LaterFileOfOneSourceReplacesTheEarlier)
{
    writeLists();
    write(user() + "/Fixtures/a/one.txt", definition("First", 42, 20));
    write(user() + "/Fixtures/b/two.txt", definition("Second", 42, 20));
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);
    const FixtureLibraryEntry *entry = library.findEntry(FixtureModelKey(42, 20, 0));
    ASSERT_NE(entry, nullptr);
    // Sources are held per kind, so two user files with the same key share one slot. Without that
    // rule the count here would be 2.
    EXPECT_EQ(entry->sources.size(), 1u);
    EXPECT_EQ(library.entryCount(), 1);
}

TEST_F(LibraryTest, CustomFixturesGetAUuidLineOnce)
{
    writeLists();
    const QString path = user() + "/Fixtures/custom.txt";
    QByteArray text = definition("Custom", 100, 3);
    // The missing line end matters: a UUID line appended directly would be glued to "trailing" and
    // spoil both lines. Loading has to write a line break first.
    text += "range = 1, 2, trailing";  // no final line end
    write(path, text);
    write(user() + "/Fixtures/scrambled.dat", Tarnix::scrambleWords(definition("Scrambled", 100, 4)));
    {
        FixtureLibrary library(system(), user(), downloads());
        MultipleAnnotatedMessageHandler messages;
        library.load(&messages);
        EXPECT_TRUE(messages.messages().isEmpty()) << texts(messages).join('\n').toStdString();
        // Model number 3 from the file is not used as a key. Both custom fixtures carry the
        // unassigned key until a project is opened, yet they still count as two entries.
        EXPECT_EQ(library.findEntry(FixtureModelKey(100, 3, 0)), nullptr) << "custom keys are unassigned";
        EXPECT_EQ(library.entryCount(), 2);
    }
    const QByteArray after = contents(path);
    ASSERT_TRUE(after.startsWith(text + "\r\nuuid = {"));
    EXPECT_TRUE(after.endsWith("}\r\n"));
    // The scrambled file is loaded like the plain one, but no UUID line is added to it.
    EXPECT_EQ(Tarnix::scrambleWords(contents(user() + "/Fixtures/scrambled.dat")), definition("Scrambled", 100, 4));

    // The second library finds the UUID in the file and must leave the bytes alone. Another line
    // on each start would give the fixture a new identity every time.
    FixtureLibrary again(system(), user(), downloads());
    again.load(nullptr);
    EXPECT_EQ(contents(path), after);
    // The offset 9 is the added line break (2) plus "uuid = " (7). The length 38 is 32 hex digits,
    // 4 dashes and 2 braces.
    const QUuid uuid(QString::fromLatin1(after.mid(text.size() + 9, 38)));
    ASSERT_NE(again.findModelDataByUuid(uuid), nullptr);
    EXPECT_EQ(again.findModelDataByUuid(uuid)->spec.key, FixtureModelKey::customModelKey());
}

// A file saved by an editor in UTF-16 must take its UUID line in its own
// encoding, or the next start reads garbage and drops the fixture.
TEST_F(LibraryTest, UuidLineKeepsTheEncodingOfItsFile)
{
    writeLists();
    const QByteArray text = definition("Custom \xc3\x9c", 100, 3);
    for (const char *codec : {"UTF-16LE", "UTF-16BE", "UTF-32BE", "UTF-8"}) {
        SCOPED_TRACE(codec);
        // Each codec gets a folder of its own, so a file and UUID from an earlier round cannot be
        // loaded in this one.
        QTemporaryDir folder;
        const QString userFolder = folder.path() + "/user";
        const QString path = userFolder + "/Fixtures/custom.txt";
        // Qt's wide codecs write their byte-order mark themselves.
        QByteArray encoded = QTextCodec::codecForName(codec)->fromUnicode(QString::fromUtf8(text));
        // codecForUtfText() returns the given default, null here, when the data has no byte-order
        // mark. That happens for UTF-8, so the mark is added by hand.
        if (!QTextCodec::codecForUtfText(encoded, nullptr))
            encoded.prepend("\xEF\xBB\xBF");
        write(path, encoded);
        QUuid first;
        // The first start appends the UUID line and the second has to read it back. A line in the
        // wrong encoding would show up there as a message, a missing entry or a different UUID.
        for (int start = 0; start < 2; ++start) {
            FixtureLibrary library(system(), userFolder, downloads());
            MultipleAnnotatedMessageHandler messages;
            library.load(&messages);
            EXPECT_TRUE(messages.messages().isEmpty()) << texts(messages).join('\n').toStdString();
            ASSERT_EQ(library.entryCount(), 1);
            const FixtureLibraryEntry &entry = library.entries().front();
            EXPECT_EQ(entry.sources.begin()->second.first.spec.name, QString::fromUtf8("Custom \xc3\x9c"));
            if (start == 0)
                first = entry.uuid;
            EXPECT_EQ(entry.uuid, first) << "the UUID written at the first start is read back";
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // QTextStream picks its codec from the byte-order mark and decodes the whole file with it,
        // so an appended line in another encoding would come out garbled. The definition already
        // ends with a line end, so no extra break is expected before "uuid".
        QTextStream stream(&file);
        const QString read = stream.readAll();
        EXPECT_TRUE(read.startsWith(QString::fromUtf8(text) + "uuid = {")) << read.toStdString();
        EXPECT_TRUE(read.endsWith("}\r\n")) << read.toStdString();
    }
}

TEST_F(LibraryTest, FailedUuidAppendSkipsTheModel)
{
    writeLists();
    const QString path = user() + "/Fixtures/custom.txt";
    write(path, definition("Custom", 100, 3));
    FixtureLibrary library(system(), user(), downloads());
    // Stands in for a file that cannot be opened for appending. It has to be set before load(),
    // because the UUID line is written during loading.
    library.setAppendOpener([](const QString &) { return std::unique_ptr<QIODevice>(); });
    MultipleAnnotatedMessageHandler messages;
    library.load(&messages);
    EXPECT_EQ(texts(messages), QStringList{"Library Error in file '" + QFileInfo(path).absoluteFilePath() +
                                           "' - Failed to open fixture or alias file to add missing UUID"});
    // A custom fixture whose UUID cannot be stored is left out altogether, since it would get a
    // different one at the next start. The file itself stays as it was.
    EXPECT_EQ(library.entryCount(), 0);
    EXPECT_EQ(contents(path), definition("Custom", 100, 3));
}

TEST_F(LibraryTest, BuiltInErrorsNameTheModelAndLoadingGoesOn)
{
    writeLists();
    // A definition with an error is followed by a good one and then by a stray comment. Only the
    // first may be reported, and the good one must still load.
    write(system() + "/fixtures/fixture_library.dat",
          Tarnix::scrambleWords(definition("Broken", 42, 30, "shape = oval\n") + definition("Fine", 42, 31) + "// odd tail"));
    FixtureLibrary library(system(), user(), downloads());
    MultipleAnnotatedMessageHandler messages;
    library.load(&messages);
    EXPECT_EQ(texts(messages), QStringList{"Internal Library Error in 'Maker Renamed - Broken' Please contact "
                                           "Support - Line 5: Invalid element shape"});
    // The built-in file has no path to offer, so the message names manufacturer and model and the
    // annotation is empty.
    EXPECT_EQ(messages.messages().first().annotation.toString(), QString());
    EXPECT_TRUE(library.hasModel(FixtureModelKey(42, 31, 0)));
}

TEST_F(LibraryTest, RdmIndexKeepsTheLastRegistration)
{
    writeLists();
    write(system() + "/fixtures/a/first.txt", definition("First", 42, 40, "rdmkey = 4A50,10,1\n"));
    write(user() + "/Fixtures/second.txt", definition("Second", 42, 41, "rdmkey = 4A50,10,1\n"));
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);
    // The numbers in "rdmkey" are hexadecimal, so "4A50,10,1" becomes 0x4A50, 0x10, 1. The two
    // definitions have different model keys and both stay in the library; only the RDM lookup is
    // taken over by the later one, from the user folder.
    EXPECT_EQ(library.findRdmSpec(RdmKey{0x4A50, 0x10, 1}).name, QStringLiteral("Second"));
    // A miss returns a spec with an invalid key instead of a null pointer, so callers must test
    // the key. Personality 2 misses although the device is registered with personality 1.
    EXPECT_FALSE(library.findRdmSpec(RdmKey{0x4A50, 0x10, 2}).key.isValid());
    // Device 0x99 is not registered, so the manufacturer's name is found without a matching
    // device. An unknown manufacturer gives an empty string.
    EXPECT_EQ(library.manufacturerNameForRdm(RdmKey{0x4A50, 0x99, 0}), QStringLiteral("Maker Renamed"));
    EXPECT_EQ(library.manufacturerNameForRdm(RdmKey{0x1234, 0x99, 0}), QString());
}

// The RDM device table names its devices from a library loaded from real folders.
TEST_F(LibraryTest, RdmDeviceTableNamesFromTheLibrary)
{
    writeLists();
    write(system() + "/fixtures/a/wash.txt", definition("Wash", 42, 40, "rdmkey = 4A50,10,1\n"));
    write(system() + "/fixtures/a/spot.txt", definition("Spot", 42, 41, "rdmkey = 4A50,11,2\n"));
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);
    RdmDeviceModel model(&library, nullptr);
    // Builds the part of a device's answer that the table needs. The model id doubles as the
    // device number, which keeps the three devices' ids distinct.
    const auto device = [](uint16_t manufacturer, uint16_t modelId, uint8_t personality) {
        Rdm::DeviceInfo d;
        d.id.manufacturer = manufacturer;
        d.id.device = modelId;
        d.modelId = modelId;
        d.currentPersonality = personality;
        d.personalityCount = 2;
        return d;
    };
    model.addDevice(device(0x4A50, 0x10, 1));
    model.addDevice(device(0x4A50, 0x11, 1));
    model.addDevice(device(0x1234, 0x11, 2));
    const auto text = [&](int row, int column) { return model.data(model.index(row, column), Qt::DisplayRole).toString(); };
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(0, 1), QStringLiteral("Maker Renamed")) << "the user's list renames the maker";
    EXPECT_EQ(text(0, 2), QStringLiteral("Wash"));
    // Role 260 gives the key of the library type that matched, the same one findRdmSpec() returns.
    EXPECT_EQ(model.data(model.index(0, 0), 260).value<FixtureModelKey>(),
              library.findRdmSpec(RdmKey{0x4A50, 0x10, 1}).key);
    EXPECT_TRUE(model.data(model.index(0, 0), 260).value<FixtureModelKey>().isValid());
    EXPECT_EQ(text(1, 1), QStringLiteral("Maker Renamed"));
    EXPECT_EQ(text(1, 2), QStringLiteral("Unknown (id: 0x0011)")) << "personality 2 is registered, 1 is not";
    // The library returns an empty name for this manufacturer, and the table falls back to the id
    // as four hex digits. Model 0x11 is unknown as well, since its registration belongs to 0x4A50.
    EXPECT_EQ(text(2, 1), QStringLiteral("Unknown (id: 0x1234)"));
    EXPECT_EQ(text(2, 2), QStringLiteral("Unknown (id: 0x0011)"));
}

TEST_F(LibraryTest, DownloadedColourMixersAlsoLoadInHueTableForm)
{
    writeLists();
    QByteArray text = "fixture = Mixer\nmanuid = 42\nmodelid = 50\nclass = led\n"
                      "uuid = {00000010-0000-0000-0000-000000000000}\n";
    write(downloads() + "/fixtures/m/mixer.txt", text + WHITE_MIXER);
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);
    const FixtureModel *legacy = library.findModelData(FixtureModelKey(42, 50, 0));
    ASSERT_NE(legacy, nullptr);
    EXPECT_TRUE(legacy->spec.legacy);
    EXPECT_EQ(displayName(legacy->spec, true), QStringLiteral("Mixer (Legacy)"));
    // The converted form is a second entry whose last key part is 64 where the file's own form has
    // 0. Its UUID differs too, with 10 becoming 11 in the first group, so lookups by key and by
    // UUID can tell the two apart.
    const FixtureModel *converted = library.findModelData(FixtureModelKey(42, 50, 64));
    ASSERT_NE(converted, nullptr);
    EXPECT_FALSE(converted->spec.legacy);
    EXPECT_EQ(converted->spec.uuid, QUuid(QStringLiteral("{00000011-0000-0000-0000-000000000000}")));
}

TEST(WordScrambler, RoundTripsAndKeepsTheTail)
{
    const QByteArray plain = "fixture = Round Trip\nmanuid = 1\nab";
    // The text is 34 bytes: 8 whole words of 4 and a tail of 2. Scrambling works on whole words,
    // so the tail must come out unchanged, and input shorter than a word is returned as it is.
    ASSERT_EQ(plain.size() % 4, 2);
    const QByteArray scrambled = Tarnix::scrambleWords(plain);
    for (int word = 0; word < plain.size() / 4; ++word)
        EXPECT_NE(scrambled.mid(4 * word, 4), plain.mid(4 * word, 4)) << word;
    EXPECT_EQ(scrambled.right(2), plain.right(2));
    EXPECT_EQ(Tarnix::descrambleWords(scrambled), plain);
    EXPECT_EQ(Tarnix::scrambleWords("ab"), QByteArray("ab"));
    EXPECT_EQ(Tarnix::scrambleWords(QByteArray()), QByteArray());
}

} // namespace

namespace {

// Adds a project database to the library folders. openProject() takes no argument, so the database
// must be made the current one before a test runs.
class LibraryProjectTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
    }
    void TearDown() override { Archive::deleteDatabase(db); }

    // The object has to be added within an edit transaction and committed before openProject() is
    // to see it. Callers pass a newly allocated object and do not delete it. In these tests array
    // 1 takes functions and array 34 fixture models.
    void addToProject(Archive::ArrayId array, Archive::ObjectBase *object, Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
    }
    // A project copy of a definition whose one parameter names project function 7.
    FixtureModel *projectModel(const char *name, int manufacturer, int model, const char *extra = "")
    {
        TestFunctions functions;
        auto [read, error] = functions.read(definition(name, manufacturer, model, extra));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        auto *copy = new FixtureModel(read);
        for (FixtureModelElement &element : copy->elements) {
            // A project numbers its functions itself, so the parameter is moved from the test
            // list's index to 7, the id under which a test adds the project's function. All
            // parameters of an element go to that one key, so the definition should have just one.
            ParameterMap moved;
            for (const Parameter &parameter : element.parameters)
                moved.insert(7, parameter);
            element.parameters = moved;
        }
        return copy;
    }

    uint32_t db = 0;
};

TEST(LibraryModelNumbers, PoolsHandOutFreeNumbersAndNeverTheUnassignedOne)
{
    // In a pool the index is the model number and true means free. 1023 stands for "unassigned"
    // and, as a request, asks for any free number.
    FixtureLibrary::ModelNumberPool pool;
    EXPECT_EQ(FixtureLibrary::allocateModelNumber(pool, 1023), 0);
    EXPECT_EQ(FixtureLibrary::allocateModelNumber(pool, 1023), 1);
    // Claiming 5 grows the pool from two places to six, and the skipped numbers 2, 3 and 4 become
    // free.
    EXPECT_EQ(FixtureLibrary::allocateModelNumber(pool, 5), 5);
    EXPECT_EQ(pool, (FixtureLibrary::ModelNumberPool{false, false, true, true, true, false}));
    EXPECT_EQ(FixtureLibrary::allocateModelNumber(pool, 1023), 2) << "the lowest free number comes first";
    EXPECT_EQ(FixtureLibrary::allocateModelNumber(pool, 3), 3) << "a claim of a free number takes it";

    // 1023 places cover the numbers 0 to 1022, all taken. The call then returns 1023 itself, which
    // tells the caller that no number was assigned.
    FixtureLibrary::ModelNumberPool full(1023, false);
    EXPECT_EQ(FixtureLibrary::allocateModelNumber(full, 1023), 1023);
    EXPECT_EQ(full.size(), 1023u) << "an exhausted pool does not grow into the unassigned number";
    full[17] = true;
    EXPECT_EQ(FixtureLibrary::allocateModelNumber(full, 1023), 17);
}

TEST_F(LibraryProjectTest, OpenImportsProjectModelsAndNumbersCustomFixtures)
{
    writeLists();
    write(system() + "/fixtures/maker/known.txt", definition("Known", 42, 5));
    write(user() + "/Fixtures/a.txt", definition("Custom A", 100, 0, "uuid = {00000000-0000-0000-0000-00000000000a}\n"));
    write(user() + "/Fixtures/b.txt", definition("Custom B", 100, 0, "uuid = {00000000-0000-0000-0000-00000000000b}\n"));
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);
    const int loaded = library.entryCount();
    const size_t functionCount = library.functions().size();

    // The library has no function of this name, so opening the project must append it. Its id 7 is
    // the one the project models' parameters refer to.
    addToProject(1, new Function(QStringLiteral("Zoom Special"), 0x40), 7);
    addToProject(34, projectModel("Known Copy", 42, 5));
    addToProject(34, projectModel("Project Only", 42, 9));
    addToProject(34, projectModel("Third Custom", 100, 0, "uuid = {00000000-0000-0000-0000-0000000000cc}\n"));

    library.openProject();
    EXPECT_EQ(library.findModelData(FixtureModelKey(42, 5, 0))->spec.name, QStringLiteral("Known"))
        << "a key the library has is not imported";
    const FixtureModel *imported = library.findModelData(FixtureModelKey(42, 9, 0));
    ASSERT_NE(imported, nullptr);
    // Kind 0 is the project, and the entry has no other source, so it has to vanish when the
    // project closes.
    EXPECT_EQ(library.findEntry(FixtureModelKey(42, 9, 0))->sources.begin()->first, 0);
    ASSERT_EQ(library.functions().size(), functionCount + 1);
    EXPECT_EQ(library.functions().back().name(), QStringLiteral("Zoom Special"));
    ASSERT_EQ(imported->elements.size(), 1);
    // The new function was appended at index functionCount, so the parameter must move from key 7
    // to that index. Left at 7, it would point at an unrelated library function.
    EXPECT_EQ(imported->elements[0].parameters.keys(), QList<quint32>{quint32(functionCount)})
        << "parameters are keyed by the library's function numbering";

    // The project's custom fixture claims its stored number 0 first, and the user's own fixtures
    // then take the next free ones, 1 and 2. The other way round, a saved project would find its
    // numbers pointing at different fixtures.
    EXPECT_EQ(library.findModelData(FixtureModelKey(100, 0, 0))->spec.name, QStringLiteral("Third Custom"));
    EXPECT_EQ(library.findModelData(FixtureModelKey(100, 1, 0))->spec.name, QStringLiteral("Custom A"));
    EXPECT_EQ(library.findModelData(FixtureModelKey(100, 2, 0))->spec.name, QStringLiteral("Custom B"));
    EXPECT_EQ(library.customPool(100), (FixtureLibrary::ModelNumberPool{false, false, false}));
    EXPECT_TRUE(library.customPool(800).empty());
    // Three models were added to the project, but "Known Copy" was not imported, which leaves two.
    EXPECT_EQ(library.projectKeys().size(), 2u);

    // Closing undoes what opening added: imported entries go, and the user's custom fixtures
    // return to the unassigned key and can then be found by UUID only. The number pools are
    // emptied, so the next project starts from 0.
    library.closeProject();
    EXPECT_EQ(library.findEntry(FixtureModelKey(42, 9, 0)), nullptr);
    EXPECT_EQ(library.findModelData(FixtureModelKey(100, 1, 0)), nullptr);
    EXPECT_EQ(library.findModelData(FixtureModelKey(100, 0, 0)), nullptr);
    EXPECT_EQ(library.entryCount(), loaded);
    const FixtureModel *customA = library.findModelDataByUuid(QUuid("{00000000-0000-0000-0000-00000000000a}"));
    ASSERT_NE(customA, nullptr);
    EXPECT_EQ(customA->spec.key, FixtureModelKey::customModelKey());
    EXPECT_TRUE(library.customPool(100).empty());
    EXPECT_TRUE(library.projectKeys().empty());
    EXPECT_EQ(library.findModelData(FixtureModelKey(42, 5, 0))->spec.name, QStringLiteral("Known"));
}

// Only custom fixtures are numbered per project; a library type that merely
// carries a UUID must stay findable by its own key once a project closes.
TEST_F(LibraryProjectTest, TypesWithUuidsKeepTheirKeysAfterAProjectCloses)
{
    writeLists();
    write(downloads() + "/fixtures/maker/fetched.txt",
          definition("Fetched", 42, 7, "uuid = {00000000-0000-0000-0000-0000000000d1}\n"));
    write(user() + "/Fixtures/own.txt", definition("Own", 42, 8, "uuid = {00000000-0000-0000-0000-0000000000d2}\n"));
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);
    const FixtureModelKey fetched(42, 7, 0);
    const FixtureModelKey own(42, 8, 0);

    // Opens and closes a project with no models in it first, because a key lost while closing
    // would only be noticed by the next project.
    library.openProject();
    library.closeProject();
    addToProject(34, projectModel("Fetched Copy", 42, 7, "uuid = {00000000-0000-0000-0000-0000000000d1}\n"));
    library.openProject();
    for (const FixtureModelKey &key : {fetched, own}) {
        const FixtureModel *model = library.findModelData(key);
        ASSERT_NE(model, nullptr) << key.word();
        EXPECT_EQ(model->spec.key, key);
    }
    EXPECT_EQ(library.findModelData(fetched)->spec.name, QStringLiteral("Fetched"))
        << "the library's definition serves the second project, not an imported copy";
    library.closeProject();
    for (const FixtureModelKey &key : {fetched, own}) {
        const FixtureLibraryEntry *entry = library.findEntry(key);
        ASSERT_NE(entry, nullptr) << key.word();
        // The first source number is the kind, and 0 is the project's.
        EXPECT_EQ(entry->sources.count(0), 0u) << "no project copy is left behind";
    }
}

TEST_F(LibraryProjectTest, ImportFileTakesOneDefinitionAndRefusesTheRest)
{
    writeLists();
    FixtureLibrary library(system(), user(), downloads());
    library.load(nullptr);
    const QString good = root.path() + "/in/good.txt";
    write(good, definition("Fetched", 42, 20, "personality = 2\n"));
    write(root.path() + "/in/good.xml", definition("Wrong Suffix", 42, 21));
    // The text is a valid definition, so only the list file's name can be the reason for refusing
    // it. The same goes for the .xml suffix above.
    write(root.path() + "/in/functions.txt", definition("List File", 42, 22));
    write(root.path() + "/in/broken.txt", "fixture = Broken\nnonsense here\n");

    struct Case { QString path; bool accepted; };
    const Case cases[] = {{root.path() + "/in/missing.txt", false},
                          {root.path() + "/in/good.xml", false},
                          {root.path() + "/in/functions.txt", false},
                          {root.path() + "/in/broken.txt", false},
                          {good, true}};
    // The accepted file comes last, and the entry count is checked after each call, so a refused
    // import that still left an entry behind would be noticed at once.
    for (const Case &c : cases) {
        const int before = library.entryCount();
        EXPECT_EQ(library.importFile(c.path), c.accepted) << c.path.toStdString();
        EXPECT_EQ(library.entryCount(), before + (c.accepted ? 1 : 0)) << c.path.toStdString();
    }
    const FixtureLibraryEntry *entry = library.findEntry(FixtureModelKey(42, 20, 0));
    ASSERT_NE(entry, nullptr);
    // Imported files are kind 4, which ranks them behind the user folder's 3 and ahead of the
    // system folder's 5. The path kept is that of the file that was picked.
    EXPECT_EQ(entry->sources.begin()->first, 4);
    EXPECT_EQ(entry->sources.begin()->second.second, QFileInfo(good).absoluteFilePath());
    // Nothing from manufacturer 42 was loaded before the import, so its one row can only come from
    // the new entry.
    EXPECT_EQ(library.itemModel()->rowCount(library.itemModel()->manufacturerIndex(42)), 1)
        << "the item model is rebuilt";
}

} // namespace
