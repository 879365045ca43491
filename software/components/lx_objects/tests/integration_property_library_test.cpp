/*
 * Builds a small catalogue by hand and checks the two ways of reading it: by direction and row,
 * and by direction and property type. Direction 0 selects the sources and 1 the targets; other
 * directions, rows and types give a null id or an empty list, not an error.
 */
#include "lx_objects/integrations/integration_property_library.h"
#include "lx_objects/integrations/integration_property_registry.h"

#include <gtest/gtest.h>

namespace {

IntegrationPropertyLibrary::Provider provider(quint32 array, quint32 object, QList<quint32> indexes)
{
    IntegrationPropertyLibrary::Provider p;
    p.arrayId = array;
    p.objectId = object;
    p.indexes = indexes;
    return p;
}

// A controller offering push buttons on ports 1, 2 and 10, a space as both
// an input and an output.
IntegrationPropertyLibrary library()
{
    IntegrationPropertyLibrary l;
    // Active Scene is in both lists with different providers, so a lookup that mixes up the
    // directions gives a wrong number of keys.
    l.sources = {{IntegrationProperties::PushButton, {provider(21, 4, {1, 2, 10})}},
                 {IntegrationProperties::ActiveScene, {provider(45, 7, {0}), provider(45, 9, {0})}}};
    l.targets = {{IntegrationProperties::ActiveScene, {provider(45, 9, {0})}}};
    return l;
}

} // namespace

TEST(IntegrationPropertyLibrary, PropertiesByDirectionAndRow)
{
    const IntegrationPropertyLibrary l = library();
    EXPECT_EQ(l.propertyAt(0, 0), IntegrationProperties::PushButton);
    EXPECT_EQ(l.propertyAt(0, 1), IntegrationProperties::ActiveScene);
    EXPECT_EQ(l.propertyAt(1, 0), IntegrationProperties::ActiveScene);
    // Row 1 exists for the sources only, so {1, 1} shows that the row is checked against the list
    // of the direction asked.
    for (const auto &outside : {std::pair<int, int>{0, 2}, {1, 1}, {0, -1}, {2, 0}, {-1, 0}})
        EXPECT_TRUE(l.propertyAt(outside.first, outside.second).isNull()) << outside.first << ',' << outside.second;
}

TEST(IntegrationPropertyLibrary, OneKeyPerProviderAndIndexOfTheDirectionAsked)
{
    const IntegrationPropertyLibrary l = library();
    const QList<IntegrationPropertyKey> ports = l.providerKeys(0, IntegrationProperties::PushButton);
    ASSERT_EQ(ports.size(), 3);
    // A key carries the stored index, not its position in the list: the third key has index 10,
    // not 2.
    const quint32 expected[] = {1, 2, 10};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ports[i].propertyId, IntegrationProperties::PushButton);
        EXPECT_EQ(ports[i].arrayId, 21u);
        EXPECT_EQ(ports[i].objectId, 4u);
        EXPECT_EQ(ports[i].index, expected[i]);
    }
    // Two objects with one index each give two keys; the push button's single object with three
    // indexes gives three.
    EXPECT_EQ(l.providerKeys(0, IntegrationProperties::ActiveScene).size(), 2);
    const QList<IntegrationPropertyKey> outputs = l.providerKeys(1, IntegrationProperties::ActiveScene);
    ASSERT_EQ(outputs.size(), 1) << "the output list only";
    EXPECT_EQ(outputs[0].objectId, 9u);
    EXPECT_TRUE(l.providerKeys(1, IntegrationProperties::PushButton).isEmpty());
    EXPECT_TRUE(l.providerKeys(3, IntegrationProperties::PushButton).isEmpty());
    EXPECT_TRUE(l.providerKeys(0, QUuid()).isEmpty());
}
