/*
 * Builds the project objects and the engine set-up that integration tests run on. Objects adds
 * spaces, scenes, tags, tag sets and bindings to the project and makes the property keys that
 * address them, while Project installs the engines and replaces real playbacks with recording ones
 * that share one log. A test adds its objects first, then calls open(), and only then looks up
 * sinks through the raw engine pointers. RecordingSink stands at the end of a transform and keeps
 * what arrives there.
 */
#pragma once

// A running engine with the real space engine, tag engine and integration
// runtime installed, over a small project of spaces, scenes and tag sets.

#include "playback_project.h"
#include "triggers_test_support.h"

#include "lx_engine/playback/integration_runtime.h"
#include "lx_engine/playback/space_engine.h"
#include "lx_engine/playback/tag_engine.h"

#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace IntegrationsTest {

// A target that records what reaches it and answers a set current value.
class RecordingSink : public IntegrationSink
{
public:
    explicit RecordingSink(IntegrationPropertyKey key = {}, QString sentence = QString())
        : IntegrationSink(key), m_sentence(std::move(sentence))
    {}
    // Leaves its own sentence in the description, so a test can tell from the delivered sentences
    // whether a transform asked the target for its current value.
    IntegrationValue currentValue(QStringList &description) override
    {
        Integration::appendSentence(description, m_sentence);
        return current;
    }
    // Stores value and description side by side, so applied[i] belongs to descriptions[i]. It
    // doesn't change current: repeated deliveries all start from the value the test set.
    void apply(const IntegrationValue &value, QStringList &description) override
    {
        applied.push_back(value);
        descriptions.push_back(description);
    }

    IntegrationValue current;
    std::vector<IntegrationValue> applied;
    std::vector<QStringList> descriptions;

private:
    QString m_sentence;
};

inline IntegrationPropertyKey key(const QUuid &property, quint32 array, quint32 object)
{
    IntegrationPropertyKey k;
    k.propertyId = property;
    k.arrayId = array;
    k.objectId = object;
    return k;
}

// The project objects the integration endpoints stand on.
class Objects : public PlaybackTest::EngineProject
{
protected:
    // The archive id and the user-facing number are separate: addSpace(0, 1, ...) gives object 0
    // with number 1, and keys and parents refer to the 0.
    void addSpace(Archive::ObjectId id, quint32 number, const QString &name, quint32 parent = 0xFFFFFFFF)
    {
        auto *space = new Space;
        space->id = UserObjectId(number, name);
        space->type = Space::Independent;
        space->location.spaceId = parent;
        add(Space::ARRAY_ID, space, id);
    }

    // Adds a static scene as content first, then the scene that points to it. Both use the same
    // id, which works because they are stored under different arrays. The content is static for
    // every kind, Off included.
    void addScene(Archive::ObjectId id, quint32 number, const QString &name, quint32 space,
                  quint8 kind = Scene::Static, std::vector<qint32> tagIds = {})
    {
        addStaticScene(id, number);
        auto *scene = new Scene;
        scene->id = UserObjectId(number, name);
        scene->type = kind;
        scene->location.spaceId = space;
        scene->contentId = id;
        for (qint32 tag : tagIds)
            scene->setTag(tag, true);
        add(Scene::ARRAY_ID, scene, id);
    }

    void addTag(Archive::ObjectId id, const QString &name)
    {
        auto *tag = new Tag;
        // User numbers start at 1 while archive ids start at 0, so tag 0 gets number 1.
        tag->id = UserObjectId(id + 1, name);
        add(Tag::ARRAY_ID, tag, id);
    }

    // Kind is the concrete tag set type, yet the object is always stored under TagSet::ARRAY_ID.
    // Tag set ids therefore share one range across kinds.
    template <class Kind>
    void addTagSet(Archive::ObjectId id, const QString &name, std::vector<quint32> tagIds, quint32 fade = 0)
    {
        auto *set = new Kind;
        set->id = UserObjectId(id + 1, name);
        set->tagIds = std::move(tagIds);
        set->fadeTime = fade;
        add(TagSet::ARRAY_ID, set, id);
    }

