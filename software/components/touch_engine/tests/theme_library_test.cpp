/*
 * Checks how a theme library reads metadata, collects themes from folders and archives, and hands
 * one to a manager that registers its compiled resource with Qt. The fixture gives its tests a
 * temporary tree of their own, with one folder to install themes into and another for unpacked
 * copies. A test fills the first, names the second with setUnpackFolder, and then calls
 * loadThemes, because archives are read only when there is somewhere to unpack them. The helpers
 * report trouble as text, so an empty string means success. Results are checked through the
 * library's lookups and also on disk, since leftover or stray files matter as much as the count.
 */
#include "touch_engine/appengine/theme_library.h"

#include "test_support.h"
#include "theme_maker.h"

#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TouchTest;

namespace {

// The last digits give the order the default theme depends on: 1 < a < b < c. The manager test
// loads a, b and c and expects a, so changing a digit here can change which theme is the fallback.
const QString dawn = QStringLiteral("{00000000-0000-0000-0000-00000000000a}");
const QString dusk = QStringLiteral("{00000000-0000-0000-0000-00000000000b}");
const QString packedZip = QStringLiteral("{00000000-0000-0000-0000-00000000000c}");
const QString packedTar = QStringLiteral("{00000000-0000-0000-0000-000000000001}");

class Themes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first call creates the application and later ones return the same object, so the
        // tests can run in any order.
        gui();
        // A fatal failure in SetUp keeps the test body from running, so no test works with paths
        // below a folder that was not made.
        ASSERT_TRUE(temp.isValid());
        installed = temp.filePath(QStringLiteral("installed"));
        work = temp.filePath(QStringLiteral("work"));
        QDir().mkpath(installed);
        QDir().mkpath(work);
    }
    // Installs an unpacked theme and returns its folder. A null qml leaves "theme.rcc" out, which
    // is how the tests make an incomplete theme. The check is an EXPECT because ASSERT needs a
    // function that returns void.
    QString theme(const QString &name, const QByteArray &json, const QString &qml = standardWindow("x"))
    {
        const QString folder = installed + QLatin1Char('/') + name;
        const QString error = makeTheme(folder, json, qml);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return folder;
    }
    // Packs a theme made outside the installed folder into it.
    void packed(const QString &file, const QByteArray &json, bool zip)
    {
        // The source stays outside the installed folder, so that loadThemes meets the archive
        // alone and not the folder it was packed from.
        const QString source = temp.filePath(QStringLiteral("sources/") + file);
        // A failed ASSERT leaves only this helper; the calling test goes on and fails later at its
        // own checks.
        ASSERT_TRUE(makeTheme(source, json, standardWindow(file)).isEmpty());
        const QString error = pack(source, installed + QLatin1Char('/') + file, zip);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // The unpacked copies below the work folder.
    QStringList unpackedCopies() const
    {
        // A missing "themes" folder lists as empty, so this also holds before anything was
        // unpacked and after the folder is gone.
        return QDir(work + QStringLiteral("/themes")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Members are destroyed in reverse order: the library goes first, while the temporary tree
    // still exists, and the tree is removed last.
    QTemporaryDir temp;
    QString installed;
    QString work;
    Touch::ThemeLibrary library;
};

} // namespace

// The first half reads one full object; the table then feeds wrong types and wrong shapes, which
// must leave the defaults in place.
TEST(ThemeMetadata, KeysTypesAndDefaults)
{
    Touch::ThemeInfo theme;
    ASSERT_TRUE(Touch::ThemeLibrary::readMetadata(
        R"({"uuid": "{00000000-0000-0000-0000-0000000000ff}", "revision": 7, "name": "Night", "preview": "p.png",
            "orientationOverride": "Portrait", "other": 1,
            "skins": [{"name": "Dark", "id": 300, "preview": "dark.png"}, {"name": "No id"},
                      {"name": "Dark again", "id": 44, "preview": "second.png"}, 5]})",
        theme));
    EXPECT_EQ(theme.uuid, QUuid("{00000000-0000-0000-0000-0000000000ff}"));
    EXPECT_EQ(theme.revision, 7);
    EXPECT_EQ(theme.name, "Night");
    EXPECT_EQ(theme.preview, "p.png");
    EXPECT_EQ(theme.orientationOverride, Touch::Portrait);
    // Four entries go in and three come out, as the bare 5 is no object. 300 - 256 = 44, so the
    // first and third skins share id 44. Both stay in the list, but the picture map has one place
    // per id and keeps "dark.png".
    ASSERT_EQ(theme.skins.size(), 3u) << "repeated ids kept";
    EXPECT_EQ(theme.skins[0].id, 44) << "the low eight bits of 300";
    EXPECT_EQ(theme.skins[1].id, 0) << "no id reads as 0";
    EXPECT_EQ(theme.skins[2].name, "Dark again");
    EXPECT_EQ(theme.skinPreviews, (std::map<quint8, QString>{{44, "dark.png"}})) << "the first picture of an id";

    const struct
    {
        const char *json;
        // The expected return value: true for a JSON object, even when its values have the wrong
        // type. The orientation is compared only for these rows.
        bool object;
        Touch::Orientation orientation;
    } rows[] = {
        {R"({"uuid": 12, "skins": {"name": "x"}, "orientationOverride": "portrait"})", true, Touch::Unspecified},
        {R"({"orientationOverride": "Landscape", "revision": "3"})", true, Touch::Landscape},
        {R"({"orientationOverride": 1})", true, Touch::Unspecified},
        {R"([{"uuid": "{00000000-0000-0000-0000-0000000000ff}"}])", false, Touch::Unspecified},
        {"not json", false, Touch::Unspecified},
        {"", false, Touch::Unspecified},
    };
    // The defaults hold for each row: the number 12 is no uuid, the string "3" is no revision, and
    // a skins object is no list. The array row holds a valid uuid one level down, which must not
    // be picked up.
    for (const auto &row : rows) {
        Touch::ThemeInfo read;
        EXPECT_EQ(Touch::ThemeLibrary::readMetadata(row.json, read), row.object) << row.json;
        EXPECT_TRUE(read.uuid.isNull()) << row.json;
        EXPECT_EQ(read.revision, 0) << row.json;
        EXPECT_TRUE(read.skins.empty()) << row.json;
        if (row.object) {
            EXPECT_EQ(read.orientationOverride, row.orientation) << row.json;
        }
    }
}

