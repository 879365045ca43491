/*
 * Runs the same checks over a table of built-in templates, so a template is covered by adding a
 * row. One test compares each template's identity with its row and with the entry
 * findBuiltInTemplate returns, then applies it and draws a preview. The other compares streamed
 * bytes to show that applying is repeatable, that foreign keys have no effect and that randomising
 * stays within the listed properties. Both create the template anew for each row from an empty
 * library that outlives it.
 */
#include "lx_gui/presets/templates_flicker.h"
#include "lx_gui/presets/templates_particles.h"
#include "lx_gui/presets/templates_uniform.h"

#include "templates_common_support.h"

#include <functional>

using namespace PresetTemplates;

namespace {

using TemplatesCKind = TemplatesTest::TemplateKind;

// The table is built on the first call and shared by both tests through the reference. Engine
// types repeat, 9 for two rows and 217 for three, so a template can't be recognised by its engine
// type.
const std::vector<TemplatesCKind> &templatesCKinds()
{
    // Every built-in template this file covers, in no particular order.
    static const std::vector<TemplatesCKind> kinds{
        TemplatesTest::templateKind<OscillatePresetTemplate>(
            "Oscillate", "{746C7D05-A216-4811-805D-B1895E4930DA}", 7, {"Basic", "Tunable White", "Uniform"}),
        TemplatesTest::templateKind<SingleChasePresetTemplate>(
            "Single Chase", "{FCA139B7-307B-45C6-874B-B4C56E3F0F5F}", 12, {"Basic", "Tunable White"}),
        TemplatesTest::templateKind<SingleColourPresetTemplate>(
            "Single Colour", "{136F71D0-A483-4705-AF41-3803608DECF8}", 11,
            {"Basic", "Static", "Tunable White", "Uniform"}),
        TemplatesTest::templateKind<WhitePresetTemplate>("White", "{14DEE066-6E25-4282-B443-58FE721A7D03}", 8,
                                                         {"Basic", "Static", "Tunable White", "Uniform"}),
        TemplatesTest::templateKind<StrobePresetTemplate>("Strobe", "{428C3902-A7E7-428D-8B04-35985E62A588}",
                                                          4, {"Basic", "Tunable White", "Uniform"}),
        TemplatesTest::templateKind<ShimmerPresetTemplate>("Shimmer",
                                                           "{85513E28-D873-4C74-993D-A33D19CA23E9}", 5,
                                                           {"Abstract", "Noisy", "Organic", "Tunable White"}),
        TemplatesTest::templateKind<FlickerPresetTemplate>(
            "Flicker", "{FF80A0AE-95CF-4920-BA40-D9EA7A645948}", 9, {"Fire", "Nature", "Uniform"}),
        TemplatesTest::templateKind<NebulaPresetTemplate>("Nebula", "{6D5F2211-C02F-4D17-AE87-92627046F10E}",
                                                          9, {"Nature", "Noisy", "Space"}),
        TemplatesTest::templateKind<EscapeVelocityPresetTemplate>(
            "Escape Velocity", "{95892934-BDA0-4712-86BA-DEFEB19B7232}", 203, {"Nature", "Space"}),
        TemplatesTest::templateKind<OutbreakPresetTemplate>(
            "Outbreak", "{AC7FAD51-130E-41D8-9656-671885BB4AF3}", 211, {"Abstract"}),
        TemplatesTest::templateKind<RaindropsPresetTemplate>(
            "Raindrops", "{A9AF42BF-5B3F-4798-871C-A857162AB896}", 217, {"Nature", "Organic", "Water"}),
        TemplatesTest::templateKind<SteamCloudPresetTemplate>(
            "Steam Cloud", "{A9FF3C17-B6DB-408D-BB54-A3ABF0DDE8FA}", 217, {"Nature", "Organic"}),
        TemplatesTest::templateKind<SunshotPresetTemplate>(
            "Sunshot", "{E97582A6-5F82-4ABF-8B00-AB491A029C5C}", 217, {"Abstract"}),
        TemplatesTest::templateKind<BenthorelPresetTemplate>("Benthorel",
                                                             "{582EE5CB-07DE-4D58-9C58-7028B9C1F7B9}", 214,
                                                             {"Abstract", "Geometric", "Tunable White"}),
    };
    return kinds;
}

} // namespace

