#include "lx_objects/flavour_definitions.h"
#include "lx_objects/gui_features.h"

#include <gtest/gtest.h>

TEST(FlavourDefinitions, EditionNumbersAndNewProjectFeatures)
{
    const TirnelFlavourDefinition tirnel;
    const HadrelFlavourDefinition hadrel;
    EXPECT_EQ(tirnel.edition(), 1);
    EXPECT_EQ(hadrel.edition(), 3);
    EXPECT_EQ(tirnel.editionName(), "Tirnel Orbisk");
    EXPECT_EQ(hadrel.editionName(), "Hadrel DMX Plantrix");

    GuiFeatures main;
    GuiFeatures other;
    for (int id : {5, 41, 42, 43, 44, 45}) {
        main.setFeature(id, GuiFeatures::Auto);
        other.setFeature(id, GuiFeatures::Auto);
    }
    tirnel.configureFeatures(main);
    hadrel.configureFeatures(other);
    struct Case
    {
        int id;
        int main;
        int other;
    };
    const Case cases[] = {{5, 2, 0}, {41, 2, 0}, {42, 2, 0}, {43, 2, 1}, {44, 2, 2}, {45, 2, 2}};
    for (const Case &c : cases) {
        EXPECT_EQ(main.getFeature(c.id), c.main) << c.id;
        EXPECT_EQ(other.getFeature(c.id), c.other) << c.id;
    }
}