// Folders and packed copies are read; what is no theme is passed over and
// changes nothing; clearing removes the unpacked copies from disk.
TEST_F(Themes, FoldersAndArchivesFoundAndClearedAgain)
{
    // Four of these are to be found: "dawn", "nameless" and the two archives. The others each lack
    // one thing: an object at the top of the JSON, readable JSON, the resource, the metadata, or
    // being an archive at all.
    theme("dawn", metadata(dawn, "Dawn", R"("revision": 4, "preview": "dawn.png", "skins": [{"name": "Pale", "id": 3, "preview": "pale.png"}])"));
    theme("nameless", R"({"name": "No uuid"})");
    theme("array", R"([1, 2])");
    theme("not json", "{{{");
    theme("only metadata", metadata(dusk, "Dusk"), QString());
    QDir().mkpath(installed + "/only resource");
    ASSERT_TRUE(compileResource(installed + "/only resource", standardWindow("r")).isEmpty());
    packed("zipped", metadata(packedZip, "Zipped"), true);
    packed("tarred.tgz", metadata(packedTar, "Tarred"), false);
    ASSERT_TRUE(writeFile(installed + "/readme.txt", "no archive").isEmpty());
    // A second search folder: its copy of dawn and a second theme without a
    // uuid lose to the first ones.
    const QString more = temp.filePath("more");
    ASSERT_TRUE(makeTheme(more + "/dawn copy", metadata(dawn, "Dawn copy"), standardWindow("copy")).isEmpty());
    ASSERT_TRUE(makeTheme(more + "/nameless too", R"({"name": "Also none"})", standardWindow("n")).isEmpty());

    // This comes before loadThemes, which needs the place to unpack into. The library works in a
    // "themes" subfolder of the folder it is given, not in the folder itself.
    library.setUnpackFolder(work);
    EXPECT_EQ(library.unpackFolder(), work + "/themes/");
    // The order of the list decides between duplicates: the first folder's "Dawn" stays and "Dawn
    // copy" is dropped. The null UUID follows the same rule, so "No uuid" stays and "Also none"
    // goes.
    library.loadThemes({installed, more});
    ASSERT_EQ(library.count(), 4);
    QStringList names;
    for (int i = 0; i < library.count(); ++i)
        names << library.themeAt(i)->name;
    // Sorted so that the comparison does not depend on the order in which themeAt hands the themes
    // out.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Dawn", "No uuid", "Tarred", "Zipped"}));
    EXPECT_EQ(library.themeAt(4), nullptr);
    EXPECT_EQ(library.themeAt(-1), nullptr);
    EXPECT_EQ(library.defaultThemeUuid(), QUuid()) << "the null UUID is the smallest";

    const Touch::ThemeInfo *found = library.find(QUuid(dawn));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->revision, 4);
    EXPECT_EQ(found->path, installed + "/dawn");
    EXPECT_EQ(library.skinName(QUuid(dawn), 3), "Pale");
    EXPECT_TRUE(library.skinName(QUuid(dawn), 4).isEmpty());
    EXPECT_TRUE(library.skinName(QUuid(dusk), 3).isEmpty());
    const Touch::ThemeLocation location = library.themeLocation(QUuid(dawn));
    EXPECT_EQ(Touch::ThemeLibrary::previewPath(location), installed + "/dawn/dawn.png");
    EXPECT_EQ(location.skinPreviews.at(3), "pale.png");
    EXPECT_EQ(library.resourceFilePath(QUuid(dawn)), installed + "/dawn/theme.rcc");
    // Dusk was installed with metadata but no resource, so it never entered the library, and
    // asking for it gives empty results instead of a half-filled entry.
    EXPECT_TRUE(library.resourceFilePath(QUuid(dusk)).isEmpty());
    EXPECT_TRUE(library.themeLocation(QUuid(dusk)).path.isEmpty());
    EXPECT_FALSE(library.contains(QUuid(dusk)));

    // The packed ones live in copies below the work folder.
    ASSERT_TRUE(library.contains(QUuid(packedZip)));
    // The path is copied out now because it is needed after clear(), when the entry can no longer
    // be looked up.
    const QString zipped = library.find(QUuid(packedZip))->path;
    EXPECT_TRUE(zipped.startsWith(work + "/themes/")) << zipped.toStdString();
    EXPECT_TRUE(QFile::exists(library.resourceFilePath(QUuid(packedTar))));
    EXPECT_EQ(unpackedCopies().size(), 2) << "a file that is no theme leaves no copy";

    // Clearing forgets the unpack folder too, so a later load that should read archives needs
    // setUnpackFolder again.
    library.clear();
    EXPECT_EQ(library.count(), 0);
    EXPECT_TRUE(library.unpackFolder().isEmpty());
    EXPECT_FALSE(QFile::exists(zipped));
    EXPECT_TRUE(unpackedCopies().isEmpty());
    EXPECT_TRUE(QFile::exists(installed + "/dawn/theme.rcc")) << "installed themes stay";
}