TEST(TemplatesCIdentity, NamesUuidsEngineTypesTagsAndPreviews)
{
    TemplatesTest::EmptyLibrary library;
    // Qt needs a GUI application object before pixmaps can be made, which the preview below
    // depends on.
    TemplatesTest::ensureGuiApplication();
    for (const TemplatesCKind &k : templatesCKinds()) {
        SCOPED_TRACE(k.className);
        const auto t = k.create(library);
        EXPECT_EQ(t->uuid(), QUuid(QString::fromLatin1(k.uuid)));
        EXPECT_EQ(k.name(), QString::fromLatin1(k.displayName));
        EXPECT_EQ(k.tagList(), k.tags);
        const BuiltInTemplate *entry = findBuiltInTemplate(k.className);
        // The entry is dereferenced next, so a missing one has to end the test here, leaving the
        // later rows unchecked.
        ASSERT_NE(entry, nullptr);
        // Addresses are compared, not contents: the template must hand out the property list of
        // its entry itself, and an equal copy would fail.
        EXPECT_EQ(&t->properties(), &entry->parameters);

        ContentParameters content;
        // No row has engine type 2, so the kind can match below only if apply changed it.
        content.setKind(2);
        EXPECT_TRUE(t->apply(content));
        EXPECT_EQ(content.kind(), k.engineType);
        EXPECT_EQ(content.templateIndex(), 0xFFFF);

        const QIcon icon = t->preview(content, QSize(64, 64));
        ASSERT_FALSE(icon.isNull());
        // QIcon may return a smaller pixmap than requested, so equal sizes show that the preview
        // was drawn at the full 64 by 64.
        EXPECT_EQ(icon.pixmap(QSize(64, 64)).size(), QSize(64, 64));
    }
}

// Applying streams byte for byte; a key outside the list reads invalid and
// changes nothing; randomising changes only what the properties name.
TEST(TemplatesCBlocks, ApplyStreamsUnknownKeysAndRandomise)
{
    TemplatesTest::EmptyLibrary library;
    for (const TemplatesCKind &k : templatesCKinds()) {
        SCOPED_TRACE(k.className);
        const auto t = k.create(library);
        TemplatesTest::expectAppliedBlockStreams(*t, k.className);

        ContentParameters content;
        ASSERT_TRUE(t->apply(content));
        const QByteArray once = TemplatesTest::streamedBytes(content);
        // None of these ids may be readable for any template in the table. The writes go unchecked
        // one by one; the byte comparison after the loop covers all three.
        for (PropertyId id : {PropertyId(Scale), PropertyId(RepeatCount), PropertyId(PropertyIdCount)}) {
            EXPECT_FALSE(t->value(content, {id, 0}).isValid()) << id;
            t->setValue(content, {id, 0}, 5);
        }
        EXPECT_EQ(TemplatesTest::streamedBytes(content), once);

        // One random draw could happen to leave a stray change unnoticed, so the check is
        // repeated, each time on newly applied content.
        for (int run = 0; run < 8; ++run) {
            ContentParameters c;
            ASSERT_TRUE(t->apply(c));
            // Holds every listed value as it was before randomising. Once they are written back,
            // any byte that still differs was changed outside the listed properties.
            std::vector<std::pair<PropertyKey, QVariant>> values;
            for (const Property &p : t->properties()) {
                const PropertyId id = propertyIdOf(p);
                // Colour is the one property read at several indexes: a ColourCount of 3 gives
                // keys 0, 1 and 2. An invalid count converts to 0, and the lower bound of 1 below
                // still reads index 0.
                const int n = id == Colour ? t->value(c, {ColourCount, 0}).toInt() : 1;
                for (int i = 0; i < std::max(n, 1); ++i)
                    values.push_back({{id, quint16(i)}, t->value(c, {id, quint16(i)})});
            }
            t->randomise(c);
            for (const auto &[key, value] : values)
                t->setValue(c, key, value);
            EXPECT_EQ(TemplatesTest::streamedBytes(c), once) << "run " << run;
        }
    }
}
