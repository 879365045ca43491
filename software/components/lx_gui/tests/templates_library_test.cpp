/*
 * Runs a preset library against a real project folder and checks how its entries and their
 * template indexes follow the project. The fixture opens a database; the engine's open sequence
 * then gives new templates a number inside an edit and, after the commit, adds entries for the
 * media clips. The numbers live in a UUID-to-number map in the project, so the tests compare that
 * map with the library's entries, where 0xFFFF means no index. The library receives clip changes
 * by hand: a transponder collects the change sets and the test passes them on.
 */
#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/presets/media_preset_template.h"

#include "templates_common_support.h"

#include "lx_engine/appengine/media_metadata_provider.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/registrations.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTextStream>
#include <QTranslator>

#include <set>

using namespace PresetTemplates;
using Archive::ObjectId;

namespace {

// One line of the built-ins table. The members stand in column order because libraryRows() fills
// them by aggregate initialisation, so moving one here means moving its column there.
struct LibraryRow
{
    QString className, displayName;
    QUuid uuid;
    // The content kind that a template made from this entry must set when it is applied.
    qint32 engineType;
    QStringList tags;
};

// Reads the expected built-ins in the order in which the library must list them. The checks are
// EXPECT because a fatal assertion cannot be used in a function that returns a value; the caller's
// count of 48 catches a file that did not open.
std::vector<LibraryRow> libraryRows()
{
    std::vector<LibraryRow> rows;
    QFile file(TemplatesTest::templatesDataPath(QStringLiteral("preset_library_built_ins.tsv")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith('#') || line.isEmpty())
            continue;
        const QStringList f = line.split('\t');
        EXPECT_EQ(f.size(), 5) << line.toStdString();
        // EXPECT_EQ lets the function go on after a failure, so the size is tested again before
        // f[4] is touched. A bad row is left out and also shows up in the caller's count.
        if (f.size() == 5)
            rows.push_back({f[0], f[1], QUuid(f[2]), f[3].toInt(), f[4].split('|')});
    }
    return rows;
}

// A real project folder: created, saved, closed and opened again.
class LibraryProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TemplatesTest::ensureGuiApplication();
        // QSignalSpy keeps signal arguments as QVariant, which needs the type registered under the
        // name used in the signals.
        qRegisterMetaType<index_t>("index_t");
        ASSERT_GT(LxObjects::registrationCount(), 0);
        ASSERT_TRUE(folder.isValid() && cache.isValid());
    }
    // Also right after a test has closed the project itself, since close() does nothing more once
    // db is NoId.
    void TearDown() override { close(); }

    // Opens the project in the temporary folder, either the saved one or a new one. The defaults
    // are ensured in both cases and in a transaction of their own, before projectIndexes() or
    // editState() look for the template state.
    void open(bool existing)
    {
        Archive::LoadSettings settings =
            ProjectDatabase::loadSettings(folder.path(), existing, existing ? QByteArray() : "version 505");
        db = ProjectDatabase::open(settings);
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        edit.commit();
    }
    void save() { Archive::saveDatabase(db, 0); }
    void close()
    {
        // The edited object belongs to the database, so the reference to it goes before the
        // database does.
        m_edited = {};
        if (db != Archive::NoId)
            Archive::deleteDatabase(db);
        db = Archive::NoId;
    }
    // The engine's two steps of the open sequence.
    void openInLibrary(LumekPresetLibrary &library)
    {
        // Numbering changes the project's map and so runs inside an edit. The clips' entries are
        // added after the commit, when the numbers are in the project.
        Archive::EditTransaction edit(db);
        library.assignNewTemplateIndexes();
        edit.commit();
        library.addMediaTemplates();
    }
    // Returns a copy of the map, so that a state taken before a step can be compared with the one
    // after it. An object of the wrong type fails the test and gives an empty map instead of a
    // null access.
    std::map<QUuid, quint16> projectIndexes() const
    {
        const auto object = Archive::getObject(0, PresetTemplateState::OBJECT_ID, db);
        const auto *state = dynamic_cast<const PresetTemplateState *>(object.get());
        EXPECT_TRUE(state);
        return state ? state->orderNumbers : std::map<QUuid, quint16>();
    }
    // The project's state in the running transaction.
    PresetTemplateState &editState()
    {
        // Needs an EditTransaction opened by the caller. The member keeps the object alive while
        // the caller uses the returned reference; the next call replaces it.
        m_edited = Archive::editObject(0, PresetTemplateState::OBJECT_ID, db);
        auto *state = dynamic_cast<PresetTemplateState *>(m_edited.get());
        // A function returning a reference has no empty answer and cannot use a fatal assertion,
        // so it throws, which ends the test.
        if (!state)
            throw std::runtime_error("no template state");
        return *state;
    }
    Archive::ObjectPtr<Archive::ObjectBase> m_edited;
    // As the clip-creating command does: the clip and its index together. Its
    // cache files are there, so that the provider answers at once.
    ObjectId addClip(const QString &name, QUuid uuid = QUuid::createUuid())
    {
        // This provider serves just to work out the file paths. It has the same cache folder as
        // the tests' own provider, which therefore finds the files.
        MediaMetaDataProvider paths(cache.path(), db);
        QDir().mkpath(QFileInfo(paths.thumbnailPath(uuid)).path());
        // The unusual size of 8 x 4 lets a test recognise this picture in the library's icon.
        QImage thumbnail(8, 4, QImage::Format_RGB32);
        thumbnail.fill(Qt::green);
        EXPECT_TRUE(thumbnail.save(paths.thumbnailPath(uuid), "PNG"));
        QFile info(paths.clipInfoPath(uuid));
        EXPECT_TRUE(info.open(QIODevice::WriteOnly));
        info.write(R"({"format":"mpeg4","duration":12500,"width":8,"height":4})");
        info.close();

        Archive::EditTransaction edit(db);
        PresetTemplateState &state = editState();
        // With the 48 built-ins numbered 0 to 47, the first clip gets 48. For a UUID that is
        // already in the map the number is overwritten.
        state.orderNumbers[uuid] = state.nextNumber();
        Archive::ObjectPtr<Archive::ObjectBase> clip(new MediaClip, 0, 0);
        static_cast<MediaClip *>(clip.get())->resourceId = uuid;
        static_cast<MediaClip *>(clip.get())->id.setName(name);
        // Passed by reference: it starts as invalid and holds the new clip's id after addObject.
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(MediaClip::ARRAY_ID, id, clip, db);
        edit.commit();
        return id;
    }

    QTemporaryDir folder, cache;
    uint32_t db = Archive::NoId;
};

