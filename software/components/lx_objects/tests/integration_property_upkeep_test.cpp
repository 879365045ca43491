/*
 * Exercises the functions that edit and query the property catalogues of a library. Most checks
 * turn a catalogue into one line of text, so that a wrong order, a leftover empty entry or a
 * duplicate shows up in a single comparison. Edits act on the catalogue or library passed in, and
 * each test starts from an empty library, so the calls within a test build on one another and
 * their order matters.
 */
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_property_upkeep.h"

#include <gtest/gtest.h>

namespace {

namespace P = IntegrationProperties;
namespace U = IntegrationPropertyUpkeep;

IntegrationPropertyKey key(const QUuid &type, quint32 array, quint32 object, quint32 index)
{
    IntegrationPropertyKey k;
    k.propertyId = type;
    k.arrayId = array;
    k.objectId = object;
    k.index = index;
    return k;
}

// The catalogue as "type:array/object[indexes] ..." in stored order.
std::string describe(const U::Catalogue &catalogue)
{
    std::string text;
    for (const IntegrationPropertyLibrary::Entry &entry : catalogue) {
        text += IntegrationPropertyRegistry::nameOf(entry.property).toStdString() + ':';
        for (const IntegrationPropertyLibrary::Provider &provider : entry.providers) {
            text += std::to_string(provider.arrayId) + '/' + std::to_string(provider.objectId) + '[';
            // The comma is left out after the value that equals the last one, which works because
            // a provider holds an index only once. The closing space after each type is part of
            // the expected texts.
            for (const quint32 index : provider.indexes)
                text += std::to_string(index) + (index == provider.indexes.last() ? "" : ",");
            text += ']';
        }
        text += ' ';
    }
    return text;
}

} // namespace

TEST(IntegrationPropertyUpkeep, AddsInOrderOnceAndRemovesWhatIsLeftEmpty)
{
    IntegrationPropertyLibrary library;
    U::Catalogue &sources = library.sources;
    // Types and objects stay in the order they were first added, while indexes are sorted: adding
    // 5, 1 and 5 again gives [1,5]. Object 12/1 joins the existing DALI Scene entry although
    // another type was added in between.
    U::addProperty(sources, P::DaliScene, 12, 0, 5);
    U::addProperty(sources, P::DaliScene, 12, 0, 1);
    U::addProperty(sources, P::DaliScene, 12, 0, 5);
    U::addProperty(sources, P::ActiveScene, 45, 3, 0);
    U::addProperty(sources, P::DaliScene, 12, 1, 0);
    U::addProperty(sources, P::PushButton, 19, 0, 0);
    EXPECT_EQ(describe(sources), "DALI Scene:12/0[1,5]12/1[0] Active Scene:45/3[0] Push Button:19/0[0] ");
    EXPECT_EQ(U::propertyTypeAt(library, U::Sources, 1), P::ActiveScene);

    // Removing the last index of the last object removes the type: the
    // later columns move down.
    U::removeProperty(sources, P::ActiveScene, 45, 3, 0);
    EXPECT_EQ(U::propertyTypeAt(library, U::Sources, 1), P::PushButton);
    EXPECT_TRUE(U::propertyTypeAt(library, U::Sources, 2).isNull());
    EXPECT_TRUE(U::propertyTypeAt(library, U::Sources, -1).isNull());
    // Missing parts change nothing.
    const std::string before = describe(sources);
    // These three miss by index, by object and by type. The last names an object and index that do
    // exist, but under DALI Scene, so the type has to match too.
    U::removeProperty(sources, P::DaliScene, 12, 0, 7);
    U::removeProperty(sources, P::DaliScene, 12, 9, 1);
    U::removeProperty(sources, P::Emergency, 12, 0, 1);
    EXPECT_EQ(describe(sources), before);

    U::removeProperty(sources, P::DaliScene, 12, 0, 1);
    EXPECT_EQ(describe(sources), "DALI Scene:12/0[5]12/1[0] Push Button:19/0[0] ");
    // Takes the object out with whatever indexes it still has; when 12/1 follows, the type has no
    // provider left and goes as well.
    U::removeObject(sources, 12, 0);
    EXPECT_EQ(describe(sources), "DALI Scene:12/1[0] Push Button:19/0[0] ");
    U::removeObject(sources, 12, 1);
    EXPECT_EQ(describe(sources), "Push Button:19/0[0] ");
    EXPECT_TRUE(library.targets.isEmpty());
}

