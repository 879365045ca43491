/*
 * Two product editions are compared side by side: their numbers and names, the features they give
 * a new project, and the labels they use for inputs, outputs and the rotary dial. A factory picks
 * an edition from a name and a developer flag, and a lookup turns a product code into a name.
 */
#include "lx_objects/flavour_definitions.h"
#include "lx_objects/gui_features.h"

#include "tarnix_core/util/product_constants.h"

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
    // The ids start as Auto in both records, so a feature that an edition leaves alone can be told
    // from one it sets. The 1 expected for id 43 is that starting value.
    for (int id : {5, 41, 42, 43, 44, 45}) {
        main.setFeature(id, GuiFeatures::Auto);
        other.setFeature(id, GuiFeatures::Auto);
    }
    tirnel.applyDefaultFeatures(main);
    hadrel.applyDefaultFeatures(other);
    struct Case
    {
        int id;
        int main;
        int other;
    };
    // Scheduling keeps what the record had in the other edition.
    const Case cases[] = {{5, 2, 0}, {41, 2, 0}, {42, 2, 0}, {43, 2, 1}, {44, 2, 2}, {45, 2, 2}};
    for (const Case &c : cases) {
        EXPECT_EQ(main.getFeature(c.id), c.main) << c.id;
        EXPECT_EQ(other.getFeature(c.id), c.other) << c.id;
    }
}

// Arguments count from 0 and labels from 1, so input 0 reads "Input 1" and output 7 ends in 8. The
// editions also differ in the case of the run label.
TEST(FlavourDefinitions, HardwareNamesPerEdition)
{
    const TirnelFlavourDefinition tirnel;
    const HadrelFlavourDefinition hadrel;
    struct Case
    {
        const FlavourDefinition *edition;
        const char *input0, *output7, *run, *program0, *program3;
    };
    const Case cases[] = {{&tirnel, "Input 1", "Output 8", "RUN", "PG1", "PG4"},
                          {&hadrel, "CCI 1", "CCO 8", "Run", "PG1", "PG4"}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.edition->gpioProperties().inputName(0), c.input0);
        EXPECT_EQ(c.edition->gpioProperties().outputName(7), c.output7);
        EXPECT_EQ(c.edition->rotaryDialProperties().runPositionName(), c.run);
        // Four positions make 3 the last valid index, the one used for program3.
        EXPECT_EQ(c.edition->rotaryDialProperties().programPositionCount(), 4);
        EXPECT_EQ(c.edition->rotaryDialProperties().programPositionName(0), c.program0);
        EXPECT_EQ(c.edition->rotaryDialProperties().programPositionName(3), c.program3);
    }
    EXPECT_EQ(tirnel.gpioProperties().inputName(11), "Input 12");
}

// The name must match exactly: another case, a trailing blank, an empty text or an unknown name
// all give edition 1. Without the developer flag even "hadrel" gives 1.
TEST(FlavourDefinitions, TheNameChoosesOnlyInDeveloperMode)
{
    struct Case
    {
        const char *name;
        bool developer;
        int edition;
    };
    const Case cases[] = {{"hadrel", true, 3}, {"hadrel", false, 1}, {"tirnel", true, 1}, {"tirnel", false, 1},
                          {"", true, 1},       {"Hadrel", true, 1},  {"vardel", true, 1}, {"hadrel ", true, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(createFlavourDefinition(QString::fromLatin1(c.name), c.developer)->productCode(), c.edition)
            << c.name << " " << c.developer;
}

// Code 2 has a product name although the factory above answers "vardel" with edition 1. Codes
// outside 1 to 3 give "unknown" and no error.
TEST(FlavourDefinitions, ProductNamesByCode)
{
    const std::pair<int, const char *> names[] = {
        {1, "Tirnel Orbisk"}, {2, "Vardel Vimo"}, {3, "Hadrel DMX Plantrix"}, {0, "unknown"}, {4, "unknown"}, {255, "unknown"}};
    for (const auto &[code, name] : names)
        EXPECT_EQ(productName(quint8(code)), QString::fromLatin1(name)) << code;
    // The member of the edition and the free lookup must agree on the name for code 3.
    EXPECT_EQ(HadrelFlavourDefinition().productName(), "Hadrel DMX Plantrix");
}