// Entries that leave the folder, or links, add no theme and write nothing
// outside; their copies go at once.
TEST_F(Themes, HostileArchivesAddNothingAndWriteNothingOutside)
{
    // The source is a complete theme, so the extra entry is what must keep each archive out, not a
    // missing file.
    const QString source = temp.filePath("source");
    ASSERT_TRUE(makeTheme(source, metadata(dawn, "Hostile"), standardWindow("h")).isEmpty());
    const QString outside = temp.filePath("outside");
    QDir().mkpath(outside);
    const struct
    {
        const char *file;
        const char *kind;
        // For "name" and "zip" this is the name of the extra entry; for the two link kinds it is
        // where the link points. A copy lies at work/themes/<copy>, so three steps up reach the
        // temporary folder, and "../../../outside/escaped" would land in the folder checked below.
        QString target;
    } archives[] = {
        {"dotdot.tgz", "name", "../../../outside/escaped"},
        {"absolute.tgz", "name", outside + "/absolute"},
        {"symlink.tgz", "symlink", outside},
        {"hardlink.tgz", "hardlink", outside + "/hard"},
        {"dotdot.zip", "zip", "../../../outside/zipped"},
    };
    for (const auto &archive : archives) {
        const QString error = packHostile(source, installed + "/" + archive.file, archive.kind, archive.target);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    library.setUnpackFolder(work);
    library.loadThemes({installed});
    EXPECT_EQ(library.count(), 0);
    EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    EXPECT_TRUE(unpackedCopies().isEmpty());
    // Walks the whole temporary tree as well, to catch an entry that landed somewhere other than
    // "outside". The archives themselves do not match, as their names end in ".tgz" or ".zip".
    QDirIterator everything(temp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                            QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        const QString path = everything.next();
        EXPECT_FALSE(path.endsWith("escaped") || path.endsWith("zipped") || path.endsWith("/absolute"))
            << path.toStdString();
    }
}

// Without a work folder, packed themes are left alone and nothing is removed.
TEST_F(Themes, AnEmptyUnpackFolderReadsFoldersOnly)
{
    theme("dawn", metadata(dawn, "Dawn"));
    packed("zipped", metadata(packedZip, "Zipped"), true);
    // With an empty folder the zip is skipped and one theme remains. Further down the same library
    // gets a work folder, and the same zip makes it two.
    library.setUnpackFolder(QString());
    EXPECT_TRUE(library.unpackFolder().isEmpty());
    library.loadThemes({installed});
    EXPECT_EQ(library.count(), 1);
    EXPECT_TRUE(library.contains(QUuid(dawn)));

    // A reload empties the unpack folder it made, and only that.
    ASSERT_TRUE(writeFile(work + "/keep.txt", "kept").isEmpty());
    // Stands in for a copy left by an earlier run. It lies inside "themes" and must go, while
    // "keep.txt" lies beside that folder and must stay.
    QDir().mkpath(work + "/themes/stale");
    library.clear();
    library.setUnpackFolder(work);
    library.loadThemes({installed});
    EXPECT_TRUE(QFile::exists(work + "/keep.txt"));
    EXPECT_FALSE(QFile::exists(work + "/themes/stale"));
    EXPECT_EQ(library.count(), 2);
}

// The project's theme is registered under its UUID and read back through
// the resource system; an unknown one gives way to the default.
TEST_F(Themes, ManagerRegistersAndUnregistersTheResource)
{
    {
        // The inner block ends this manager before the library is filled, so it only ever sees an
        // empty one.
        Touch::ThemeManager idle(&library);
        idle.setTheme(QUuid(dawn));
        EXPECT_TRUE(idle.resourceRoot().isEmpty()) << "an empty library registers nothing";
        // The root has a leading slash and no trailing one, so an empty root still joins into a
        // well-formed URL.
        EXPECT_EQ(QStringLiteral("qrc:") + idle.resourceRoot() + "/ProjectWindow.qml", "qrc:/ProjectWindow.qml");
    }
    theme("dawn", metadata(dawn, "Dawn"), standardWindow("dawn window"));
    theme("dusk", metadata(dusk, "Dusk"), standardWindow("dusk window"));
    // The null qml writes metadata only; the next line supplies a resource file that Qt cannot
    // read. The library still counts the theme, so the count is 3, and the content is judged only
    // when it is registered.
    theme("broken", metadata(packedZip, "Broken"), QString());
    ASSERT_TRUE(writeFile(installed + "/broken/theme.rcc", "this is no resource file").isEmpty());
    library.loadThemes({installed});
    ASSERT_EQ(library.count(), 3);

    // Reads the window through the resource system, not from disk. It returns an empty string when
    // the file cannot be opened, so one helper shows both that a theme is registered and that it
    // is gone.
    const auto window = [](const QString &uuid) {
        QFile file(":/" + QUuid(uuid).toString(QUuid::WithoutBraces) + "/ProjectWindow.qml");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    Touch::ThemeManager manager(&library);
    manager.setTheme(QUuid(dusk));
    EXPECT_EQ(manager.resourceRoot(), "/00000000-0000-0000-0000-00000000000b");
    EXPECT_TRUE(window(dusk).contains("dusk window"));
    manager.unloadTheme();
    EXPECT_TRUE(manager.resourceRoot().isEmpty());
    EXPECT_TRUE(window(dusk).isEmpty());

    // A fresh random UUID is not in the library, so the manager falls back to the default, here
    // dawn.
    manager.setTheme(QUuid::createUuid());
    EXPECT_EQ(manager.resourceRoot(), "/00000000-0000-0000-0000-00000000000a") << "the smallest UUID";
    EXPECT_TRUE(window(dawn).contains("dawn window"));
    manager.unloadTheme();

    // Qt refuses the file; the manager holds it all the same.
    manager.setTheme(QUuid(packedZip));
    EXPECT_EQ(manager.resourceRoot(), "/00000000-0000-0000-0000-00000000000c");
    EXPECT_TRUE(window(packedZip).isEmpty());
    manager.unloadTheme();
}
