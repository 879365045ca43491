/*
 * Checks the table of built-in preset templates and the objects made from its entries: the values
 * and texts offered by discrete properties, the clamping of times on set, angle limits,
 * identifiers, and the editor widget for each property kind. Templates are found by class name and
 * properties by numeric id.
 */
#include "lx_objects/presets/preset_templates.h"

#include <gtest/gtest.h>

namespace {

using namespace PresetTemplates;

// Returns a reference, so the fallback is static and outlives the call. EXPECT is used because
// ASSERT can't stand in a function that returns a value; an unknown name is reported and the test
// goes on with an entry that has no parameters.
const BuiltInTemplate &entry(const char *className)
{
    const BuiltInTemplate *found = findBuiltInTemplate(className);
    EXPECT_NE(found, nullptr) << className;
    static const BuiltInTemplate empty{"", QUuid(), {}};
    return found ? *found : empty;
}

// A property that is absent or of another kind gives an empty list.
std::vector<DiscreteOption> optionsOf(const char *className, quint16 propertyId)
{
    for (const PropertyDescriptor &d : entry(className).parameters)
        if (propertyIdOf(d) == propertyId)
            if (const auto *discrete = std::get_if<DiscreteProperty>(&d))
                return discrete->options;
    return {};
}

// Joins value and name into one text such as 180=Up, so one comparison covers value, name and
// order.
QStringList optionTexts(const std::vector<DiscreteOption> &options)
{
    QStringList texts;
    for (const DiscreteOption &o : options)
        texts << QString::number(o.value) + QLatin1Char('=') + QLatin1String(o.name);
    return texts;
}

TEST(PresetTemplates, DiscreteValuesAreTheStoredValuesNotPositions)
{
    EXPECT_EQ(optionTexts(optionsOf("ShowTheWayPresetTemplate", 6)),
              QStringList({"180=Up", "0=Down", "270=Left", "90=Right"}));
    EXPECT_EQ(optionTexts(optionsOf("BarcodePresetTemplate", 11)), QStringList({"1=Horizontal", "2=Vertical"}));
    EXPECT_EQ(optionTexts(optionsOf("FlickerPresetTemplate", 20)), optionTexts(optionsOf("BrimstonePresetTemplate", 20)));
    EXPECT_EQ(optionTexts(optionsOf("OscillatePresetTemplate", 20)),
              QStringList({"0=Smooth", "1=Snap", "2=Bounce", "3=Ramp"}));
    EXPECT_EQ(optionTexts(optionsOf("MediaPresetTemplate", 6)),
              QStringList({"0=Forwards", "1=Backwards", "2=Bounce"}));
}

TEST(PresetTemplates, TimesAreClampedIntoTheirRangeWhenSet)
{
    // Property 10 of this template takes 200 to 10000, both included: 100 rises to 200, and 20000
    // drops to 10000.
    BuiltInPresetTemplate strobe(entry("StrobePresetTemplate"));
    const struct {
        qint64 typed;
        qint64 stored;
    } cases[] = {{100, 200}, {200, 200}, {5000, 5000}, {10000, 10000}, {20000, 10000}, {-1, 200}};
    for (const auto &c : cases) {
        strobe.set(10, 0, QVariant(c.typed));
        EXPECT_EQ(strobe.get(10, 0).toLongLong(), c.stored) << c.typed;
    }
    // Other kinds are stored as given; an id the template lacks is ignored.
    strobe.set(5, 0, QVariant(0.5));
    EXPECT_DOUBLE_EQ(strobe.get(5, 0).toDouble(), 0.5);
    strobe.set(21, 0, QVariant(7));
    EXPECT_FALSE(strobe.get(21, 0).isValid());
}

TEST(PresetTemplates, AnglesRunFromZeroTo359AndWrap)
{
    int angles = 0;
    for (const BuiltInTemplate &t : builtInTemplates()) {
        for (const PropertyDescriptor &d : t.parameters) {
            if (propertyIdOf(d) != 0)
                continue;
            const auto *angle = std::get_if<UnsignedIntegerProperty>(&d);
            ASSERT_NE(angle, nullptr) << t.className;
            EXPECT_EQ(angle->minimum, 0);
            // 359 is the highest angle because the value wraps: the step after it is 0 again.
            EXPECT_EQ(angle->maximum, 359);
            EXPECT_TRUE(angle->wrapping) << t.className;
            ++angles;
        }
    }
    // The loop would also pass if no template had property 0, so the number found is checked too.
    // It changes when a template gains or loses that property.
    EXPECT_EQ(angles, 5);
}

TEST(PresetTemplates, MediaTemplateTakesTheClipsIdentifier)
{
    const QUuid clip = QUuid::createUuid();
    BuiltInPresetTemplate media(entry("MediaPresetTemplate"), clip);
    EXPECT_EQ(media.identifier(), clip);
    BuiltInPresetTemplate strobe(entry("StrobePresetTemplate"), clip);
    // Given the same clip, this template keeps its own fixed identifier.
    EXPECT_EQ(strobe.identifier(), QUuid(QStringLiteral("{428C3902-A7E7-428D-8B04-35985E62A588}")));
    // Compared by address: the object refers to the table's list and has no copy of its own.
    EXPECT_EQ(&media.staticParameterList(), &entry("MediaPresetTemplate").parameters);
}

TEST(PresetTemplates, EditorRowsFollowTheKinds)
{
    const BuiltInTemplate &white = entry("WhitePresetTemplate");
    ASSERT_EQ(white.parameters.size(), size_t(2));
    EXPECT_EQ(editorWidgetName(kindOf(white.parameters[0])), QStringLiteral("IntensityPropertyEditorWidget"));
    EXPECT_EQ(propertyLabel(propertyIdOf(white.parameters[0])), QStringLiteral("Intensity"));
    EXPECT_EQ(editorWidgetName(kindOf(white.parameters[1])), QStringLiteral("ColourTemperaturePropertyEditorWidget"));
    EXPECT_EQ(propertyLabel(propertyIdOf(white.parameters[1])), QStringLiteral("Temperature"));
    // The position in this list is the kind number, so the order matters: kind 0 is the first
    // name, kind 7 the last.
    const char *const widgets[] = {"BooleanPropertyEditorWidget",       "ColourPropertyEditorWidget",
                                   "ColourTemperaturePropertyEditorWidget", "DiscretePropertyEditorWidget",
                                   "FloatingPointPropertyEditorWidget", "IntensityPropertyEditorWidget",
                                   "TimePropertyEditorWidget",          "UnsignedIntegerPropertyEditorWidget"};
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ(editorWidgetName(kind), QLatin1String(widgets[kind]));
    EXPECT_TRUE(editorWidgetName(8).isEmpty());
    EXPECT_TRUE(editorWidgetName(-1).isEmpty());
}

} // namespace
