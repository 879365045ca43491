/*
 * Holds the built-in skin properties of six theme kinds and a registry that finds a set by its
 * kind. makeDefault turns rows of static tables into typed property objects, and builtInSets
 * gathers these into sets. A SkinPropertySet enters itself into the registry on construction and
 * leaves it on destruction. forKind makes sure the built-in sets exist before it looks one up
 * under the registry mutex. The property classes add streaming and copying, where the integer and
 * floating-point versions extend the common key, display name and value with units and limits.
 */
#include "lx_objects/interface/interface_skin_properties.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

#include <QCoreApplication>

#include <mutex>
#include <vector>

namespace {

using Kind = SkinPropertyKind;
// Codes for the second column of the tables below; each decides which property type makeDefault
// creates for the row.
constexpr Kind C = Kind::Colour;
constexpr Kind D = Kind::Double;
constexpr Kind I = Kind::Int;
constexpr Kind B = Kind::Bool;
constexpr Kind S = Kind::String;
constexpr Kind M = Kind::Image;

// One built-in property in building order: a colour or image default is its
// text (null: no default), a number or bool default the number.
struct DefaultRow
{
    // Must be unique within one table only. "radius", for example, appears for buttons, sliders
    // and labels, and each set keeps its own map.
    const char *key;
    Kind kind;
    const char *displayName;
    // Read for colours and images only; string rows use neither this nor number.
    const char *text;
    // A double holds every 32-bit int exactly, so an integer default such as 1000 loses nothing
    // when cast back.
    double number;
};

// The pressed rows are separate properties with their own keys. They swap the gradient:
// lightsteelblue to steelblue at rest becomes steelblue to lightsteelblue when pressed.
const DefaultRow BUTTON_DEFAULTS[] = {
    {"gradientTopColour", C, "Gradient top colour", "lightsteelblue", 0},
    {"gradientTopPosition", D, "Gradient top position", nullptr, 0.0},
    {"gradientBottomColour", C, "Gradient bottom colour", "steelblue", 0},
    {"gradientBottomPosition", D, "Gradient bottom position", nullptr, 1.0},
    {"borderColour", C, "Border colour", "steelblue", 0},
    {"borderWidth", I, "Border width", nullptr, 1},
    {"radius", I, "Corner radius", nullptr, 5},
    {"fontBold", B, "Bold text", nullptr, 0},
    {"fontItalic", B, "Italic text", nullptr, 0},
    {"fontFamily", S, "Font family", nullptr, 0},
    {"textColour", C, "Text colour", "white", 0},
    {"backgroundImage", M, "Background image", nullptr, 0},
    {"opacity", D, "Opacity", nullptr, 1.0},
    {"opacityStart", D, "Opacity start value", nullptr, 1.0},
    {"opacityStop", D, "Opacity stop value", nullptr, 0.5},
    {"opacityAnimated", B, "Opacity animated", nullptr, 0},
    {"opacityAnimationPeriod", I, "Opacity animation period", nullptr, 1000},
    {"gradientTopColour_pressed", C, "Gradient top colour (pressed)", "steelblue", 0},
    {"gradientBottomColour_pressed", C, "Gradient bottom colour (pressed)", "lightsteelblue", 0},
    {"borderColour_pressed", C, "Border colour (pressed)", "white", 0},
    {"textColour_pressed", C, "Text colour (pressed)", "black", 0},
    {"backgroundImage_pressed", M, "Background image (pressed)", nullptr, 0},
};

// The plain key "radius" belongs to the track, while the handle has handleRadius. Only the handle
// has pressed variants.
const DefaultRow SLIDER_DEFAULTS[] = {
    {"trackGradientTopColour", C, "Track gradient top colour", "#343434", 0},
    {"trackGradientBottomColour", C, "Track gradient bottom colour", "black", 0},
    {"trackOpacity", D, "Track opacity", nullptr, 0.5},
    {"trackBorderColour", C, "Track border colour", "transparent", 0},
    {"trackBorderWidth", I, "Track border width", nullptr, 2},
    {"handleGradientTopColour", C, "Handle gradient top colour", "lightgray", 0},
    {"handleGradientTopPosition", D, "Handle gradient top position", nullptr, 0.0},
    {"handleGradientBottomColour", C, "Handle gradient bottom colour", "gray", 0},
    {"handleGradientBottomPosition", D, "Handle gradient bottom position", nullptr, 1.0},
    {"handleOpacity", D, "Handle opacity", nullptr, 0.75},
    {"handleBorderColour", C, "Handle border colour", "black", 0},
    {"handleBorderWidth", I, "Handle border width", nullptr, 0},
    {"radius", I, "Track radius", nullptr, 12},
    {"handleRadius", I, "Handle radius", nullptr, 12},
    {"captionFontBold", B, "Caption bold text", nullptr, 0},
    {"captionFontItalic", B, "Caption italic text", nullptr, 0},
    {"captionFontFamily", S, "Caption font family", nullptr, 0},
    {"captionTextColour", C, "Caption text colour", "white", 0},
    {"valueFontBold", B, "Value bold text", nullptr, 0},
    {"valueFontItalic", B, "Value italic text", nullptr, 0},
    {"valueFontFamily", S, "Value font family", nullptr, 0},
    {"valueTextColour", C, "Value text colour", "white", 0},
    {"textBackgroundColour", C, "Text background colour", "black", 0},
    {"textBackgroundOpacity", D, "Text background opacity", nullptr, 0.0},
    {"textBackgroundRadius", I, "Text background radius", nullptr, 3},
    {"textShadow", B, "Text shadow", nullptr, 0},
    {"textShadowColour", C, "Text shadow colour", "black", 0},
    {"handleGradientTopColour_pressed", C, "Handle gradient top colour (pressed)", "gray", 0},
    {"handleGradientBottomColour_pressed", C, "Handle gradient bottom colour (pressed)", "lightgray", 0},
    {"handleBorderColour_pressed", C, "Handle border colour (pressed)", "white", 0},
};

// This kind offers caption and shadow settings only, so looking up a key such as "radius" in its
// set gives null.
const DefaultRow COLOUR_PICKER_DEFAULTS[] = {
    {"captionFontBold", B, "Caption bold text", nullptr, 0},
    {"captionFontItalic", B, "Caption italic text", nullptr, 0},
    {"captionFontFamily", S, "Caption font family", nullptr, 0},
    {"captionTextColour", C, "Caption text colour", "white", 0},
    {"textShadow", B, "Text shadow", nullptr, 0},
    {"textShadowColour", C, "Text shadow colour", "black", 0},
};

// Display and button repeat the same groups of rows under two prefixes with opposite gradients:
// #808080 to #FFFFFF for the display, #FFFFFF to #808080 for the button. A pressed button takes
// the display's direction.
const DefaultRow KEYPAD_DEFAULTS[] = {
    {"backgroundRadius", I, "Background radius", nullptr, 12},
    {"backgroundColour", C, "Background colour", "#000000", 0},
    {"backgroundOpacity", D, "Background opacity", nullptr, 0.0},
    {"displayRadius", I, "Display radius", nullptr, 8},
    {"displayBorderWidth", I, "Display border width", nullptr, 1},
    {"displayBorderColour", C, "Display border colour", "#000000", 0},
    {"displayGradientTopColour", C, "Display gradient top colour", "#808080", 0},
    {"displayGradientTopPosition", D, "Display gradient top position", nullptr, 0.0},
    {"displayGradientBottomColour", C, "Display gradient bottom colour", "#FFFFFF", 0},
    {"displayGradientBottomPosition", D, "Display gradient bottom position", nullptr, 1.0},
    {"displayOpacity", D, "Display opacity", nullptr, 0.75},
    {"displayTextColour", C, "Display text colour", "#000000", 0},
    {"displayTextStyleColour", C, "Display text style colour", "#404040", 0},
    {"displayFontBold", B, "Display bold text", nullptr, 0},
    {"displayFontItalic", B, "Display italic text", nullptr, 0},
    {"displayFontFamily", S, "Display font family", nullptr, 0},
    {"buttonRadius", I, "Button radius", nullptr, 8},
    {"buttonBorderWidth", I, "Button border width", nullptr, 1},
    {"buttonBorderColour", C, "Button border colour", "#000000", 0},
    {"buttonGradientTopColour", C, "Button gradient top colour", "#FFFFFF", 0},
    {"buttonGradientTopPosition", D, "Button gradient top position", nullptr, 0.0},
    {"buttonGradientBottomColour", C, "Button gradient bottom colour", "#808080", 0},
    {"buttonGradientBottomPosition", D, "Button gradient bottom position", nullptr, 1.0},
    {"buttonOpacity", D, "Button opacity", nullptr, 0.75},
    {"buttonTextColour", C, "Button text colour", "#000000", 0},
    {"buttonTextStyleColour", C, "Button text style colour", "#404040", 0},
    {"buttonFontBold", B, "Button bold text", nullptr, 0},
    {"buttonFontItalic", B, "Button italic text", nullptr, 0},
    {"buttonFontFamily", S, "Button font family", nullptr, 0},
    {"buttonGradientTopColour_pressed", C, "Button gradient top colour (pressed)", "#808080", 0},
    {"buttonGradientBottomColour_pressed", C, "Button gradient bottom colour (pressed)", "#FFFFFF", 0},
};

// The opacity key here is backgroundOpacity, whereas buttons use opacity, so code shared between
// the two kinds cannot use one key for both.
const DefaultRow LABEL_DEFAULTS[] = {
    {"gradientTopColour", C, "Gradient top colour", "#000000", 0},
    {"gradientTopPosition", D, "Gradient top position", nullptr, 0.0},
    {"gradientBottomColour", C, "Gradient bottom colour", "#000000", 0},
    {"gradientBottomPosition", D, "Gradient bottom position", nullptr, 1.0},
    {"borderColour", C, "Border colour", "#000000", 0},
    {"borderWidth", I, "Border width", nullptr, 0},
    {"radius", I, "Corner radius", nullptr, 5},
    {"fontBold", B, "Bold text", nullptr, 0},
    {"fontItalic", B, "Italic text", nullptr, 0},
    {"fontFamily", S, "Font family", nullptr, 0},
    {"textColour", C, "Text colour", "white", 0},
    {"textShadow", B, "Text shadow", nullptr, 0},
    {"textShadowColour", C, "Text shadow colour", "black", 0},
    {"backgroundOpacity", D, "Background Opacity", nullptr, 0.0},
};

// The image rows here carry a text default, unlike the button's, so makeDefault gives them a value
// at once.
const DefaultRow CLOCK_DEFAULTS[] = {
    {"gradientTopColour", C, "Gradient top colour", "white", 0},
    {"gradientTopPosition", D, "Gradient top position", nullptr, 0.0},
    {"gradientBottomColour", C, "Gradient bottom colour", "white", 0},
    {"gradientBottomPosition", D, "Gradient bottom position", nullptr, 1.0},
    {"borderColour", C, "Border colour", "black", 0},
    {"borderWidth", I, "Border width", nullptr, 1},
    {"captionFontBold", B, "Caption bold text", nullptr, 0},
    {"captionFontItalic", B, "Caption italic text", nullptr, 0},
    {"captionFontFamily", S, "Caption font family", nullptr, 0},
    {"captionTextColour", C, "Caption text colour", "white", 0},
    {"textShadow", B, "Text shadow", nullptr, 0},
    {"textShadowColour", C, "Text shadow colour", "black", 0},
    {"faceImage", M, "Face image", "qrc:/default_clock_face.svg", 0},
    {"hourHandImage", M, "Hour hand image", "qrc:/default_clock_hour_hand.svg", 0},
    {"minuteHandImage", M, "Minute hand image", "qrc:/default_clock_minute_hand.svg", 0},
};

struct DefaultSetTable
{
    // Becomes the registry key, so no two tables may use the same number.
    qint32 themeKind;
    const DefaultRow *rows;
    // Carried separately because a plain pointer to the rows no longer knows the array length.
    size_t count;
};

// Taking the array by reference lets the compiler deduce N, so a row added to a table is counted
// without another edit.
template <size_t N> DefaultSetTable table(qint32 kind, const DefaultRow (&rows)[N])
{
    return {kind, rows, N};
}

// Looks the text up in the "QObject" context; Qt returns the source text itself when no
// translation is found.
QString skinTranslated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// row.kind must be one that create handles, because the result is dereferenced at once. The six
// codes used in the tables all are.
std::unique_ptr<SkinProperty> makeDefault(const DefaultRow &row)
{
    std::unique_ptr<SkinProperty> property = SkinProperty::create(qint32(row.kind));
    property->key = QString::fromLatin1(row.key);
    property->displayName = skinTranslated(row.displayName);
    switch (row.kind) {
    case Kind::Int: {
        // This downcast relies on create returning an IntSkinProperty for Kind::Int; the two
        // places must change together.
        auto *p = static_cast<IntSkinProperty *>(property.get());
        p->value = int(row.number);
        // One integer property is a time: it gets msecs and the whole positive int range, so its
        // default of 1000 fits. The others are pixel sizes limited to 99, such as a radius of 12.
        const bool period = property->key == QLatin1String("opacityAnimationPeriod");
        p->units = skinTranslated(period ? "msecs" : "px");
        p->maximum = period ? 2147483647 : 99;
        break;
    }
    case Kind::Double: {
        auto *p = static_cast<DoubleSkinProperty *>(property.get());
        p->value = row.number;
        // The Double rows are all positions or opacities with defaults between 0.0 and 1.0, so one
        // upper limit fits them.
        p->maximum = 1.0;
        p->step = 0.1;
        break;
    }
    case Kind::Bool:
        property->value = row.number != 0;
        break;
    case Kind::String:
        // Font families are the only string properties of the built-in sets.
        property->value = SkinPropertySet::defaultFontFamily();
        property->flag = false;
        break;
    case Kind::Colour:
    case Kind::Image:
        // Rows without text, such as the button's backgroundImage, keep the value a newly created
        // property starts with.
        if (row.text)
            property->value = QString::fromLatin1(row.text);
        break;
    }
    return property;
}

using Registry = std::map<qint32, SkinPropertySet *>;

// Creating the map on first use makes it available to set constructors that run during static
// initialisation, whatever the order between source files.
Registry &registry()
{
    static Registry sets;
    return sets;
}

// Guards the registry in the set constructor, the set destructor and forKind. It is not recursive,
// so code holding it must not create or destroy a set.
std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The built-in sets, built once and kept until exit.
const std::vector<std::unique_ptr<SkinPropertySet>> &builtInSets()
{
    // The initialiser runs once, and concurrent first callers wait for it. Nothing called while it
    // runs may come back here, which rules out forKind inside makeDefault or the set constructor,
    // since re-entering a static's initialisation is undefined.
    static const std::vector<std::unique_ptr<SkinPropertySet>> sets = [] {
        std::vector<std::unique_ptr<SkinPropertySet>> built;
        // Kind 5, the page switcher's THEME_KIND, has no table here, so forKind(5) gives null
        // unless a set for it is constructed elsewhere.
        for (const DefaultSetTable &t :
             {table(1, BUTTON_DEFAULTS), table(2, SLIDER_DEFAULTS), table(3, COLOUR_PICKER_DEFAULTS),
              table(4, KEYPAD_DEFAULTS), table(6, LABEL_DEFAULTS), table(7, CLOCK_DEFAULTS)}) {
            // Each set lives on the heap because the registry stores its raw address, which must
            // not change when the vector grows. Building the first set also creates the registry,
            // before sets itself is complete; at exit the registry is therefore destroyed later,
            // and the set destructors can still use it.
            auto set = std::make_unique<SkinPropertySet>(t.themeKind);
            for (size_t i = 0; i < t.count; ++i)
                set->add(makeDefault(t.rows[i]));
            built.push_back(std::move(set));
        }
        return built;
    }();
    return sets;
}

// The defaults exist from start-up, as the editors expect.
const bool builtAtStartUp = (builtInSets(), true);

} // namespace