// Collects the change sets of the media clip array.
struct ClipChanges
{
    // The callback captures this, so an object of this type must stay where it was built. As a
    // local of a test body it is gone before TearDown closes the database.
    explicit ClipChanges(uint32_t db) : transponder(MediaClip::ARRAY_ID, db)
    {
        transponder.callback = [this](const Archive::ArrayChangeSignal &s) { sets.push_back(s.changes); };
    }
    Archive::ArrayTransponder transponder;
    // Shared pointers keep the change sets usable after the signal that brought them has returned.
    std::vector<std::shared_ptr<const Archive::ChangeSet>> sets;
};

} // namespace

// The library is built but openInLibrary() is not called, so this is its state before a project's
// numbers are applied: entries, names, tags and icons are there, indexes are not.
TEST_F(LibraryProject, BuiltInsInTableOrderWithIconsNamesAndTags)
{
    open(false);
    MediaMetaDataProvider provider(cache.path(), db);
    LumekPresetLibrary library(provider);
    const std::vector<LibraryRow> rows = libraryRows();
    ASSERT_EQ(rows.size(), 48u);
    ASSERT_EQ(library.entries().size(), 48u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const LibraryRow &row = rows[i];
        const Library::Entry &entry = library.entries()[i];
        SCOPED_TRACE(row.className.toStdString());
        EXPECT_EQ(entry.uuid, row.uuid);
        EXPECT_EQ(entry.index, 0xFFFF);
        // A second way to the same UUID, by class name, so the table, the catalogue and the
        // library must agree.
        const BuiltInTemplate *catalogue = findBuiltInTemplate(row.className.toLatin1().constData());
        ASSERT_NE(catalogue, nullptr);
        EXPECT_EQ(catalogue->identifier, row.uuid);
        EXPECT_EQ(entry.factory->name(), row.displayName);
        EXPECT_EQ(entry.factory->tags(), row.tags);
        // icon() goes by position in entries(), not by template index, which is still none for all
        // entries.
        const QIcon &icon = library.icon(i);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes().value(0), QSize(64, 64));
        // Going straight to the factory works without an index, unlike createTemplate(), which
        // looks one up.
        const auto made = entry.factory->create(library);
        EXPECT_EQ(made->uuid(), row.uuid);
        ContentParameters content;
        ASSERT_TRUE(made->apply(content));
        EXPECT_EQ(content.kind(), row.engineType);
    }
    EXPECT_EQ(library.defaultTemplateUuid(), QUuid("{57B7E3DD-C696-4EAD-971C-F01BBFFADA26}"));
    EXPECT_EQ(QString::fromLatin1(LumekPresetLibrary::mediaTag()), "Media");
    EXPECT_EQ(library.createTemplate(0), nullptr) << "no indexes before a project opens";
    EXPECT_EQ(library.indexOf(QUuid::createUuid()), 0xFFFF);

    // A second registration adds nothing.
    QSignalSpy added(&library, &Library::addedPresetTemplate);
    library.registerBuiltInTemplates();
    EXPECT_EQ(library.entries().size(), 48u);
    EXPECT_EQ(added.count(), 0);
}

