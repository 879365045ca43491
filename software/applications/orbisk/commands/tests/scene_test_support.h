/*
 * Gives tests a project whose scene operations can run: on top of the base project it sets up a
 * selection, a media provider, a preset library and a pixel matrix on the first space. The scene
 * builders all go through made(), which runs one operation inside one committed edit and returns
 * the new id. The accessors then read a scene, or the content object behind its contentId, back
 * from the database. The preset library is reached through a global slot, so set-up fills that
 * slot and tear-down empties it before the library is destroyed.
 */
#pragma once

// The scene commands over the real project: a selection that holds scenes,
// the application's preset library with the project's template numbers, a
// pixel matrix for the first space, and builders of scenes with their
// content objects.

#include "commands_test_support.h"

#include "orbisk/commands/operations/scene_operations.h"
#include "orbisk/commands/operations/timeline_objects.h"

#include "lx_gui/presets/lumek_preset_library.h"

#include "lx_engine/appengine/media_metadata_provider.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"

namespace CommandsTestSupport {

// A reference to a pointer held in a function-local static, so callers both assign and read it.
// The preset source lambda in SetUp captures nothing and finds the current library here.
inline PresetTemplates::Library *&testPresets()
{
    static PresetTemplates::Library *presets = nullptr;
    return presets;
}

class SceneProject : public CommandsProject
{
protected:
    void SetUp() override
    {
        CommandsProject::SetUp();
        selection.reset(new SelectionManager(
            {{Fixture::ARRAY_ID, 2000}, {FixtureInstance::ARRAY_ID, 4000}, {Scene::ARRAY_ID, 150}}));
        testSelection() = selection.get();
        // The preset library is constructed from a reference to the media provider, so the
        // provider comes first here and is reset last in TearDown.
        media.reset(new MediaMetaDataProvider(workingFolder.path(), db));
        presets.reset(new PresetTemplates::LumekPresetLibrary(*media));
        committed([&] { presets->assignNewTemplateIndexes(); });
        presets->addMediaTemplates();
        testPresets() = presets.get();
        LumekUndoCommand::setPresetLibrarySource([](LumekAppEngine *) { return testPresets(); });
        committed([&] {
            matrix = addObject(PixelMatrix::ARRAY_ID, new PixelMatrix);
            Archive::editObject<Space>(spaces[0], db)->pixelMatrixId = matrix;
        });
        buildIndex();
    }
    void TearDown() override
    {
        // The source and the slot are cleared while the library still exists, so neither can hand
        // out a pointer to a destroyed library.
        LumekUndoCommand::setPresetLibrarySource(nullptr);
        testPresets() = nullptr;
        presets.reset();
        media.reset();
        CommandsProject::TearDown();
    }

    // Without a space, or with INVALID_OBJECT, the location falls in spaces[0], the space that
    // SetUp gives the pixel matrix.
    SpaceLocation at(qreal x, qreal y, Archive::ObjectId space = Archive::INVALID_OBJECT) const
    {
        SpaceLocation location;
        location.spaceId = space == Archive::INVALID_OBJECT ? spaces[0] : space;
        location.position = QPointF(x, y);
        return location;
    }

    // The scene made by the operation in its own committed edit, with the
    // usage index built again.
    template <class Make> Archive::ObjectId made(Make make)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            // pending is local to the lambda, so it is destroyed before committed() can finish the
            // edit.
            VastelOperations::PendingRebuild pending;
            id = Archive::ObjectId(make(pending));
        });
        return id;
    }
    Archive::ObjectId staticScene(qint32 fade = 100, Archive::ObjectId space = Archive::INVALID_OBJECT)
    {
        return made([&](VastelOperations::PendingRebuild &) {
            return LumekOperations::createStaticScene(at(10, 10, space), fade);
        });
    }
    Archive::ObjectId dynamicScene(qint32 fade = 100)
    {
        return made([&](VastelOperations::PendingRebuild &pending) {
            auto preset = presets->createTemplate(presets->indexOf(presets->defaultTemplateUuid()));
            return LumekOperations::createDynamicScene(at(20, 20), *preset, fade, pending);
        });
    }
    Archive::ObjectId timelineScene()
    {
        return made([&](VastelOperations::PendingRebuild &pending) {
            return LumekOperations::createTimelineScene(at(30, 30), pending);
        });
    }
    Archive::ObjectId offScene(Archive::ObjectId space = Archive::INVALID_OBJECT)
    {
        return made([&](VastelOperations::PendingRebuild &) {
            return LumekOperations::createOffScene(space == Archive::INVALID_OBJECT ? spaces[0] : space, 100);
        });
    }

    // Adds default objects of the class until the array is full.
    template <class T> void fill(Archive::ArrayId array)
    {
        committed([&] {
            // The room is counted once before the loop, since each added object changes the count.
            // With a capacity of 150 and 3 objects held, 147 are added, all in one edit.
            const quint64 room = Archive::arrayCapacity(array, db) - Archive::arrayObjectCount(array, db);
            for (quint64 i = 0; i < room; ++i)
                addObject(array, new T);
        });
    }

    Archive::ObjectPtr<Scene> scene(Archive::ObjectId id) const { return Archive::getObject<Scene>(id, db); }
    // The scene is dereferenced unchecked, so the id must be that of an existing scene. The type
    // is the caller's choice too: timelineOf follows the same contentId.
    Archive::ObjectPtr<StaticScene> staticSceneOf(Archive::ObjectId sceneId) const
    {
        return Archive::getObject<StaticScene>(scene(sceneId)->contentId, db);
    }
    Archive::ObjectPtr<Timeline> timelineOf(Archive::ObjectId sceneId) const
    {
        return Archive::getObject<Timeline>(scene(sceneId)->contentId, db);
    }
    static bitvector sceneSet(std::initializer_list<Archive::ObjectId> ids)
    {
        // The same 150 bits that SetUp gives the scene selection, so a set can be compared with
        // selectedScenes(). Ids must lie between 0 and 149.
        bitvector bits(150);
        for (const Archive::ObjectId id : ids)
            bits.setBit(id, true);
        return bits;
    }
    bitvector selectedScenes() const { return selection->selection(Scene::ARRAY_ID); }

    std::unique_ptr<MediaMetaDataProvider> media;
    std::unique_ptr<PresetTemplates::LumekPresetLibrary> presets;
    Archive::ObjectId matrix = Archive::INVALID_OBJECT;
};

} // namespace CommandsTestSupport