void SkinProperty::read(InStream &in)
{
    readCommon(in);
}

// The kind is not among the written fields, so a reader must learn it some other way to create the
// right object first.
void SkinProperty::write(OutStream &out) const
{
    writeCommon(out);
}

// Shared first part of the typed readers, which continue directly after these three fields;
// writeCommon must keep the same order.
void SkinProperty::readCommon(InStream &in)
{
    in >> key >> displayName >> value;
}

void SkinProperty::writeCommon(OutStream &out) const
{
    out << key << displayName << value;
}

void SkinProperty::assign(const SkinProperty &other)
{
    key = other.key;
    displayName = other.displayName;
    value = other.value;
}

// Gives the caller a new object it owns. A number that matches no kind falls past the switch and
// yields null, so a caller with an unchecked number has to test the result.
std::unique_ptr<SkinProperty> SkinProperty::create(qint32 kind)
{
    switch (Kind(kind)) {
    case Kind::Int:
        return std::make_unique<IntSkinProperty>();
    case Kind::Double:
        return std::make_unique<DoubleSkinProperty>();
    case Kind::Bool:
        return std::make_unique<BoolSkinProperty>();
    case Kind::String:
        return std::make_unique<StringSkinProperty>();
    case Kind::Colour:
        return std::make_unique<ColourSkinProperty>();
    case Kind::Image:
        return std::make_unique<ImageSkinProperty>();
    }
    return nullptr;
}

