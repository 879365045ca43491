/*
 * Checks the table of integration transforms, the translation of its texts and the caches that
 * turn ids into names. The transform tests build a library, read its entries by index and create a
 * definition from each, so the index order is itself under test. The translation test switches a
 * Qt translator on and off around one library that stays built. The name tests ask a lookup
 * repeatedly and compare later answers with the first, which shows what the cache keeps when the
 * extra argument or the stored object changes.
 */
#include "lx_objects/integrations/caching_name_lookup.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_transform_library.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag.h"

#include "lx_objects/tests/model_fixture.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using Type = IntegrationValueType;

TEST(IntegrationTransformLibrary, TwelveKindsInTheirOrderWithDefaults)
{
    struct Row
    {
        quint32 code;
        Type input, output;
        const char *name, *description;
    };
    // A row's position is the index that entry() and create() take, so the order here and in the
    // library must change together. Names do not identify a kind: "Toggle" stands at 0, 7 and 11,
    // and "Advance" at 3 and 8. The type codes are distinct.
    const Row rows[] = {
        {524, Type::OnOff, Type::Level, "Toggle", "Toggle between two values"},
        {530, Type::OnOff, Type::Level, "Raise/Lower", "Raise or lower the current level"},
        {525, Type::Level, Type::OnOff, "Threshold", "Test if the level has crossed a threshold"},
        {552, Type::OnOff, Type::Scene, "Advance", "Advance to the next scene"},
        {526, Type::Scene, Type::OnOff, "Scene match", "Test if the scene is a match"},
        {570, Type::Number, Type::Scene, "Mapping", "Associate numbers with project scenes"},
        {572, Type::Scene, Type::Number, "Number", "Assign a number to a scene"},
        {527, Type::OnOff, Type::Scene, "Toggle", "Toggle between two scenes"},
        {551, Type::OnOff, Type::Tag, "Advance", "Advance to the next tag"},
        {528, Type::Tag, Type::OnOff, "Matches", "Test if the tag is a match"},
        {585, Type::Tag, Type::Level, "Level", "Get a level for a tag"},
        {529, Type::OnOff, Type::Tag, "Toggle", "Toggle between two tags"},
    };
    IntegrationTransformLibrary library;
    // An unbuilt library is empty, and asking it for index 0 gives null instead of failing.
    EXPECT_EQ(library.count(), 0);
    EXPECT_EQ(library.create(0), nullptr);
    library.build();
    // A repeated build() must not append the kinds again: the count stays 12, not 24.
    library.build();
    ASSERT_EQ(library.count(), 12);
    for (int i = 0; i < 12; ++i) {
        const Row &r = rows[i];
        const IntegrationTransformLibrary::Entry *entry = library.entry(i);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->inputType, r.input) << i;
        EXPECT_EQ(entry->outputType, r.output) << i;
        EXPECT_EQ(entry->factory->name(), QLatin1String(r.name)) << i;
        EXPECT_EQ(entry->factory->description(), QLatin1String(r.description)) << i;
        const auto made = library.create(i);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->typeCode(), r.code) << i;
        EXPECT_EQ(made->kind()->inputType, r.input) << i;
        // No kind takes Any: filters match by exact types.
        EXPECT_NE(entry->inputType, Type::Any);
    }
    // Valid indexes run from 0 to 11. The first one past either end yields null.
    EXPECT_EQ(library.entry(12), nullptr);
    EXPECT_EQ(library.entry(-1), nullptr);
    EXPECT_EQ(library.create(12), nullptr);

    // Index 6 is the Scene to Number row. The default range spans the whole of qint32, so a fresh
    // definition excludes no number.
    const auto number = library.create(6);
    const auto *numbers = dynamic_cast<const SceneNumberTransformDefinition *>(number.get());
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->minimum, std::numeric_limits<qint32>::min());
    EXPECT_EQ(numbers->maximum, std::numeric_limits<qint32>::max());
    EXPECT_TRUE(numbers->numbers.empty());
    // The static_casts from here on rely on the index alone: 0 must be the fraction pair, 8 the
    // tag advance and 11 the tag pair, as in the table above.
    const auto pair = library.create(0);
    EXPECT_EQ(static_cast<const FractionPairTransformDefinition &>(*pair).offLevel, 0.0);
    EXPECT_EQ(static_cast<const FractionPairTransformDefinition &>(*pair).onLevel, 1.0);
    const auto advance = library.create(8);
    const auto &tags = static_cast<const TagAdvanceTransformDefinition &>(*advance);
    EXPECT_TRUE(tags.ids.isEmpty());
    EXPECT_EQ(tags.content, 0);
    EXPECT_EQ(tags.mode, 0);
    // The definition made here is a temporary that dies with the statement, so onId has to be read
    // within the same expression.
    EXPECT_EQ(static_cast<const TagPairTransformDefinition &>(*library.create(11)).onId, 0xFFFFFFFFu);
}