    // Returns the id that add reports rather than the argument, since the argument may be left at
    // INVALID_OBJECT.
    Archive::ObjectId addBinding(const IntegrationPropertyKey &source, const IntegrationPropertyKey &target,
                                 std::shared_ptr<IntegrationTransformDefinition> transform = nullptr,
                                 Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        auto *binding = new IntegrationBinding;
        binding->source = source;
        binding->target = target;
        binding->transform = std::move(transform);
        return add(IntegrationBinding::ARRAY_ID, binding, id);
    }

    // The object part of these keys is the archive id of the space or tag set, not its user
    // number.
    static IntegrationPropertyKey sceneKey(quint32 space) { return key(IntegrationProperties::ActiveScene, 45, space); }
    static IntegrationPropertyKey masterKey(quint32 space)
    {
        return key(IntegrationProperties::IntensityMaster, 45, space);
    }
    static IntegrationPropertyKey tagKey(quint32 set) { return key(IntegrationProperties::ActiveTag, 46, set); }
    static IntegrationPropertyKey emergencyKey() { return key(IntegrationProperties::Emergency, 19, 0); }
};

class Project : public Objects
{
protected:
    void SetUp() override
    {
        Objects::SetUp();
        PlaybackTest::application();
        auto runtime = std::make_unique<IntegrationRuntime>();
        integration = runtime.get();
        // A constant seed makes random advances repeat from run to run.
        integration->transformFactory().setSeedSource([] { return 12345u; });
        SpaceEngine::Makers m;
        m.staticScene = [this](const Archive::ObjectPtr<StaticScene> &scene) -> std::unique_ptr<PlaybackBase> {
            // The label carries the content's object id, so the scene added with id 4 logs as
            // "static4".
            return std::make_unique<PlaybackTest::RecordingPlayback>("static" + std::to_string(scene->objectId()),
                                                                     scene->objectId(), playLog);
        };
        m.timeline = [this](const Archive::ObjectPtr<Cuelist> &cuelist) -> std::unique_ptr<PlaybackBase> {
            return std::make_unique<PlaybackTest::RecordingPlayback>("timeline", cuelist->objectId(), playLog);
        };
        m.plain = [this](uint32_t space) -> std::unique_ptr<PlaybackBase> {
            return std::make_unique<PlaybackTest::RecordingPlayback>("plain", space, playLog);
        };
        auto space = std::make_unique<SpaceEngine>(m);
        space->setIntegrationRuntime(integration);
        // The raw pointers are taken before ownership moves into the engine below. The tag engine
        // is built on a reference to this space engine, so the space engine has to exist first and
        // outlive it.
        spaces = space.get();
        auto tagEngine = std::make_unique<TagEngine>(*spaces, integration);
        tags = tagEngine.get();
        engine().setIntegrationRuntime(std::move(runtime));
        engine().setSpaceEngine(std::move(space));
        engine().setTagEngine(std::move(tagEngine));
    }
    void TearDown() override
    {
        driver.reset();
        engine().unload();
        // Taken down in reverse of the dependencies: the tag engine refers to the space engine and
        // the runtime, and the space engine refers to the runtime.
        engine().setTagEngine(nullptr);
        engine().setSpaceEngine(nullptr);
        engine().setIntegrationRuntime(nullptr);
        Objects::TearDown();
    }

    // Loads the project and wires the bindings, as the project-open sequence does.
    void open()
    {
        // Bindings are project objects themselves, so the project has to be loaded before they can
        // be wired.
        load();
        engine().loadIntegrations();
    }

    // Not owned: these three point into the engine and are valid only between SetUp and TearDown.
    IntegrationRuntime *integration = nullptr;
    SpaceEngine *spaces = nullptr;
    TagEngine *tags = nullptr;
    // Shared with each recording playback, so the entries of all of them land in one list in the
    // order they are made.
    std::shared_ptr<std::vector<std::string>> playLog = std::make_shared<std::vector<std::string>>();
};

} // namespace IntegrationsTest