// The source's kind must be one that create handles, because the copy is used without a null
// check. The source stays unchanged and the caller owns the copy.
std::unique_ptr<SkinProperty> SkinProperty::copyOf(const SkinProperty &source)
{
    std::unique_ptr<SkinProperty> copy = create(qint32(source.getKind()));
    copy->assign(source);
    return copy;
}

void IntSkinProperty::read(InStream &in)
{
    // The common fields come first, and the four integer-specific ones follow in the order write
    // emits them.
    readCommon(in);
    in >> units >> minimum >> maximum >> extraText;
}

void IntSkinProperty::write(OutStream &out) const
{
    writeCommon(out);
    out << units << minimum << maximum << extraText;
}

void IntSkinProperty::assign(const SkinProperty &other)
{
    SkinProperty::assign(other);
    // The source may be of another type. From an integer property the units, limits and extra text
    // are copied too; from anything else only the common fields are taken and the present limits
    // stay.
    if (const auto *o = dynamic_cast<const IntSkinProperty *>(&other)) {
        units = o->units;
        minimum = o->minimum;
        maximum = o->maximum;
        extraText = o->extraText;
    }
}

void DoubleSkinProperty::read(InStream &in)
{
    // Resembles the integer layout but ends in step instead of extraText, so data written by one
    // type cannot be read by the other.
    readCommon(in);
    in >> units >> minimum >> maximum >> step;
}