// Integration texts follow the translation installed when they are asked
// for, under the context "Integration" only.
TEST(IntegrationTransformLibrary, TextsAreTranslatedInTheIntegrationContext)
{
    // Qt allows one application object per process, so this test makes one only if none exists. Qt
    // keeps using argc and argv for as long as that object lives, which is why they are declared
    // before it and destroyed after it.
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    // The library is built before the translator is installed, so the German texts further down
    // can only come from a lookup made at each call.
    IntegrationTransformLibrary library;
    library.build();
    EXPECT_EQ(IntegrationPropertyRegistry::nameOf(IntegrationProperties::PushButton), "Push Button");

    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(TIRNEL_TEST_QM_DIR "/integration_texts.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(IntegrationPropertyRegistry::nameOf(IntegrationProperties::PushButton), "Taster");
    EXPECT_EQ(integrationValueTypeName(Type::OnOff), "Ein/Aus");
    EXPECT_EQ(library.entry(11)->factory->name(), "Umschalten");
    EXPECT_EQ(library.entry(11)->factory->description(), "Zwischen zwei Tags umschalten");
    EXPECT_EQ(SceneLookupTransformDefinition::KIND.editCaption(), "Szenenzuordnung bearbeiten");
    // The translator has no match for this text in the context asked for, so Qt hands back the
    // source string.
    EXPECT_EQ(library.entry(7)->factory->description(), "Toggle between two scenes");
    // The same factory returns to English at once, so it has not stored the translated text.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(library.entry(11)->factory->name(), "Toggle");
}

// Counts the real computations and puts the extra argument into the text, so a result shows which
// call filled the cache.
class CountingLookup : public CachingNameLookup
{
public:
    int calls = 0;

protected:
    QString lookupName(uint32_t id, uint64_t extra) override
    {
        ++calls;
        return QStringLiteral("%1/%2").arg(id).arg(extra);
    }
};

TEST(CachingNameLookup, ComputesEachIdOnceWhateverTheExtraArgument)
{
    CountingLookup lookup;
    EXPECT_EQ(lookup.name(3, 1), "3/1");
    // The id alone is the cache key: extra is 2 here, yet the text made with extra 1 comes back.
    // Three requests thus cost two computations, one for id 3 and one for id 4.
    EXPECT_EQ(lookup.name(3, 2), "3/1");
    EXPECT_EQ(lookup.name(4, 2), "4/2");
    EXPECT_EQ(lookup.calls, 2);
}

class NameLookups : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        Database::SetUp();
        // The lookups take no database argument, so the fixture's database has to be the current
        // one before a name is requested.
        Archive::setCurrentDatabase(db);
    }
};

TEST_F(NameLookups, SceneAndTagNamesAreKeptAfterTheirFirstRequest)
{
    // The scene and the tag share id 0 in different arrays, so each lookup must read its own array
    // to find the right name.
    auto *scene = new Scene;
    scene->id = UserObjectId(1, QStringLiteral("Evening"));
    scene->type = Scene::Static;
    add(Scene::ARRAY_ID, scene, 0);
    auto *tag = new Tag;
    tag->id = UserObjectId(1, QStringLiteral("Open"));
    add(Tag::ARRAY_ID, tag, 0);

    SceneNameLookup scenes;
    TagNameLookup tags;
    EXPECT_EQ(scenes.name(0, 0), "Evening");
    EXPECT_EQ(tags.name(0, 0), "Open");
    // An absent object is cached with what the display names give for it.
    EXPECT_EQ(scenes.name(9, 0), QString());
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Scene>(0, db)->id = UserObjectId(1, QStringLiteral("Night"));
        edit.commit();
    }
    // The rename is committed, but this lookup answered for id 0 before it and keeps "Evening".
    // Only a new lookup sees "Night".
    EXPECT_EQ(scenes.name(0, 0), "Evening");
    EXPECT_EQ(SceneNameLookup().name(0, 0), "Night");
}

} // namespace
