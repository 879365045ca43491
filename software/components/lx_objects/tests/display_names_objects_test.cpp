#include "model_fixture.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag.h"

#include <gtest/gtest.h>

namespace {

class ObjectNamesDatabase : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        Archive::setCurrentDatabase(db);
    }

    template <class T> Archive::ObjectId addNamed(Archive::ArrayId array, Archive::ObjectId id, quint32 number,
                                                  const QString &name)
    {
        auto *object = new T;
        object->id = UserObjectId(number, name);
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }
};

} // namespace

TEST_F(ObjectNamesDatabase, OwnNamesNumberedDefaultsAndTheNumberPrefix)
{
    auto *timeline = new Timeline;
    timeline->setUserId(UserObjectId(11, QString()));
    const Archive::ObjectId unnamedTimeline = add(Timeline::ARRAY_ID, timeline);
    auto *named = new Timeline;
    named->setUserId(UserObjectId(12, QStringLiteral("Intro")));
    const Archive::ObjectId namedTimeline = add(Timeline::ARRAY_ID, named);
    addNamed<Space>(Space::ARRAY_ID, 0, 1, QString());
    addNamed<Space>(Space::ARRAY_ID, 3, 5, QString());
    addNamed<Tag>(Tag::ARRAY_ID, 2, 7, QString());
    addNamed<StaticScene>(StaticScene::ARRAY_ID, 4, 9, QString());

    bool isDefault = false;
    EXPECT_EQ(DisplayNames::timelineName(qint32(unnamedTimeline), false, &isDefault), QStringLiteral("Timeline 11"));
    EXPECT_TRUE(isDefault);
    isDefault = false;
    EXPECT_EQ(DisplayNames::timelineName(qint32(namedTimeline), true, &isDefault), QStringLiteral("12: Intro"));
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(DisplayNames::spaceName(0), QStringLiteral("Project Space"));
    EXPECT_EQ(DisplayNames::spaceName(3), QStringLiteral("Space 5"));
    EXPECT_EQ(DisplayNames::tagName(2), QStringLiteral("Tag 7"));
    EXPECT_EQ(DisplayNames::staticSceneName(4), QStringLiteral("Scene 9"));
    isDefault = false;
    for (qint32 absent : {-1, 9, 1000})
        EXPECT_EQ(DisplayNames::timelineName(absent, true, &isDefault), QString()) << absent;
    EXPECT_FALSE(isDefault) << "an absent object leaves the flag alone";
}

TEST_F(ObjectNamesDatabase, SceneNamesFollowTheirKind)
{
    struct Case
    {
        quint8 kind;
        const char *name;
        const char *expected;
    };
    const Case cases[] = {{Scene::Static, "", "Static 4"},         {Scene::Dynamic, "", "Dynamic 4"},
                          {Scene::TimelineScene, "", "Timeline 4"}, {Scene::Off, "Mine", "Off"},
                          {Scene::None, "", "4"},                   {Scene::Static, "Mine", "Mine"}};
    for (const Case &c : cases) {
        auto *scene = new Scene;
        scene->id = UserObjectId(4, QString::fromUtf8(c.name));
        scene->type = c.kind;
        const Archive::ObjectId id = add(Scene::ARRAY_ID, scene);
        EXPECT_EQ(DisplayNames::sceneName(qint32(id)), QString::fromUtf8(c.expected)) << int(c.kind);
    }
}

TEST_F(ObjectNamesDatabase, OptionNamesListEveryOptionWithTheElementsLabels)
{
    auto *model = new FixtureModel;
    FixtureModelElement modelElement;
    Parameter parameter;
    for (const char *name : {"open", "red", "blue"}) {
        ParamRange range;
        range.name = QString::fromUtf8(name);
        parameter.ranges.append(range);
    }
    modelElement.parameters.insert(11, parameter);
    model->elements.append(modelElement);
    const Archive::ObjectId modelId = add(34, model);
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    {
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
        fixture->setFixtureModel(modelId, db);
        edit.commit();
    }
    FixtureElement element;
    element.setOwner(fixtureId, 0);
    const auto names = element.optionNames(11, db);
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], qMakePair(quint32(0), QStringLiteral("open")));
    EXPECT_EQ(names[2], qMakePair(quint32(2), element.getOptionName(11, 2, db)));
    EXPECT_TRUE(element.optionNames(12, db).isEmpty());
    FixtureElement orphan;
    orphan.setOwner(fixtureId + 9, 0);
    EXPECT_TRUE(orphan.optionNames(11, db).isEmpty());
}