void DoubleSkinProperty::write(OutStream &out) const
{
    writeCommon(out);
    out << units << minimum << maximum << step;
}

void DoubleSkinProperty::assign(const SkinProperty &other)
{
    SkinProperty::assign(other);
    // A source of another type leaves units, limits and step as they are, as in the integer
    // version.
    if (const auto *o = dynamic_cast<const DoubleSkinProperty *>(&other)) {
        units = o->units;
        minimum = o->minimum;
        maximum = o->maximum;
        step = o->step;
    }
}

// The set can be found by its kind from here on, before any property has been added.
SkinPropertySet::SkinPropertySet(qint32 themeKind) : m_themeKind(themeKind)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    Registry &lookup = registry();
    const auto iElements = lookup.find(themeKind);
    // Only one live set per kind is allowed: a duplicate goes to abortWithError instead of
    // replacing the first.
    if (iElements != lookup.end())
        Tarnix::abortWithError("Assert: 'iElements == lookup.end()' is FALSE", 289, __FILE__);
    lookup.emplace(themeKind, this);
}

SkinPropertySet::~SkinPropertySet()
{
    std::lock_guard<std::mutex> lock(registryMutex());
    Registry &lookup = registry();
    const auto it = lookup.find(m_themeKind);
    // Checking the pointer as well as the kind means a set removes only its own entry.
    if (it != lookup.end() && it->second == this)
        lookup.erase(it);
}