// Follows one library through open, save, close and reopen. The 48 built-ins take 0 to 47 and the
// clip 48, so position and index are the same number here, before and after.
TEST_F(LibraryProject, IndexesAcrossSaveReopenAndClose)
{
    open(false);
    MediaMetaDataProvider provider(cache.path(), db);
    LumekPresetLibrary library(provider);
    openInLibrary(library);
    const ObjectId clip = addClip("Sunrise");
    // The call in openInLibrary() found no clips; this one picks up the clip made since then.
    library.addMediaTemplates();
    ASSERT_EQ(library.entries().size(), 49u);
    for (quint16 i = 0; i < 48; ++i)
        EXPECT_EQ(library.entries()[i].index, i);
    EXPECT_EQ(library.entries()[48].index, 48) << "the clip took the next index when it was made";
    EXPECT_EQ(library.entries()[48].factory->name(), "Sunrise");
    EXPECT_EQ(library.entries()[48].factory->tags(), QStringList{"Media"});
    EXPECT_EQ(projectIndexes().size(), 49u);
    // Index 10 is the default template's, and applying the made template writes that index into
    // the content.
    auto made = library.createTemplate(10);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->uuid(), library.defaultTemplateUuid());
    ContentParameters content;
    made->apply(content);
    EXPECT_EQ(content.templateIndex(), 10);
    auto media = library.createTemplate(48);
    ASSERT_TRUE(media);
    // The cast rests on index 48 being the clip's entry, as checked above.
    EXPECT_EQ(static_cast<MediaPresetTemplate &>(*media).clipId(), clip);
    // Saved while all 49 numbers are in the map, since the reopened project is compared with them.
    save();

    // Close: the media entry goes, every index is none.
    library.removeMediaTemplates();
    EXPECT_EQ(library.entries().size(), 48u);
    for (const Library::Entry &e : library.entries())
        EXPECT_EQ(e.index, 0xFFFF);
    close();

    // Reopen: the same indexes, nothing new in the map.
    open(true);
    // Taken before the open sequence, so that a renumbering by it would show as a difference.
    const auto before = projectIndexes();
    openInLibrary(library);
    EXPECT_EQ(projectIndexes(), before);
    ASSERT_EQ(library.entries().size(), 49u);
    for (quint16 i = 0; i < 49; ++i)
        EXPECT_EQ(library.entries()[i].index, i);
    library.removeMediaTemplates();
    close();
}

// A later version with a template the project does not know yet appends it
// after the largest index; gaps and large indexes are kept.
TEST_F(LibraryProject, NewTemplatesFollowTheLargestIndex)
{
    open(false);
    MediaMetaDataProvider provider(cache.path(), db);
    LumekPresetLibrary library(provider);
    const std::vector<LibraryRow> rows = libraryRows();
    {
        Archive::EditTransaction edit(db);
        PresetTemplateState &state = editState();
        // Builds the older project's map: 47 of the 48 templates, numbered by their position
        // except the fourth, which gets 900.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].className != "NebulaPresetTemplate")
                state.orderNumbers[rows[i].uuid] = quint16(i == 3 ? 900 : i);
        edit.commit();
    }
    openInLibrary(library);
    const auto map = projectIndexes();
    // The left-out template gets 900 + 1 = 901, although 3 and its own position are unused.
    EXPECT_EQ(map.at(QUuid("{6D5F2211-C02F-4D17-AE87-92627046F10E}")), 901);
    EXPECT_EQ(map.at(rows[3].uuid), 900);
    EXPECT_EQ(library.indexOf(rows[3].uuid), 900);
    EXPECT_EQ(library.indexOf(rows[47].uuid), 47);
}

