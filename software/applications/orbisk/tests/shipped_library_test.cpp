// The fixture library that ships beside the program, read as the program
// reads it: every definition loads without a message and is listed.
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"

#include "lx_objects/fixture_model.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

QString shippedLibraryFolder()
{
    // QStringLiteral accepts only a literal, so the macro has to expand to a quoted string that
    // the compiler can join to the suffix.
    return QStringLiteral(TIRNEL_SHIPPED_DIR "/system_library");
}

// One expected model. The name together with listedMode is the key it is looked up by in the item
// model, so no two rows may share both.
struct ShippedModel
{
    const char *name;
    int model;
    int channels;
    int elements;
    int modelClass;
    // Mode of the form the model is listed in: 64 for the hue-table form of
    // a mixer with white or amber, whose plain form is kept as legacy.
    int listedMode;
};

// The number of rows must equal the number of definition files, so a new definition needs a row
// here. Channels count the whole model, not one cell: the 8 cell RGBW bar has 8 x 4 = 32.
const ShippedModel ShippedModels[] = {
    {"Dimmer", 1, 1, 1, 4, 0},
    {"Dimmer 16 bit", 2, 2, 1, 4, 0},
    {"RGB", 3, 3, 1, 4, 0},
    {"RGBW", 4, 4, 1, 4, 64},
    {"RGBA", 5, 4, 1, 4, 64},
    {"RGBAW", 6, 5, 1, 4, 64},
    {"CMY", 7, 4, 1, 6, 0},
    {"Tunable White", 8, 2, 1, 4, 0},
    {"RGB + Tunable White", 9, 5, 1, 4, 0},
    {"Moving Head Spot", 10, 8, 1, 5, 0},
    {"Pixel Bar 4 RGB", 20, 12, 4, 4, 0},
    {"Pixel Bar 8 RGB", 21, 24, 8, 4, 0},
    {"Pixel Bar 16 RGB", 22, 48, 16, 4, 0},
    {"Pixel Bar 8 RGBW", 23, 32, 8, 4, 64},
    {"Pixel Tape 30 RGB", 24, 90, 30, 4, 0},
    {"Pixel Tape 60 RGB", 25, 180, 60, 4, 0},
    {"Pixel Tape 144 RGB", 26, 432, 144, 4, 0},
    {"DALI Dimmable (DT6)", 30, 1, 1, 9, 0},
    {"DALI Tunable White (DT8)", 31, 1, 1, 9, 0},
    {"DALI RGBW (DT8)", 32, 1, 1, 9, 0},
};

class ShippedFixtureLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use a
        // library that was never created.
        ASSERT_TRUE(QFileInfo(shippedLibraryFolder() + "/fixtures/functions.txt").isFile());
        // The user and download folders are names inside the scratch directory that nothing here
        // creates or fills, so the definitions come from the shipped folder alone.
        library = std::make_unique<FixtureLibrary>(shippedLibraryFolder(), scratch.path() + "/user",
                                                   scratch.path() + "/downloads");
        library->load(&messages);
    }
    // Mode 0 asks for the plain form. The casts limit the key to a 16 bit model number and an 8
    // bit mode.
    const FixtureModel *model(int number, int mode = 0) const
    {
        return library->findModelData(
            FixtureModelKey(FixtureModelKey::GENERIC_MANUFACTURER, quint16(number), quint8(mode)));
    }

    // Members are destroyed in reverse order, so the library goes before the message handler and
    // the scratch directory it was given.
    QTemporaryDir scratch;
    MultipleAnnotatedMessageHandler messages;
    std::unique_ptr<FixtureLibrary> library;
};

TEST_F(ShippedFixtureLibrary, EveryDefinitionLoadsWithoutAMessageAndIsListedUnderGeneric)
{
    // Each message becomes its own non-fatal failure, so one run shows them all.
    for (const auto &m : messages.messages())
        ADD_FAILURE() << m.text.toStdString();

    int files = 0;
    QDirIterator it(shippedLibraryFolder() + "/fixtures", {QStringLiteral("*.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Text files lying directly in the fixtures folder, such as functions.txt, are not counted
        // as definitions; only those in subfolders are.
        if (QFileInfo(path).dir() != QDir(shippedLibraryFolder() + "/fixtures"))
            ++files;
    }
    ASSERT_EQ(files, int(std::size(ShippedModels))) << "a definition file without a row here, or the reverse";

    const FixtureLibraryModel *items = library->itemModel();
    const QModelIndex generic = items->manufacturerIndex(FixtureModelKey::GENERIC_MANUFACTURER);
    ASSERT_TRUE(generic.isValid());
    EXPECT_EQ(generic.data().toString(), QStringLiteral("Generic"));
    // The mode is part of the key because a mixer with white or amber is listed twice under one
    // name, for example as {"RGBW", 0} and {"RGBW", 64}. A key of the name alone would keep only
    // the later row.
    std::map<std::pair<QString, int>, QModelIndex> listed;
    for (int row = 0; row < items->rowCount(generic); ++row) {
        const QModelIndex index = items->index(row, 0, generic);
        listed[{index.data().toString(), index.data(FixtureLibraryRoles::ModeNumber).toInt()}] = index;
    }
    // An invalid parent index stands for the root, so this counts the manufacturers.
    EXPECT_EQ(items->rowCount(QModelIndex()), 1) << "every shipped model is the generic maker's";

    for (const ShippedModel &row : ShippedModels) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        const auto found = listed.find({name, row.listedMode});
        ASSERT_NE(found, listed.end());
        const QModelIndex index = found->second;
        EXPECT_EQ(index.data(FixtureLibraryRoles::ModelNumber).toInt(), row.model);
        EXPECT_EQ(index.data(FixtureLibraryRoles::ChannelCount).toInt(), row.channels);
        EXPECT_FALSE(index.data(FixtureLibraryRoles::Legacy).toBool());
        EXPECT_EQ(index.data(FixtureLibraryRoles::LibrarySource).toInt(), 5) << "from the system folder";
        // The same model is fetched from the library itself, which ties the listed row to the
        // loaded data. Elements and geometry must agree in number, one position for each element.
        const FixtureModel *loaded = model(row.model, row.listedMode);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->elements.size(), row.elements);
        EXPECT_EQ(loaded->spec.modelClass, row.modelClass);
        EXPECT_EQ(loaded->spec.geometry.size(), row.elements);
        // For these rows both forms must exist: RGBW is checked above as model 4 in mode 64 and
        // not legacy, and here as model 4 in mode 0 and legacy.
        if (row.listedMode != 0) {
            const FixtureModel *plain = model(row.model);
            ASSERT_NE(plain, nullptr);
            EXPECT_TRUE(plain->spec.legacy);
            EXPECT_TRUE(listed.count({name, 0})) << "the plain form is listed too, as legacy";
        }
    }
}

