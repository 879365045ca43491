#pragma once

// A project database in a temporary working folder with the new-project
// defaults, a builder for the objects most edits need (controller 0,
// universes, fixture models, spaces, timelines), a usage index built from what
// the test put in it, and a dump of every array's objects in their binary
// stream form with the usage records, so that a test can compare the project
// byte for byte before and after an edit and its undo.

#include "operations_test_support.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/space.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/project_names.h"

#include "tarnix_core/io/binary_out_stream.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <map>

namespace OperationsTestSupport {

// The committed project: every array's objects and every usage record.
struct ProjectDump
{
    std::map<quint32, QByteArray> arrays;
    std::string usage;

    bool operator==(const ProjectDump &o) const { return arrays == o.arrays && usage == o.usage; }
    bool operator!=(const ProjectDump &o) const { return !(*this == o); }
};

// A model with the given number of elements, each with one patch point.
inline FixtureModel projectTestModel(FixtureModelKey key, bool dali, int elements, qint32 patchGroup = 0)
{
    FixtureModel model;
    model.spec.key = key;
    model.spec.name = QStringLiteral("Model %1").arg(key.modelId());
    if (dali)
        model.spec.modelClass = FixtureModel::Dali;
    for (int i = 0; i < elements; ++i) {
        FixtureModelElement element;
        element.index = quint16(i);
        PatchPointData point;
        point.patchGroup = patchGroup;
        point.channelCount = 1;
        element.patchPoints.append(point);
        model.elements.append(element);
    }
    return model;
}

class ProjectOperationsDatabase : public UsageTestSupport::UsageDatabase
{
protected:
    void SetUp() override
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        committed([&] { ensureProjectDefaults(db); });
        ASSERT_TRUE(workingFolder.isValid());
        Archive::saveDatabaseAs(workingFolder.filePath(DatabaseFolderName), CurrentStreamVersion, 0, 0, nullptr, db);
    }

    // --- The builder; each adds in its own committed transaction.

    Archive::ObjectId addController()
    {
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(Controller::ARRAY_ID, new Controller, 0); });
        return id;
    }
    Archive::ObjectId addUniverse(Archive::ObjectId controller, quint16 kind, quint32 number)
    {
        UniverseKey key;
        key.kind = kind;
        key.number = number;
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(Universe::ARRAY_ID, new Universe(controller, key)); });
        return id;
    }
    Archive::ObjectId addModel(quint16 number, int elements, bool legacy = false)
    {
        FixtureModel model = projectTestModel(FixtureModelKey(9, number, 0), false, elements);
        model.spec.legacy = legacy;
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(34, model.clone()); });
        return id;
    }
    Archive::ObjectId addSpace(quint32 number, Archive::ObjectId parent = Archive::INVALID_OBJECT)
    {
        auto *space = new Space;
        space->id = UserObjectId(number, QStringLiteral("Space %1").arg(number));
        space->location.spaceId = parent;
        space->outline = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)};
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(Space::ARRAY_ID, space); });
        return id;
    }
    // A timeline of the length with one number in its number list.
    Archive::ObjectId addTimeline(qint32 length = 60000)
    {
        auto *timeline = new Timeline;
        timeline->setLength(length);
        timeline->allocateRowId();
        Archive::ObjectId id = 0;
        committed([&] { id = addObject(Timeline::ARRAY_ID, timeline); });
        return id;
    }
    // Controller 0 with a DMX and an Art-Net universe, three fixture models
    // (the third a legacy one) and two spaces, with the usage index.
    void buildStandardProject()
    {
        addController();
        universes = {addUniverse(0, UniverseKey::Dmx, 1), addUniverse(0, UniverseKey::ArtNet, 2)};
        models = {addModel(1, 3), addModel(2, 4), addModel(3, 1, true)};
        spaces = {addSpace(1), addSpace(2)};
        buildIndex();
    }

    // The usage records, and the integration property library, which has no
    // stream form of its own.
    ProjectDump projectDump() const { return {arrays(), dump(false) + libraryDump()}; }

    // The project's integration property library with its defaults.
    void addIntegrationLibrary()
    {
        committed([&] {
            auto *library = new IntegrationPropertyLibrary;
            IntegrationPropertyUpkeep::addDefaults(*library, db);
            addObject(IntegrationPropertyLibrary::ARRAY_ID, library, IntegrationPropertyLibrary::OBJECT_ID);
        });
    }
    std::string libraryDump() const
    {
        const Archive::ObjectPtr<IntegrationPropertyLibrary> library(
            Archive::getObject(IntegrationPropertyLibrary::ARRAY_ID, IntegrationPropertyLibrary::OBJECT_ID, db));
        if (!library)
            return std::string();
        std::string text = "library:";
        for (const auto *catalogue : {&library->sources, &library->targets}) {
            for (const IntegrationPropertyLibrary::Entry &entry : *catalogue) {
                text += entry.property.toString().toStdString();
                for (const IntegrationPropertyLibrary::Provider &provider : entry.providers) {
                    text += ' ' + std::to_string(provider.arrayId) + '/' + std::to_string(provider.objectId) + ':';
                    for (const quint32 index : provider.indexes)
                        text += std::to_string(index) + ',';
                }
                text += ';';
            }
            text += '|';
        }
        return text;
    }

    // The usage index of everything committed so far.
    void buildIndex()
    {
        committed([&] { UsageTracker::registerUsageTypes(db); });
    }

    // Per array, the committed objects with their ids as the binary stream
    // writes them; the slots' sequence numbers and commit times are left out.
    std::map<quint32, QByteArray> arrays() const
    {
        std::map<quint32, QByteArray> result;
        for (const Archive::ArrayDefinition &row : ArchiveArrayTable) {
            if (row.arrayId == Archive::ArrayDefinition::EndOfTable)
                break;
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            {
                BinaryOutStream out(CurrentStreamVersion);
                out.setDevice(&buffer);
                auto cursor = Archive::objects(row.arrayId, db);
                while (cursor.next()) {
                    out << quint32(cursor.current()->objectId()) << quint32(cursor.current()->typeCode());
                    cursor.current()->write(out);
                }
                out.close();
            }
            result[row.arrayId] = bytes;
        }
        return result;
    }

    // The arrays whose dumps differ.
    static std::vector<quint32> changedArrays(const std::map<quint32, QByteArray> &before,
                                              const std::map<quint32, QByteArray> &after)
    {
        std::vector<quint32> changed;
        for (const auto &entry : before) {
            const auto other = after.find(entry.first);
            if (other == after.end() || other->second != entry.second)
                changed.push_back(entry.first);
        }
        return changed;
    }

    Archive::ObjectId addObject(Archive::ArrayId array, Archive::ObjectBase *object,
                                Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    }

    QTemporaryDir workingFolder;
    std::vector<Archive::ObjectId> universes, models, spaces;
    WarningCapture capture;
};

} // namespace OperationsTestSupport