// A map whose largest index is at the top: new templates never get "none"
// or an index in use, but the lowest free ones. Duplicate indexes in a map
// are kept as they are; the first entry with the index answers for it.
TEST_F(LibraryProject, IndexesNeverWrapOntoOnesInUse)
{
    open(false);
    MediaMetaDataProvider provider(cache.path(), db);
    LumekPresetLibrary library(provider);
    const std::vector<LibraryRow> rows = libraryRows();
    {
        Archive::EditTransaction edit(db);
        PresetTemplateState &state = editState();
        // The largest index there can be: one more would be 0xFFFF, which means none. The
        // numbering must then look for free numbers from the bottom.
        state.orderNumbers[rows[0].uuid] = 0xFFFE;
        state.orderNumbers[rows[1].uuid] = 0;
        state.orderNumbers[rows[2].uuid] = 2;
        state.orderNumbers[rows[3].uuid] = 2;
        edit.commit();
    }
    openInLibrary(library);
    const auto map = projectIndexes();
    ASSERT_EQ(map.size(), 48u);
    // A multiset, because a plain set would hide two templates with the same number.
    std::multiset<quint16> indexes;
    for (const auto &entry : map)
        indexes.insert(entry.second);
    EXPECT_EQ(indexes.count(0xFFFF), 0u);
    EXPECT_EQ(indexes.count(2), 2u) << "the project's own duplicate stays";
    for (quint16 i : {0, 1, 3, 45, 0xFFFE})
        EXPECT_EQ(indexes.count(i), 1u) << i;
    EXPECT_EQ(indexes.count(46), 0u) << "44 new templates: 1 and 3 to 45";
    // Numbers are given in library order: rows 0 to 3 have theirs, so row 4 is the first to need
    // one, and 0 is taken.
    EXPECT_EQ(map.at(rows[4].uuid), 1) << "the lowest free index";
    EXPECT_EQ(library.entries()[2].index, 2);
    EXPECT_EQ(library.entries()[3].index, 2);
    auto first = library.createTemplate(2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->uuid(), rows[2].uuid);
}

// Passes each commit's change set to the library and checks entries and signals. The built-ins
// fill positions 0 to 47, so the clips appear at 48 and 49.
TEST_F(LibraryProject, MediaClipsAddedRenamedAndRemovedThroughEdits)
{
    open(false);
    MediaMetaDataProvider provider(cache.path(), db);
    LumekPresetLibrary library(provider);
    openInLibrary(library);
    ClipChanges changes(db);
    QSignalSpy aboutToAdd(&library, &Library::aboutToAddPresetTemplate);
    QSignalSpy added(&library, &Library::addedPresetTemplate);
    QSignalSpy aboutToRemove(&library, &Library::aboutToRemovePresetTemplate);
    QSignalSpy removed(&library, &Library::removedPresetTemplate);
    QSignalSpy renamed(&library, &Library::presetNameChanged);
    // The spies count each signal by itself; this list shows how the two signals interleave, one
    // announcement directly before its own insertion.
    std::vector<QString> order;
    QObject::connect(&library, &Library::aboutToAddPresetTemplate,
                     [&](index_t p) { order.push_back("about to add " + QString::number(p)); });
    QObject::connect(&library, &Library::addedPresetTemplate,
                     [&](index_t p) { order.push_back("added " + QString::number(p)); });

    const ObjectId first = addClip("One");
    const ObjectId second = addClip("Two");
    // One change set per commit, and addClip() commits once.
    ASSERT_EQ(changes.sets.size(), 2u);
    for (const auto &set : changes.sets)
        library.updateMediaTemplates(*set);
    EXPECT_EQ(order, (std::vector<QString>{"about to add 48", "added 48", "about to add 49", "added 49"}));
    EXPECT_EQ(aboutToAdd.count(), 2);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(library.icon(48).availableSizes().value(0), QSize(8, 4)) << "the clip's thumbnail";
    ASSERT_EQ(library.entries().size(), 50u);
    EXPECT_EQ(library.entries()[48].index, 48);
    EXPECT_EQ(library.entries()[49].index, 49);
    EXPECT_EQ(renamed.count(), 0);

    // Two clips renamed in one change set: one signal; the names follow.
    changes.sets.clear();
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<MediaClip>(first, db)->id.setName("Uno");
        Archive::editObject<MediaClip>(second, db)->id.setName("Dos");
        edit.commit();
    }
    ASSERT_EQ(changes.sets.size(), 1u);
    library.updateMediaTemplates(*changes.sets[0]);
    EXPECT_EQ(renamed.count(), 1);
    EXPECT_EQ(library.entries()[48].factory->name(), "Uno");

    // An edit that keeps the names emits nothing.
    changes.sets.clear();
    {
        Archive::EditTransaction edit(db);
        // The commit still brings a change set for the clip, so the library has to compare names
        // to stay silent.
        Archive::editObject<MediaClip>(first, db)->filePath = "/elsewhere/clip.avi";
        edit.commit();
    }
    ASSERT_EQ(changes.sets.size(), 1u);
    library.updateMediaTemplates(*changes.sets[0]);
    EXPECT_EQ(renamed.count(), 1);

    // A second clip with a UUID already in the library is not added.
    const QUuid taken = library.entries()[48].uuid;
    changes.sets.clear();
    addClip("Copy", taken);
    // at() throws if the commit brought no change set, where an index would read past the end.
    library.updateMediaTemplates(*changes.sets.at(0));
    EXPECT_EQ(library.entries().size(), 50u);

    // Removing a clip removes its entry.
    changes.sets.clear();
    {
        Archive::EditTransaction edit(db);
        // removeObject takes the object itself, so it is fetched by its id first.
        Archive::removeObject(MediaClip::ARRAY_ID, Archive::getObject(MediaClip::ARRAY_ID, first, db), db);
        edit.commit();
    }
    library.updateMediaTemplates(*changes.sets.at(0));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(aboutToRemove.at(0).at(0).toInt(), 48);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 48);
    // The refused clip still has this UUID in the project, yet it does not move into the freed
    // place.
    EXPECT_EQ(library.indexOf(taken), 0xFFFF);
    EXPECT_EQ(library.entries().size(), 49u);
    library.removeMediaTemplates();
    EXPECT_EQ(library.entries().size(), 48u);
}

