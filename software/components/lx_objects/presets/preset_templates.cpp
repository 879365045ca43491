/*
 * Holds the table of built-in preset templates and the lookups that turn a parameter descriptor
 * into its kind, label, editor widget name and accepted value. The table is built once during
 * static initialisation and is only read after that. Its descriptors name their labels by number,
 * and kinds are positions in a variant, so the label array, the table, the variant and the widget
 * names must stay in step. A BuiltInPresetTemplate wraps one table entry: set finds the descriptor
 * for a property id, passes the value through clampedValue and stores it, and get reads it back.
 */
#include "lx_objects/presets/preset_templates.h"

#include <QCoreApplication>

#include <cstring>

namespace PresetTemplates {

namespace {

// Indexed by property id.
const char *const PROPERTY_LABELS[] = {
        QT_TRANSLATE_NOOP("PresetTemplates", "Angle"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Colour"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Colour count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Temperature"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Density"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Direction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Fade fraction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Height"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Intensity"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Loop time"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Orientation"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Reflect horizontally"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Reflect vertically"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Repeat count"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Rotation direction"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Scale"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Speed"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Step time"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Strength"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Style"),
        QT_TRANSLATE_NOOP("PresetTemplates", "Width"),
};
// Taken from the array itself, so the bound follows when a label is added; the 22 labels give
// valid ids 0 to 21. Add new labels at the end: one put in the middle would shift the ids after
// it, while buildTemplates uses them as bare numbers, so that 10 would no longer mean "Loop time".
constexpr quint16 PROPERTY_LABEL_COUNT = quint16(sizeof(PROPERTY_LABELS) / sizeof(PROPERTY_LABELS[0]));

// The first number in each descriptor is the property id that picks the label. In
// ChasePresetTemplate, TimeProperty{10, 500, 30000} is "Loop time" from 500 to 30000 ms, and
// FloatingPointProperty{5, 0.01, 1.0, 0.1, 3} is "Density" from 0.01 to 1.0 in steps of 0.1 with
// three decimals. Limits belong to the entry and not to the id: "Loop time" starts at 30000 ms in
// ColdWaterPresetTemplate. The wrapping flag is true just for "Angle", whose range of 0 to 359
// closes into a circle.
std::vector<BuiltInTemplate> buildTemplates()
{
    // Values bind to struct fields by position, so swapping two fields of the same type would
    // still compile and change the meaning of the table. A discrete option's value is not its
    // place in the list: "Direction" in ShowTheWayPresetTemplate runs 180, 0, 270, 90, and
    // "Orientation" in BarcodePresetTemplate starts at 1. Nor does a value mean the same
    // everywhere, as "Direction" 0 is "In", "Forwards" or "Down" depending on the template.
    // QT_TRANSLATE_NOOP only marks the texts for extraction, so the table keeps the source text.
    return {
        {"AcidSymmetryPresetTemplate",
         QUuid(QStringLiteral("{15458E19-3BDC-4973-86D9-C1AD488CAC65}")),
         {ColourProperty{1, 1},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3},
          DiscreteProperty{6, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "In")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Out")}}}}},
        {"AmorphousPresetTemplate",
         QUuid(QStringLiteral("{24DCA1FD-5F4B-4FD3-BABC-585B546752BD}")),
         {ColourProperty{1, 0},
          FloatingPointProperty{17, 0.05, 1.0, 0.1, 3},
          FloatingPointProperty{16, 1.0, 8.0, 0.1, 3}}},
        {"AuroraPresetTemplate",
         QUuid(QStringLiteral("{E0EF1E77-80AA-4BBC-BCC8-9F5203B540B8}")),
         {ColourProperty{1, 0},
          TimeProperty{10, 10000, 120000}}},
        {"BarcodePresetTemplate",
         QUuid(QStringLiteral("{8A8BDF62-5AD0-42A5-8494-3E839BB442DF}")),
         {ColourProperty{1, 0},
          FloatingPointProperty{17, 0.05, 1.0, 0.1, 3},
          DiscreteProperty{11, {{1, QT_TRANSLATE_NOOP("PresetTemplates", "Horizontal")}, {2, QT_TRANSLATE_NOOP("PresetTemplates", "Vertical")}}}}},
        {"BenthorelPresetTemplate",
         QUuid(QStringLiteral("{582EE5CB-07DE-4D58-9C58-7028B9C1F7B9}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 10000, 120000},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3},
          UnsignedIntegerProperty{21, 1, 100, false},
          UnsignedIntegerProperty{8, 1, 100, false}}},
        {"BrimstonePresetTemplate",
         QUuid(QStringLiteral("{2D4FFCAB-E1DE-46F2-BB8D-5EA1B188D088}")),
         {DiscreteProperty{20, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Brimstone")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Lava")}, {2, QT_TRANSLATE_NOOP("PresetTemplates", "Flames")}}}}},
        {"ChasePresetTemplate",
         QUuid(QStringLiteral("{43904DD5-7170-47A6-8DAF-DF0E7C506A5A}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 500, 30000},
          FloatingPointProperty{5, 0.01, 1.0, 0.1, 3},
          DiscreteProperty{6, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Forwards")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Backwards")}}}}},
        {"ColdWaterPresetTemplate",
         QUuid(QStringLiteral("{1D84CC2D-9025-4F49-ACE6-AFFDBCD1727E}")),
         {TimeProperty{10, 30000, 120000}}},
        {"ColourSamplePresetTemplate",
         QUuid(QStringLiteral("{989649F6-565B-4D2F-8E0A-C6821AF36A79}")),
         {ColourProperty{1, 1},
          UnsignedIntegerProperty{4, 3, 40, false},
          TimeProperty{18, 1000, 60000},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3}}},
        {"ColourSequenceChasePresetTemplate",
         QUuid(QStringLiteral("{067FB6E4-4C65-486B-A680-11F61E1670C1}")),
         {ColourProperty{1, 1},
          UnsignedIntegerProperty{2, 3, 10, false},
          TimeProperty{18, 100, 10000},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3}}},
        {"ColourSequenceHaloPresetTemplate",
         QUuid(QStringLiteral("{93F0C0C3-82A7-4CC7-BD4D-B1F65EDBFCAA}")),
         {ColourProperty{1, 1},
          UnsignedIntegerProperty{2, 3, 10, false},
          TimeProperty{10, 500, 120000},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3},
          DiscreteProperty{6, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "In")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Out")}}}}},
        {"ColourSequencePresetTemplate",
         QUuid(QStringLiteral("{57B7E3DD-C696-4EAD-971C-F01BBFFADA26}")),
         {ColourProperty{1, 1},
          UnsignedIntegerProperty{2, 3, 10, false},
          TimeProperty{18, 100, 10000},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3}}},
        {"ColourSequenceWipePresetTemplate",
         QUuid(QStringLiteral("{ED5EBD15-5250-4612-BAC4-F475AFF286CD}")),
         {ColourProperty{1, 1},
          UnsignedIntegerProperty{2, 3, 10, false},
          TimeProperty{10, 1000, 20000},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3},
          UnsignedIntegerProperty{0, 0, 359, true}}},
        {"ColourStormPresetTemplate",
         QUuid(QStringLiteral("{B24FB586-0DFA-4A67-9315-BAB63AF58F5E}")),
         {UnsignedIntegerProperty{2, 3, 10, false},
          ColourProperty{1, 0},
          TimeProperty{10, 30000, 120000}}},
        {"CurtainsInTheBreezePresetTemplate",
         QUuid(QStringLiteral("{53E082E4-4066-4627-99BF-2F436BBB14B9}")),
         {ColourProperty{1, 0}}},
        {"DreamingCityPresetTemplate",
         QUuid(QStringLiteral("{EA7D0A02-BDD8-4CE5-AD1B-1BD32EF72848}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 10000, 120000},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3}}},
        {"EscapeVelocityPresetTemplate",
         QUuid(QStringLiteral("{95892934-BDA0-4712-86BA-DEFEB19B7232}")),
         {ColourProperty{1, 0},
          FloatingPointProperty{17, 0.05, 1.0, 0.1, 3},
          UnsignedIntegerProperty{4, 1, 1000, false}}},
        {"FlickerPresetTemplate",
         QUuid(QStringLiteral("{FF80A0AE-95CF-4920-BA40-D9EA7A645948}")),
         {DiscreteProperty{20, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Brimstone")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Lava")}, {2, QT_TRANSLATE_NOOP("PresetTemplates", "Flames")}}}}},
        {"FluctuationPresetTemplate",
         QUuid(QStringLiteral("{407BBB7C-5670-46B5-8D55-63E2BFE30AA3}")),
         {ColourProperty{1, 0},
          UnsignedIntegerProperty{2, 3, 10, false},
          TimeProperty{10, 16000, 120000}}},
        {"GradientPresetTemplate",
         QUuid(QStringLiteral("{C4C9B8DC-1B4F-4726-AED7-257D023AA268}")),
         {ColourProperty{1, 1},
          UnsignedIntegerProperty{0, 0, 359, true}}},
        {"HaloPresetTemplate",
         QUuid(QStringLiteral("{7CA088C7-CAC6-452B-A45F-022357373392}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 120000}}},
        {"MagmaFlowPresetTemplate",
         QUuid(QStringLiteral("{DF214CC0-B3C1-427C-9D63-4FC53901F346}")),
         {FloatingPointProperty{19, 0.01, 1.0, 0.1, 3}}},
        {"MediaPresetTemplate",
         QUuid(),
         {DiscreteProperty{6, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Forwards")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Backwards")}, {2, QT_TRANSLATE_NOOP("PresetTemplates", "Bounce")}}},
          BooleanProperty{12},
          BooleanProperty{13}}},
        {"NebulaPresetTemplate",
         QUuid(QStringLiteral("{6D5F2211-C02F-4D17-AE87-92627046F10E}")),
         {ColourProperty{1, 1},
          DiscreteProperty{20, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Nebula")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Cosmos")}, {2, QT_TRANSLATE_NOOP("PresetTemplates", "SolarSystem")}}}}},
        {"NeoPresetTemplate",
         QUuid(QStringLiteral("{1CCC954E-986B-4BA5-BB16-DC42FB63EBAC}")),
         {ColourProperty{1, 0},
          FloatingPointProperty{17, 0.1, 1.0, 0.1, 3}}},
        {"OscillatePresetTemplate",
         QUuid(QStringLiteral("{746C7D05-A216-4811-805D-B1895E4930DA}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 500, 10000},
          DiscreteProperty{20, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Smooth")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Snap")}, {2, QT_TRANSLATE_NOOP("PresetTemplates", "Bounce")}, {3, QT_TRANSLATE_NOOP("PresetTemplates", "Ramp")}}}}},
        {"OutbreakPresetTemplate",
         QUuid(QStringLiteral("{AC7FAD51-130E-41D8-9656-671885BB4AF3}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 120000},
          FloatingPointProperty{5, 0.05, 1.0, 0.1, 3}}},
        {"PlasmaWebPresetTemplate",
         QUuid(QStringLiteral("{D151AE10-BF09-4E8B-B0D7-88AA9DD5D6A6}")),
         {ColourProperty{1, 0},
          FloatingPointProperty{17, 0.05, 1.0, 0.1, 3}}},
        {"RadarPresetTemplate",
         QUuid(QStringLiteral("{803A0192-B801-4DFF-A794-46DD855F7498}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 120000},
          FloatingPointProperty{5, 0.01, 1.0, 0.1, 3},
          DiscreteProperty{15, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Clockwise")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Anticlockwise")}}}}},
        {"RadioactiveDecayPresetTemplate",
         QUuid(QStringLiteral("{151BC41E-B889-4048-A93B-57C54B3487A6}")),
         {ColourProperty{1, 1},
          FloatingPointProperty{5, 0.1, 1.0, 0.1, 3}}},
        {"RainbowChasePresetTemplate",
         QUuid(QStringLiteral("{CE4A927F-172A-41AF-90A6-7FFA9E69B422}")),
         {TimeProperty{10, 1000, 60000},
          DiscreteProperty{6, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Forwards")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Backwards")}}}}},
        {"RainbowHaloPresetTemplate",
         QUuid(QStringLiteral("{2A556493-0F2C-4BD7-85B2-C989339615C3}")),
         {TimeProperty{10, 1000, 120000},
          DiscreteProperty{6, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Forwards")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Backwards")}}}}},
        {"RainbowPresetTemplate",
         QUuid(QStringLiteral("{CD5E471E-C1CA-433C-9210-35E7A716057C}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 120000}}},
        {"RainbowWipePresetTemplate",
         QUuid(QStringLiteral("{6397E1E0-7897-41A1-B8DD-2DB7EE5ED6B6}")),
         {TimeProperty{10, 1000, 120000},
          UnsignedIntegerProperty{0, 0, 359, true},
          DiscreteProperty{6, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Forwards")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Backwards")}}}}},
        {"RaindropsPresetTemplate",
         QUuid(QStringLiteral("{A9AF42BF-5B3F-4798-871C-A857162AB896}")),
         {ColourProperty{1, 0},
          FloatingPointProperty{5, 0.01, 1.0, 0.1, 3}}},
        {"RevolutionPresetTemplate",
         QUuid(QStringLiteral("{FFB543D3-975B-483B-AE7C-18AE07BF20D9}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 60000},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3},
          UnsignedIntegerProperty{14, 1, 10, false},
          DiscreteProperty{15, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Clockwise")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Anticlockwise")}}}}},
        {"ShimmerPresetTemplate",
         QUuid(QStringLiteral("{85513E28-D873-4C74-993D-A33D19CA23E9}")),
         {ColourProperty{1, 1},
          FloatingPointProperty{17, 0.01, 1.0, 0.1, 3},
          FloatingPointProperty{5, 0.01, 1.0, 0.1, 3}}},
        {"ShowTheWayPresetTemplate",
         QUuid(QStringLiteral("{096805BD-393A-48E0-97EF-B26907FC0AC5}")),
         {ColourProperty{1, 1},
          FloatingPointProperty{7, 0.0, 1.0, 0.1, 3},
          DiscreteProperty{6, {{180, QT_TRANSLATE_NOOP("PresetTemplates", "Up")}, {0, QT_TRANSLATE_NOOP("PresetTemplates", "Down")}, {270, QT_TRANSLATE_NOOP("PresetTemplates", "Left")}, {90, QT_TRANSLATE_NOOP("PresetTemplates", "Right")}}},
          FloatingPointProperty{19, 0.0, 1.0, 0.1, 3}}},
        {"SingleChasePresetTemplate",
         QUuid(QStringLiteral("{FCA139B7-307B-45C6-874B-B4C56E3F0F5F}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 120000},
          FloatingPointProperty{5, 0.01, 1.0, 0.1, 3},
          DiscreteProperty{6, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Forwards")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Backwards")}}}}},
        {"SingleColourPresetTemplate",
         QUuid(QStringLiteral("{136F71D0-A483-4705-AF41-3803608DECF8}")),
         {ColourProperty{1, 1}}},
        {"SingleHaloPresetTemplate",
         QUuid(QStringLiteral("{7A4E6C12-FE00-4853-9626-0E77EDE72F26}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 120000}}},
        {"SingleWipePresetTemplate",
         QUuid(QStringLiteral("{84AA7D3B-4D20-4B7F-8754-56684EC96801}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 120000},
          UnsignedIntegerProperty{0, 0, 359, true}}},
        {"SteamCloudPresetTemplate",
         QUuid(QStringLiteral("{A9FF3C17-B6DB-408D-BB54-A3ABF0DDE8FA}")),
         {ColourProperty{1, 0},
          FloatingPointProperty{5, 0.01, 1.0, 0.1, 3}}},
        {"StrobePresetTemplate",
         QUuid(QStringLiteral("{428C3902-A7E7-428D-8B04-35985E62A588}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 200, 10000},
          FloatingPointProperty{5, 0.1, 1.0, 0.1, 3}}},
        {"SunshotPresetTemplate",
         QUuid(QStringLiteral("{E97582A6-5F82-4ABF-8B00-AB491A029C5C}")),
         {ColourProperty{1, 0},
          TimeProperty{10, 10000, 120000},
          UnsignedIntegerProperty{4, 3, 16, false}}},
        {"VignettePresetTemplate",
         QUuid(QStringLiteral("{DC43AA24-2833-4FE7-B095-45ECA209A8D9}")),
         {ColourProperty{1, 1},
          FloatingPointProperty{19, 0.1, 1.0, 0.1, 3}}},
        {"WhitePresetTemplate",
         QUuid(QStringLiteral("{14DEE066-6E25-4282-B443-58FE721A7D03}")),
         {IntensityProperty{9},
          ColourTemperatureProperty{3}}},
        {"WipePresetTemplate",
         QUuid(QStringLiteral("{B7CBB6F1-CC8D-494D-98D6-09AF957B38BB}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 120000},
          FloatingPointProperty{5, 0.01, 1.0, 0.1, 3},
          UnsignedIntegerProperty{0, 0, 359, true}}},
        {"YinYangPresetTemplate",
         QUuid(QStringLiteral("{70D2C628-9921-4369-8790-CDCC3AF6D8C1}")),
         {ColourProperty{1, 1},
          TimeProperty{10, 1000, 20000},
          DiscreteProperty{15, {{0, QT_TRANSLATE_NOOP("PresetTemplates", "Clockwise")}, {1, QT_TRANSLATE_NOOP("PresetTemplates", "Anticlockwise")}}}}},
    };
}

// Being const, the vector never reallocates, so pointers from findBuiltInTemplate and the
// references kept by BuiltInPresetTemplate objects stay valid until static destruction.
// Initialisers of statics in other source files must not count on it being filled, because C++
// does not fix the order between them.
const std::vector<BuiltInTemplate> BUILT_IN_TEMPLATES = buildTemplates();

} // namespace

// The kind is the position of the held alternative in PropertyDescriptor: a BooleanProperty gives
// 0, a TimeProperty 6 and an UnsignedIntegerProperty 7. Moving or inserting an alternative
// renumbers those after it, and the name list in editorWidgetName must then change in the same
// way.
int kindOf(const PropertyDescriptor &descriptor)
{
    return int(descriptor.index());
}

quint16 propertyIdOf(const PropertyDescriptor &descriptor)
{
    // One generic lambda serves every kind because each struct has a propertyId of the same type.
    // A new alternative needs that member too, or this stops compiling; std::visit also requires
    // the same return type for all alternatives.
    return std::visit([](const auto &p) { return p.propertyId; }, descriptor);
}

// The result points to static text that the caller must not free. It is never null, which
// propertyLabel relies on when it reads the first character.
const char *propertyLabelText(quint16 propertyId)
{
    // The range test has to come before the array access: id 21 gives "Width", while 22 gives the
    // empty text.
    return propertyId < PROPERTY_LABEL_COUNT ? PROPERTY_LABELS[propertyId] : "";
}

// Translates on each call, so a label follows the translators installed at that moment. Text
// translated while the static table was being built would stay as it was then.
QString propertyLabel(quint16 propertyId)
{
    const char *text = propertyLabelText(propertyId);
    // The context must match the one in the QT_TRANSLATE_NOOP marks; otherwise no translation is
    // found and the source text comes back.
    return *text ? QCoreApplication::translate("PresetTemplates", text) : QString();
}

// Takes the number that kindOf returns, so a descriptor leads to its editor in two steps: a
// TimeProperty gives kind 6, and 6 gives "TimePropertyEditorWidget".
QString editorWidgetName(int kind)
{
    // Same order as the alternatives of PropertyDescriptor. Nothing ties the two together at
    // compile time, so a swapped pair would build and pick the wrong editor.
    static const char *const names[] = {
        "BooleanPropertyEditorWidget",       "ColourPropertyEditorWidget",
        "ColourTemperaturePropertyEditorWidget", "DiscretePropertyEditorWidget",
        "FloatingPointPropertyEditorWidget", "IntensityPropertyEditorWidget",
        "TimePropertyEditorWidget",          "UnsignedIntegerPropertyEditorWidget",
    };
    // The 8 is the length of the list and must grow with it. The kind is signed, so both ends are
    // tested: -1 and 8 each give an empty string.
    return kind >= 0 && kind < 8 ? QString::fromLatin1(names[kind]) : QString();
}

// Only times are changed here. The limits of number descriptors are not applied, and values of
// every other kind are returned as they came.
QVariant clampedValue(const PropertyDescriptor &descriptor, const QVariant &value)
{
    // get_if gives null when the descriptor holds another alternative, where std::get would throw.
    if (const auto *time = std::get_if<TimeProperty>(&descriptor)) {
        bool ok = false;
        // The flag tells a real 0 from a value that cannot be read as a number, which would also
        // convert to 0. With limits of 500 and 30000, 200 becomes 500, 45000 becomes 30000 and
        // 1200 stays. The result holds a qint64 whatever type came in, so the text "1200" comes
        // back as a number.
        const qint64 ms = value.toLongLong(&ok);
        if (ok)
            return QVariant(qBound(time->minimumMs, ms, time->maximumMs));
    }
    // Also reached by a time value that is not a number, which is passed on unchanged and not
    // forced to the minimum.
    return value;
}

// Gives the shared table itself and not a copy, in the order in which buildTemplates lists it.
const std::vector<BuiltInTemplate> &builtInTemplates()
{
    return BUILT_IN_TEMPLATES;
}

// The pointer leads into the static table, so the caller must not delete it. The name must be a
// non-null, terminated string, since it goes straight to strcmp.
const BuiltInTemplate *findBuiltInTemplate(const char *className)
{
    // strcmp compares the characters, case included, so a name put together at run time matches as
    // well; comparing the pointers would miss it.
    for (const BuiltInTemplate &t : BUILT_IN_TEMPLATES)
        if (std::strcmp(t.className, className) == 0)
            return &t;
    return nullptr;
}

// The entry is held by reference and must outlive this object. Entries from builtInTemplates or
// findBuiltInTemplate do so during normal running, while a temporary entry would not. The clip
// identifier is copied.
BuiltInPresetTemplate::BuiltInPresetTemplate(const BuiltInTemplate &entry, const QUuid &clipIdentifier)
    : m_entry(entry), m_clipIdentifier(clipIdentifier)
{
}

QUuid BuiltInPresetTemplate::identifier() const
{
    // A null identifier in the entry is what selects the clip's one, and in the table only
    // MediaPresetTemplate has it. For the other entries the clip identifier is ignored, and a
    // media template built without one reports a null identifier.
    return m_entry.identifier.isNull() ? m_clipIdentifier : m_entry.identifier;
}

// Refers to the entry's own list, so objects over the same entry share it. It describes the
// parameters and their limits; values given to set never show up in it.
const std::vector<PropertyDescriptor> &BuiltInPresetTemplate::staticParameterList() const
{
    return m_entry.parameters;
}

QVariant BuiltInPresetTemplate::get(quint16 propertyId, int index) const
{
    // A pair that was never set gives an invalid QVariant, and the lookup does not add it to the
    // map. Descriptors carry no default values, so a caller that needs a starting value has to
    // provide it.
    return m_values.value(qMakePair(propertyId, index));
}

// The index lets one property hold several values: (1, 0) and (1, 1) are separate colours. It
// serves only as part of the key.
void BuiltInPresetTemplate::set(quint16 propertyId, int index, const QVariant &value)
{
    // The search does two jobs: it shows that the template has the property, and it finds the
    // descriptor whose limits clampedValue needs.
    for (const PropertyDescriptor &d : m_entry.parameters) {
        if (propertyIdOf(d) == propertyId) {
            // Replaces an earlier value for the same pair. On ChasePresetTemplate, whose "Loop
            // time" starts at 500 ms, set(10, 0, 100) stores 500, so get(10, 0) can differ from
            // what was passed in.
            m_values.insert(qMakePair(propertyId, index), clampedValue(d, value));
            // Stops at the first match. Without a match the loop runs out and the map is
            // untouched: set(16, 0, 2.0) on ChasePresetTemplate, which has no "Scale", leaves
            // get(16, 0) invalid, and the caller gets no sign of it.
            return;
        }
    }
}

} // namespace PresetTemplates