// What the definitions mean to the rest of the program: the colour model the
// simulation and the colour editors work with, and the cells on the plan.
TEST_F(ShippedFixtureLibrary, DefinitionsCarryTheirColourModelsAndCells)
{
    using E = FixtureModelElement;
    // Bits in set must all be present and bits in clear must all be absent; a bit named in neither
    // is not checked.
    struct Case
    {
        int model;
        quint16 set, clear;
    };
    const Case cases[] = {
        {1, 0, E::ColourMixing | E::HasOtherFunctions},
        {3, E::ColourMixing, E::GeneratedColour | E::HasOtherFunctions},
        {4, E::ColourMixing | E::HasWhite, E::GeneratedColour},
        {6, E::ColourMixing | E::HasWhite | E::HasAmber, E::GeneratedColour},
        {7, E::ColourMixing, E::GeneratedColour},
        {8, E::WarmCoolWhite, E::HasWhite},
        {9, E::ColourMixing | E::WarmCoolWhite | E::HasWhite, 0},
        {10, E::HasOtherFunctions, 0},
        {30, E::Dali, E::ColourMixing},
        {31, E::Dali, E::ColourMixing},
        {32, E::Dali | E::ColourMixing | E::HasWhite, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // No mode is passed, so models 4 and 6 are examined here in their plain form, not the one
        // with mode 64.
        const FixtureModel *m = model(c.model);
        ASSERT_NE(m, nullptr);
        const quint16 flags = m->elements.first().flags;
        // Comparing with c.set, not with zero, demands every bit of the mask. For model 1 the mask
        // is 0, so only the clear check below says anything.
        EXPECT_EQ(flags & c.set, c.set);
        EXPECT_EQ(flags & c.clear, 0);
    }

    // Red, green and blue are the subtractive functions driven inverted.
    const FixtureModel *rgb = model(3);
    ASSERT_NE(rgb, nullptr);
    for (quint32 function : {1u, 2u, 3u}) {
        ASSERT_TRUE(rgb->elements.first().parameters.contains(function));
        const Parameter &p = rgb->elements.first().parameters[function];
        ASSERT_EQ(p.ranges.size(), 1);
        EXPECT_TRUE(p.ranges.first().isInverted()) << function;
        EXPECT_FALSE(p.isVirtual);
    }
    // Function 0 is the level. RGB has no channel of its own for it, so it must be virtual; CMY
    // below must have a real one.
    EXPECT_TRUE(rgb->elements.first().parameters.value(0).isVirtual) << "the level comes from the colour";
    const FixtureModel *cmy = model(7);
    ASSERT_NE(cmy, nullptr);
    EXPECT_FALSE(cmy->elements.first().parameters.value(1).ranges.first().isInverted());
    EXPECT_FALSE(cmy->elements.first().parameters.value(0).isVirtual);

    // The DALI colour kinds: plain, colour temperature, mixed with white.
    EXPECT_EQ(model(30)->daliColourKind(), 0);
    EXPECT_EQ(model(31)->daliColourKind(), 2);
    EXPECT_EQ(model(32)->daliColourKind(), 3);

    // The reference points into the model held by the library, so it is good only while that model
    // stays loaded.
    const FixtureModelElement &head = model(10)->elements.first();
    EXPECT_EQ(head.panDeflection, 540);
    EXPECT_EQ(head.tiltDeflection, 270);
    for (quint32 wheel : {11u, 15u})
        EXPECT_GT(head.parameters.value(wheel).ranges.size(), 8) << wheel;

    // Cells in one row, patched one after the other.
    const FixtureModel *bar = model(21);
    ASSERT_NE(bar, nullptr);
    for (int cell = 0; cell < 8; ++cell) {
        // Positions hold whole cells in the upper 16 bits: cell 3 is expected at x = 3 << 16 =
        // 196608, y = 0. Indexes start at 0 but names at 1, so that cell is "Cell 4".
        EXPECT_EQ(bar->spec.geometry[cell], qMakePair(qint32(cell << 16), qint32(0))) << cell;
        EXPECT_EQ(bar->elements[cell].name, QStringLiteral("Cell %1").arg(cell + 1));
    }
    EXPECT_EQ(bar->spec.shape, 0);
    EXPECT_EQ(bar->spec.elementWidth, 1000);
}

} // namespace