TEST_F(LibraryProject, NamesAndTagsThroughAQtTranslator)
{
    QTemporaryDir out;
    const QString qm = out.filePath("library_de.qm");
    QProcess lrelease;
    // Compiles the translation source at run time, so lrelease must be on the search path. If it
    // cannot be started, waitForFinished returns false and the test stops here.
    lrelease.start("lrelease", {TemplatesTest::templatesDataPath("preset_library_de.ts"), "-qm", qm});
    ASSERT_TRUE(lrelease.waitForFinished(60000) && lrelease.exitCode() == 0)
        << lrelease.readAllStandardError().constData();
    QTranslator translator;
    ASSERT_TRUE(translator.load(qm));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));

    open(false);
    MediaMetaDataProvider provider(cache.path(), db);
    LumekPresetLibrary library(provider);
    // Returns a reference into entries(), so the results are used before addMediaTemplates() adds
    // to that list.
    const auto byUuid = [&](const char *uuid) -> const Library::Entry & {
        for (const Library::Entry &e : library.entries())
            if (e.uuid == QUuid(uuid))
                return e;
        throw std::runtime_error("no entry");
    };
    const Library::Entry &wipe = byUuid("{B7CBB6F1-CC8D-494D-98D6-09AF957B38BB}");
    EXPECT_EQ(wipe.factory->name(), "Wischen") << "under the context WipePresetTemplate";
    // German and English stand side by side because a tag without a translation keeps its source
    // text.
    EXPECT_EQ(wipe.factory->tags(),
              (QStringList{"Abstrakt", "Basic", "Linear", "Rotatable", "Tunable White", "Wischeffekt"}));
    EXPECT_EQ(byUuid("{84AA7D3B-4D20-4B7F-8754-56684EC96801}").factory->name(), "Single Wipe")
        << "another class, another context";
    EXPECT_EQ(byUuid("{6D5F2211-C02F-4D17-AE87-92627046F10E}").factory->tags(),
              (QStringList{"Nature", "Noisy", "Weltraum"}));
    addClip("Clip");
    library.addMediaTemplates();
    EXPECT_EQ(library.entries().back().factory->tags(), QStringList{"Medien"});
    // The application object outlives this test, and later tests expect the untranslated names.
    QCoreApplication::removeTranslator(&translator);
}