TEST(IntegrationPropertyUpkeep, QueriesTellTheCataloguesApart)
{
    IntegrationPropertyLibrary library;
    // Adding a space puts its Active Scene into both catalogues and its Intensity Master into the
    // targets. Space 4 goes first so that stored order and numeric order differ.
    U::addSpace(library, 4);
    U::addSpace(library, 2);
    // Added as 1 and then 0, so that the ascending order checked below cannot come from insertion
    // order.
    U::addProperty(library.sources, P::DigitalInput, 19, 0, 1);
    U::addProperty(library.sources, P::DigitalInput, 19, 0, 0);

    EXPECT_TRUE(U::hasProperty(library, U::Sources, key(P::ActiveScene, 45, 2, 0)));
    EXPECT_TRUE(U::hasProperty(library, U::Targets, key(P::IntensityMaster, 45, 4, 0)));
    EXPECT_FALSE(U::hasProperty(library, U::Targets, key(P::DigitalInput, 19, 0, 0)));
    EXPECT_FALSE(U::hasProperty(library, U::Sources, key(P::ActiveScene, 45, 2, 1)));
    // A direction that is neither sources nor targets finds nothing, even for a key that the
    // sources contain.
    EXPECT_FALSE(U::hasProperty(library, 2, key(P::ActiveScene, 45, 2, 0)));
    EXPECT_TRUE(U::propertyTypeAt(library, 2, 0).isNull());

    const QList<IntegrationPropertyKey> scenes = U::propertiesOfType(library, U::Targets, P::ActiveScene);
    ASSERT_EQ(scenes.size(), 2);
    EXPECT_EQ(scenes[0], key(P::ActiveScene, 45, 4, 0)) << "in stored order";
    EXPECT_EQ(scenes[1], key(P::ActiveScene, 45, 2, 0));
    const QList<IntegrationPropertyKey> inputs = U::propertiesOfType(library, U::Sources, P::DigitalInput);
    ASSERT_EQ(inputs.size(), 2);
    EXPECT_EQ(inputs[0].index, 0u) << "indexes ascending";
    EXPECT_TRUE(U::propertiesOfType(library, 3, P::ActiveScene).isEmpty());
    EXPECT_TRUE(U::propertiesOfType(library, U::Sources, P::Emergency).isEmpty());

    U::removeSpace(library, 4);
    EXPECT_EQ(describe(library.targets), "Active Scene:45/2[0] Intensity Master:45/2[0] ");
}

TEST(IntegrationPropertyUpkeep, InputPortsMoveBetweenAnalogAndDigital)
{
    IntegrationPropertyLibrary library;
    U::addProperty(library.sources, P::PushButton, 19, 0, 0);
    U::addProperty(library.sources, P::AnalogInput, 19, 0, 0);
    U::addProperty(library.sources, P::AnalogInput, 19, 0, 1);

    // The two flags are the port's old and new state, with true for digital. Only the analog and
    // digital entries change; the push button on the same port stays.
    U::changeInputPort(library, 0, 0, false, true);
    EXPECT_EQ(describe(library.sources), "Push Button:19/0[0] Analog Input:19/0[1] Digital Input:19/0[0] ");
    U::changeInputPort(library, 0, 1, false, true);
    EXPECT_EQ(describe(library.sources), "Push Button:19/0[0] Digital Input:19/0[0,1] ")
        << "the analog type went with its last port";
    // With equal flags nothing moves, and index 1 is not entered a second time.
    U::changeInputPort(library, 0, 1, true, true);
    EXPECT_EQ(describe(library.sources), "Push Button:19/0[0] Digital Input:19/0[0,1] ");
    EXPECT_TRUE(library.targets.isEmpty());
}