void SkinPropertySet::add(std::unique_ptr<SkinProperty> property)
{
    // Accepts the null that create gives for an unknown kind and adds nothing.
    if (!property)
        return;
    // Copied out first, so the map key does not depend on the property once its pointer is moved.
    const QString key = property->key;
    m_properties.emplace(key, std::move(property));
}

// The set keeps ownership of the result, so the pointer must not outlive the set; an unknown key
// gives null.
const SkinProperty *SkinPropertySet::find(const QString &key) const
{
    const auto it = m_properties.find(key);
    return it == m_properties.end() ? nullptr : it->second.get();
}

const SkinPropertySet *SkinPropertySet::forKind(qint32 themeKind)
{
    // Must come before the lock: building the sets takes the same mutex in each constructor, and
    // one thread cannot lock a std::mutex twice. The call also makes lookups work during the
    // static initialisation of other source files.
    builtInSets();
    std::lock_guard<std::mutex> lock(registryMutex());
    const Registry &lookup = registry();
    const auto it = lookup.find(themeKind);
    // The lock ends on return, so the caller relies on the set staying alive; the built-in ones do
    // until exit.
    return it == lookup.end() ? nullptr : it->second;
}

// makeDefault gives this to each string row, such as fontFamily and captionFontFamily, so a change
// here reaches all the built-in sets that have one.
QString SkinPropertySet::defaultFontFamily()
{
    return QStringLiteral("DejaVu Sans");
}
