/*
 * Exercises the skin properties, default property sets, themes and controls of the interface
 * editor through their in-memory behaviour and their stream bodies. Property objects are made by
 * kind number, gathered into skins or into default sets that can be looked up by theme kind, and a
 * theme holds both skins and plain default values. A control draws on those defaults through
 * applyTheme, which also takes the theme used before so that values changed by the user survive.
 * Objects are built in each test, while the default sets and the archive registry are
 * process-wide, so a test that adds a set has to take it away again. Whole objects are compared
 * through describe, which turns them into text.
 */
#include "controls_describe.h"
#include "memory_stream.h"

#include "lx_objects/interface/interface_page_switcher.h"

#include "tarnix_core/archive/registry.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <memory>

using namespace ControlsDescribe;
using TestStreams::MemoryInStream;
using TestStreams::MemoryOutStream;

namespace {

// The result of create is used unchecked, so kind has to be one of 1 to 6; any other number gives
// null. The variant is stored as passed, so 20 and 20u stay different types.
std::unique_ptr<SkinProperty> property(qint32 kind, const char *key, const QVariant &value)
{
    auto p = SkinProperty::create(kind);
    p->key = QString::fromLatin1(key);
    p->displayName = QStringLiteral("Shown ") + p->key;
    p->value = value;
    return p;
}

// A theme whose kind-1 and kind-2 defaults are given as (name, value) pairs.
std::unique_ptr<InterfaceTheme> themeWith(std::initializer_list<std::pair<const char *, QVariant>> values,
                                          qint32 kind = InterfaceButton::THEME_KIND)
{
    // All pairs of one call land under the single given kind. An empty list leaves the theme
    // without any entry for that kind, and a name given twice would keep its later value.
    auto theme = std::make_unique<InterfaceTheme>();
    for (const auto &entry : values)
        theme->objectProperties[kind][QString::fromLatin1(entry.first)] = entry.second;
    return theme;
}

} // namespace

// Ties three things together for each kind: the class made by create, its archive type code and
// the untouched defaults.
TEST(SkinProperties, CreateMakesTheClassOfEachKindWithItsDefaults)
{
    struct Case
    {
        qint32 kind;
        quint32 typeCode;
    };
    // The codes run in step with the kinds, type code = 151 + kind, so kind 4 has code 155. Stored
    // data carries these numbers, so neither column can be renumbered freely.
    const Case cases[] = {{1, 152}, {2, 153}, {3, 154}, {4, 155}, {5, 156}, {6, 157}};
    for (const Case &c : cases) {
        const auto p = SkinProperty::create(c.kind);
        // An ASSERT rather than an EXPECT, because the next checks dereference the pointer.
        ASSERT_NE(p, nullptr) << c.kind;
        EXPECT_EQ(p->typeCode(), c.typeCode);
        EXPECT_EQ(qint32(p->getKind()), c.kind);
        EXPECT_TRUE(p->key.isEmpty() && p->displayName.isEmpty());
        EXPECT_FALSE(p->value.isValid());
        EXPECT_TRUE(p->flag);
        // The registry makes the same record, handed out as its base.
        std::unique_ptr<SkinProperty> made(
            static_cast<SkinProperty *>(Archive::Registry::create(c.typeCode)));
        EXPECT_EQ(qint32(made->getKind()), c.kind);
    }
    // The casts below rest on kind 1 being the int class and kind 2 the double class; static_cast
    // would not notice a mismatch.
    const auto integer = SkinProperty::create(1);
    const auto &i = static_cast<const IntSkinProperty &>(*integer);
    EXPECT_EQ(std::make_tuple(i.units, i.minimum, i.maximum, i.extraText),
              std::make_tuple(QString(), 0, 99, QString()));
    const auto real = SkinProperty::create(2);
    const auto &d = static_cast<const DoubleSkinProperty &>(*real);
    EXPECT_EQ(std::make_tuple(d.units, d.minimum, d.maximum, d.step),
              std::make_tuple(QString(), 0.0, 99.0, 1.0));
    // 0 and 7 lie just outside the valid range 1 to 6. An unknown kind gives null instead of some
    // fallback class, so code that reads a kind from elsewhere has to test the result.
    for (qint32 kind : {0, 7, -1, 255})
        EXPECT_EQ(SkinProperty::create(kind), nullptr) << kind;
}

// Assigning copies key, display name and value between any two of the classes used here, but
// units, limits and extra text only when both sides have the same class.
TEST(SkinProperties, AssignCopiesRangesOnlyBetweenPropertiesOfOneClassAndNeverTheFlag)
{
    IntSkinProperty source;
    source.key = QStringLiteral("radius");
    source.displayName = QStringLiteral("Corner radius");
    source.value = 7;
    source.units = QStringLiteral("px");
    source.maximum = 10;
    source.extraText = QStringLiteral("extra");
    // Set away from the default true, so that a true flag on the targets proves it was left alone
    // and not copied.
    source.flag = false;

    IntSkinProperty sameClass;
    sameClass.assign(source);
    EXPECT_EQ(std::make_tuple(sameClass.key, sameClass.value.toInt(), sameClass.units, sameClass.maximum,
                              sameClass.extraText, sameClass.flag),
              std::make_tuple(source.key, 7, QStringLiteral("px"), 10, QStringLiteral("extra"), true));

    DoubleSkinProperty otherClass;
    // 5.0 differs both from the class default 99 and from the source's 10, so finding 5.0
    // afterwards shows that the limit was neither reset nor copied.
    otherClass.maximum = 5.0;
    otherClass.assign(source);
    // The value crosses over even between classes: the double property now holds the 7 of an int
    // property.
    EXPECT_EQ(std::make_tuple(otherClass.key, otherClass.displayName, otherClass.value.toInt()),
              std::make_tuple(source.key, source.displayName, 7));
    EXPECT_EQ(std::make_tuple(otherClass.units, otherClass.maximum, otherClass.step),
              std::make_tuple(QString(), 5.0, 1.0));

    // The copy has the source's class, so its range comes along (maximum 10), but its flag is the
    // fresh true and not the source's false. Code that needs the flag has to carry it over itself.
    const auto copy = SkinProperty::copyOf(source);
    EXPECT_EQ(copy->typeCode(), IntSkinProperty::TYPE_CODE);
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(static_cast<IntSkinProperty &>(*copy).maximum, 10);
}

// Two stream forms are compared: a property written by itself keeps all its fields, while one
// written as part of a skin loses units, limits and extra text.
TEST(SkinProperties, FullBodiesKeepTheirRangesAndSkinsKeepOnlyTheCommonBody)
{
    IntSkinProperty integer;
    integer.key = QStringLiteral("borderWidth");
    integer.value = 3;
    integer.units = QStringLiteral("px");
    integer.minimum = 1;
    integer.maximum = 10;
    integer.extraText = QStringLiteral("x");
    DoubleSkinProperty real;
    real.key = QStringLiteral("opacity");
    real.value = 0.5;
    real.units = QStringLiteral("%");
    real.minimum = 0.1;
    real.maximum = 1.0;
    real.step = 0.05;
    const auto readInt =
        TestStreams::roundTrip<IntSkinProperty>([&](OutStream &out) { integer.write(out); },
                                                [](IntSkinProperty &p, InStream &in) { p.read(in); }, 505);
    EXPECT_EQ(std::make_tuple(readInt.key, readInt.value.toInt(), readInt.units, readInt.minimum,
                              readInt.maximum, readInt.extraText),
              std::make_tuple(integer.key, 3, integer.units, 1, 10, integer.extraText));
    const auto readReal = TestStreams::roundTrip<DoubleSkinProperty>(
        [&](OutStream &out) { real.write(out); }, [](DoubleSkinProperty &p, InStream &in) { p.read(in); },
        505);
    // The doubles are compared exactly, so 0.1 and 0.05 have to come back without any rounding.
    EXPECT_EQ(std::make_tuple(readReal.units, readReal.minimum, readReal.maximum, readReal.step),
              std::make_tuple(real.units, 0.1, 1.0, 0.05));

    InterfaceSkin skin;
    skin.name = QStringLiteral("Button");
    skin.properties[integer.key] = SkinProperty::copyOf(integer);
    // Assigning through the concrete class makes sure that the range 1 to 10 and the units are in
    // the skin before it is written. Their absence after reading is then due to the skin's stream
    // form and not to the copy.
    static_cast<IntSkinProperty &>(*skin.properties[integer.key]) = integer;
    const auto readSkin = TestStreams::roundTrip<InterfaceSkin>(
        [&](OutStream &out) { skin.write(out); }, [](InterfaceSkin &s, InStream &in) { s.read(in); }, 505);
    // The skin's form still has to record the kind, since the property comes back as the int
    // class. Its value 3 survives, and the range falls back to the 0 to 99 that a new int property
    // starts with.
    const auto &back = static_cast<const IntSkinProperty &>(*readSkin.properties.at(integer.key));
    EXPECT_EQ(back.value.toInt(), 3);
    EXPECT_EQ(std::make_tuple(back.units, back.minimum, back.maximum, back.extraText),
              std::make_tuple(QString(), 0, 99, QString()));
}

// Pins the contents of the built-in sets: their size, the first and last key, the rules shared by
// their properties, and a sample of single values.
TEST(DefaultSkinSets, SixSetsWithTheirPropertiesInKeyOrder)
{
    struct Case
    {
        qint32 kind;
        size_t count;
        const char *first;
        const char *last;
    };
    // Kind 5 has no row because it has no set, which is checked after the loop. The first and last
    // keys depend on the map being sorted by key, so a new property that sorts before or after the
    // present ones changes a row as well as the count.
    const Case cases[] = {{1, 22, "backgroundImage", "textColour_pressed"},
                          {2, 30, "captionFontBold", "valueTextColour"},
                          {3, 6, "captionFontBold", "textShadowColour"},
                          {4, 31, "backgroundColour", "displayTextStyleColour"},
                          {6, 14, "backgroundOpacity", "textShadowColour"},
                          {7, 15, "borderColour", "textShadowColour"}};
    for (const Case &c : cases) {
        const SkinPropertySet *set = SkinPropertySet::forKind(c.kind);
        ASSERT_NE(set, nullptr) << c.kind;
        EXPECT_EQ(set->themeKind(), c.kind);
        ASSERT_EQ(set->properties().size(), c.count) << c.kind;
        EXPECT_EQ(set->properties().begin()->first, QLatin1String(c.first)) << c.kind;
        EXPECT_EQ(set->properties().rbegin()->first, QLatin1String(c.last)) << c.kind;
        for (const auto &entry : set->properties()) {
            const SkinProperty &p = *entry.second;
            // Each property repeats its map key in its own key field, and the two have to agree,
            // since a property can be copied out of the set without the map.
            EXPECT_EQ(p.key, entry.first);
            // Font families are the string properties, and the only ones flagged off.
            EXPECT_EQ(p.flag, p.getKind() != SkinPropertyKind::String) << p.key.toStdString();
            if (p.getKind() == SkinPropertyKind::String) {
                EXPECT_EQ(p.value.toString(), QStringLiteral("DejaVu Sans"));
            }
            // Double properties in the built-in sets all run from 0 to 1 in steps of 0.1, unlike
            // the 0 to 99 in steps of 1 that create gives, so the sets have to fill in these
            // fields themselves.
            if (p.getKind() == SkinPropertyKind::Double) {
                const auto &d = static_cast<const DoubleSkinProperty &>(p);
                EXPECT_EQ(std::make_tuple(d.units, d.minimum, d.maximum, d.step),
                          std::make_tuple(QString(), 0.0, 1.0, 0.1));
            }
        }
    }
    EXPECT_EQ(SkinPropertySet::forKind(5), nullptr);

    struct Value
    {
        qint32 kind;
        const char *key;
        const char *displayName;
        QVariant value;
    };
    // The same key may differ from kind to kind: radius is 5 for kind 1 and 12 for kind 2, with
    // its own display name, and backgroundOpacity differs even in the capital letter. An invalid
    // variant as the background image means that the key exists but holds no value.
    const Value values[] = {
        {1, "radius", "Corner radius", 5},
        {2, "radius", "Track radius", 12},
        {1, "backgroundImage", "Background image", QVariant()},
        {7, "faceImage", "Face image", QStringLiteral("qrc:/default_clock_face.svg")},
        {4, "backgroundOpacity", "Background opacity", 0.0},
        {6, "backgroundOpacity", "Background Opacity", 0.0},
        {2, "trackGradientTopColour", "Track gradient top colour", QStringLiteral("#343434")},
        {1, "fontBold", "Bold text", false},
        {1, "opacityStop", "Opacity stop value", 0.5},
    };
    for (const Value &v : values) {
        // forKind can be dereferenced here because the loop above has already ended the test if
        // one of these kinds had no set.
        const SkinProperty *p = SkinPropertySet::forKind(v.kind)->find(QLatin1String(v.key));
        ASSERT_NE(p, nullptr) << v.key;
        EXPECT_EQ(p->displayName, QLatin1String(v.displayName));
        EXPECT_EQ(p->value, v.value) << v.key;
        // Checked besides the value, because QVariant's comparison may convert between types: an
        // int 0 would pass as equal to the expected 0.0.
        EXPECT_EQ(p->value.type(), v.value.type()) << v.key;
    }
    const auto &period = static_cast<const IntSkinProperty &>(
        *SkinPropertySet::forKind(1)->find(QStringLiteral("opacityAnimationPeriod")));
    // 2147483647 is the largest signed 32-bit number, so the period is bounded only by its type,
    // whereas borderWidth below keeps the ordinary limits 0 and 99.
    EXPECT_EQ(std::make_tuple(period.units, period.maximum, period.value.toInt()),
              std::make_tuple(QStringLiteral("msecs"), 2147483647, 1000));
    const auto &border = static_cast<const IntSkinProperty &>(
        *SkinPropertySet::forKind(1)->find(QStringLiteral("borderWidth")));
    EXPECT_EQ(std::make_tuple(border.units, border.minimum, border.maximum),
              std::make_tuple(QStringLiteral("px"), 0, 99));
}

// A set enters itself in the lookup when constructed and leaves it when destroyed, so the inner
// block is what ends the registration before the last check.
TEST(DefaultSkinSets, ASetOfItsOwnKindRegistersAndKeepsTheFirstOfARepeatedKey)
{
    {
        SkinPropertySet set(40);
        set.add(property(1, "radius", 1));
        // The second add is dropped without an error: the lookup below finds 1, not 2. To change a
        // value already in a set, the property itself has to be changed.
        set.add(property(1, "radius", 2));
        // The lookup hands out the very object and not a copy, so a pointer from forKind is good
        // only as long as the set lives.
        EXPECT_EQ(SkinPropertySet::forKind(40), &set);
        EXPECT_EQ(set.find(QStringLiteral("radius"))->value.toInt(), 1);
    }
    EXPECT_EQ(SkinPropertySet::forKind(40), nullptr);
}

TEST(DefaultSkinSetsDeathTest, ASecondSetOfOneKindStopsTheProcess)
{
    // Kind 2 already belongs to a built-in set, so the constructor's assertion fires. EXPECT_DEATH
    // runs the statement in a child process, which leaves the lookup of this process as it was.
    // The parentheses are escaped because the expected message is a regular expression.
    EXPECT_DEATH(SkinPropertySet(2), "Assert: 'iElements == lookup.end\\(\\)' is FALSE");
}

// Walks through the ways in which a lookup can miss: wrong kind, unknown property, no skin set for
// the kind, and a set without the named skin. Values answer with an invalid variant and skins with
// null.
TEST(InterfaceThemes, LookupsAnswerNothingForAbsentEntries)
{
    auto theme = themeWith({{"fontSize", 20u}});
    EXPECT_EQ(theme->propertyValue(1, QStringLiteral("fontSize")), QVariant(20u));
    EXPECT_FALSE(theme->propertyValue(2, QStringLiteral("fontSize")).isValid());
    EXPECT_FALSE(theme->propertyValue(1, QStringLiteral("spacing")).isValid());
    EXPECT_EQ(theme->findSkin(3, QStringLiteral("Button")), nullptr);
    auto set = std::make_shared<InterfaceSkinSet>();
    set->skins[QStringLiteral("Button")].name = QStringLiteral("Button");
    theme->skinSets[3] = set;
    EXPECT_EQ(theme->findSkin(3, QStringLiteral("Slider")), nullptr);
    InterfaceSkin *skin = theme->findSkin(3, QStringLiteral("Button"));
    ASSERT_NE(skin, nullptr);
    // Setting a value changes an existing property and does not create one, so this call has no
    // effect on the empty skin.
    skin->setPropertyValue(QStringLiteral("radius"), 4);
    EXPECT_TRUE(skin->properties.empty());
    skin->properties[QStringLiteral("radius")] = property(1, "radius", 1);
    // The new value replaces the old one whatever its type: an int property ends up holding a
    // string, with no conversion or range check.
    skin->setPropertyValue(QStringLiteral("radius"), QStringLiteral("#102030"));
    EXPECT_EQ(skin->properties.at(QStringLiteral("radius"))->value, QVariant(QStringLiteral("#102030")));
}

// A clone has its own skin sets, skins and properties, but points to the same image objects as the
// original.
TEST(InterfaceThemes, CloneCopiesSkinsDeeplyAndSharesImages)
{
    InterfaceTheme theme;
    theme.image1.image->setData(QByteArray("png"));
    theme.imageTables[0][4].image->setData(QByteArray("icon"));
    auto set = std::make_shared<InterfaceSkinSet>();
    InterfaceSkin &skin = set->skins[QStringLiteral("Button")];
    skin.name = QStringLiteral("Button");
    auto radius = std::make_unique<IntSkinProperty>();
    radius->key = QStringLiteral("radius");
    radius->value = 5;
    // Differs from the default 99, so that the clone's 40 shows the range was copied with the
    // property.
    radius->maximum = 40;
    skin.properties[radius->key] = std::move(radius);
    theme.skinSets[1] = set;
    // Gives the original a valid id, so that the clone's invalid id is seen to be a reset. The
    // clone has to be registered on its own account.
    theme.setObjectId(2);

    // clone hands over a raw pointer that the caller owns, hence the immediate wrapping.
    const std::unique_ptr<InterfaceTheme> copy(theme.clone());
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(describe(*copy), describe(theme));
    // These compare pointers, not contents: image data is shared in both the single image and the
    // tables, while the skin sets below must be different objects.
    EXPECT_EQ(copy->image1.image, theme.image1.image);
    EXPECT_EQ(copy->imageTables[0].at(4).image, theme.imageTables[0].at(4).image);
    EXPECT_NE(copy->skinSets.at(1), theme.skinSets.at(1));
    InterfaceSkin *copied = copy->findSkin(1, QStringLiteral("Button"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(static_cast<IntSkinProperty &>(*copied->properties.at(QStringLiteral("radius"))).maximum, 40);
    // Changes the clone to 9 and then expects 5 in the original, which would fail if the two
    // shared a property.
    copied->setPropertyValue(QStringLiteral("radius"), 9);
    EXPECT_EQ(
        theme.findSkin(1, QStringLiteral("Button"))->properties.at(QStringLiteral("radius"))->value.toInt(),
        5);

    // Reading into a copy replaces its image without touching the shared one.
    const QByteArray before = theme.image1.image->data;
    MemoryOutStream out(505);
    SharedImageData other;
    // The bytes are put in directly and not through setData, so the digest checked at the end has
    // to be worked out while writing or reading.
    other.image->data = QByteArray("other");
    other.write(out);
    MemoryInStream in(505, out.tokens());
    // Reading has to give the clone a new image object. Filling the present one in place would
    // change the original theme too, as both point to it.
    copy->image1.read(in);
    EXPECT_EQ(theme.image1.image->data, before);
    EXPECT_EQ(copy->image1.image->hash, QCryptographicHash::hash("other", QCryptographicHash::Md5));
}

// With a previous theme, a field takes the new value only if it still equals the previous theme's
// value; otherwise it counts as the user's choice. Without a previous theme, every value the new
// theme holds is taken.
TEST(InterfaceThemes, AFieldFollowsAThemeOnlyWhileItHoldsThePreviousThemesValue)
{
    struct Case
    {
        const char *what;
        quint32 fontSize;          // the button's value before
        QVariant previousFontSize; // invalid: no previous theme value (or no previous theme)
        bool previousTheme;
        quint32 expected;
    };
    // For example, a size of 16 with a previous default of 16 becomes 24, but 20 with the same
    // default stays 20. The third row shows that signed 16 and unsigned 16 count as equal. In the
    // last row there is nothing to compare with, so 16 stays.
    const Case cases[] = {
        {"no previous theme", 20, QVariant(), false, 24},
        {"holds the previous default", 16, 16u, true, 24},
        {"holds the previous default as an int", 16, 16, true, 24},
        {"changed by the user", 20, 16u, true, 20},
        {"previous theme lacks it", 16, QVariant(), true, 16},
    };
    for (const Case &c : cases) {
        const auto next = themeWith({{"fontSize", 24u}, {"wordWrap", true}});
        auto previous = themeWith({});
        // An invalid variant leaves the entry out altogether, which makes the last case a previous
        // theme that lacks the property.
        if (c.previousFontSize.isValid())
            previous->objectProperties[1][QStringLiteral("fontSize")] = c.previousFontSize;
        InterfaceButton button;
        button.fontSize = c.fontSize;
        button.applyTheme(*next, c.previousTheme ? previous.get() : nullptr);
        EXPECT_EQ(button.fontSize, c.expected) << c.what;
        // Absent from the new theme: never changed.
        EXPECT_EQ(button.captionTextHorizontalAlignment, 4) << c.what;
        // The previous theme holds no wordWrap in any row, so the field turns true only in the row
        // without a previous theme.
        EXPECT_EQ(button.wordWrap, !c.previousTheme) << c.what;
    }
}

TEST(InterfaceThemes, EachKindTakesItsPropertiesUnderItsThemeKind)
{
    InterfaceTheme theme;
    // Names such as fontSize, spacing and captionFontSize recur under several kinds with different
    // numbers, so a control that looked under the wrong kind would show a wrong value.
    const std::pair<qint32, std::vector<std::pair<const char *, QVariant>>> defaults[] = {
        {2, {{"handleSize", 0.5}, {"spacing", 9u}, {"valueTextVerticalAlignment", 32}}},
        {3, {{"captionFontSize", 14u}, {"wordWrap", true}}},
        {4, {{"displayTextStyle", 3}, {"buttonTextStyle", 2}}},
        {5, {{"fontSize", 50u}}},
        {6, {{"fontSize", 40u}, {"captionTextVerticalAlignment", 64}}},
        {7, {{"spacing", 2u}, {"captionFontSize", 30u}}},
    };
    for (const auto &kind : defaults)
        for (const auto &entry : kind.second)
            theme.objectProperties[kind.first][QString::fromLatin1(entry.first)] = entry.second;

    // The caption size stays at the slider's own 11, since kind 2 does not give one; the 14 and 30
    // of kinds 3 and 7 must not leak in.
    InterfaceSlider slider;
    slider.applyTheme(theme, nullptr);
    EXPECT_EQ(std::make_tuple(slider.handleSize, slider.spacing, slider.valueTextVerticalAlignment,
                              slider.captionFontSize),
              std::make_tuple(0.5, 9u, 32, 11u));
    InterfaceColourPicker picker;
    picker.applyTheme(theme, nullptr);
    EXPECT_EQ(std::make_tuple(picker.captionFontSize, picker.wordWrap), std::make_tuple(14u, true));
    InterfaceKeypad keypad;
    keypad.applyTheme(theme, nullptr);
    EXPECT_EQ(std::make_tuple(keypad.displayTextStyle, keypad.buttonTextStyle), std::make_tuple(3, 2));
    // Labels are themed as kind 6, not as their control kind 5.
    InterfaceLabel label;
    label.applyTheme(theme, nullptr);
    EXPECT_EQ(std::make_tuple(label.fontSize, label.captionTextVerticalAlignment), std::make_tuple(40u, 64));
    InterfaceClock clock;
    clock.applyTheme(theme, nullptr);
    EXPECT_EQ(std::make_tuple(clock.spacing, clock.captionFontSize), std::make_tuple(2u, 30u));
    // Kind 1 has no entries in this theme, so the button keeps its 16 although kinds 5 and 6 both
    // define fontSize.
    InterfaceButton button;
    button.applyTheme(theme, nullptr);
    EXPECT_EQ(button.fontSize, 16u);
}

TEST(InterfaceControls, KindsNamesAndByteProperties)
{
    InterfaceButton button;
    InterfaceSlider slider;
    InterfaceLabel label;
    // The default name is built from the object id. Before an id is set, that is the largest
    // unsigned 32-bit number, 4294967295.
    EXPECT_EQ(button.defaultName(), QStringLiteral("control4294967295"));
    button.setObjectId(17);
    EXPECT_EQ(button.defaultName(), QStringLiteral("control17"));
    EXPECT_EQ(label.getKind(), InterfaceControlKind::Label);
    EXPECT_EQ(InterfaceClock().getKind(), InterfaceControlKind::Clock);

    struct Case
    {
        InterfaceControl *control;
        int id;
        bool held;
    };
    // The controls are shared between the rows, but each pair of control and id occurs once, so
    // every row still starts from 255. Slider id 3 reading 255 after id 2 was set shows that the
    // two are stored apart.
    const Case cases[] = {{&button, 1, true},  {&button, 2, false}, {&button, 3, false},
                          {&slider, 1, false}, {&slider, 2, true},  {&slider, 3, true},
                          {&slider, 0, false}, {&label, 1, false},  {&button, -1, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(c.control->getByteProperty(c.id), 255) << c.id;
        // Only the low byte is kept: 0x1207 becomes 0x07. For an id that the control does not
        // hold, the call is ignored and reading goes on giving 255.
        c.control->setByteProperty(c.id, 0x1207);
        EXPECT_EQ(c.control->getByteProperty(c.id), c.held ? 0x07 : 255)
            << describe(*c.control).toStdString() << c.id;
    }

    button.byteProperty1 = 12;
    button.name = QStringLiteral("Go");
    // A duplicate for a page starts with its byte properties back at 255, while the original keeps
    // its 12.
    const std::unique_ptr<InterfaceControl> buttonCopy(button.duplicateForPage());
    EXPECT_EQ(buttonCopy->getByteProperty(1), 255);
    EXPECT_EQ(button.byteProperty1, 12);
    // Brings the original to the same 255, so that the descriptions can show that everything else
    // was copied.
    button.byteProperty1 = 255;
    EXPECT_EQ(describe(*buttonCopy), describe(button));
    // The loop above left 7 in both slider bytes, so the 255 in the copy is a real reset.
    const std::unique_ptr<InterfaceControl> sliderCopy(slider.duplicateForPage());
    EXPECT_EQ(std::make_tuple(sliderCopy->getByteProperty(2), sliderCopy->getByteProperty(3)),
              std::make_tuple(quint8(255), quint8(255)));
    label.name = QStringLiteral("Title");
    const std::unique_ptr<InterfaceControl> labelCopy(label.duplicateForPage());
    EXPECT_EQ(describe(*labelCopy), describe(label));
}

// A slot keeps the first font it was given until it is cleared with -1, which is also the answer
// for an empty slot.
TEST(InterfaceConfigurations, FontSlotsAndPageSwitchers)
{
    InterfaceConfiguration configuration;
    EXPECT_EQ(configuration.fontForSlot(0), -1);
    configuration.setFontForSlot(0, 7);
    // Ignored because slot 0 already holds 7. To replace a font, the slot has to be cleared first.
    configuration.setFontForSlot(0, 9);
    EXPECT_EQ(configuration.fontForSlot(0), 7);
    configuration.setFontForSlot(0, -1);
    EXPECT_EQ(configuration.fontForSlot(0), -1);
    // Clearing a slot that was never filled must not leave an entry behind, or the font table
    // would no longer be empty.
    configuration.setFontForSlot(1, -1);
    EXPECT_TRUE(configuration.header.fonts.empty());
    configuration.pageSwitcherIds = {3, 5};
    // Removing an id that is not in the set does nothing; 3 and 5 are both still there for the
    // next call.
    configuration.removePageSwitcher(4);
    configuration.removePageSwitcher(3);
    EXPECT_EQ(configuration.pageSwitcherIds, std::set<quint32>{5});
    EXPECT_EQ(configuration.header.size, QSize(480, 272));
}

TEST(InterfaceThemes, ImageDataDigestsItsBytes)
{
    ImageData image;
    image.setData(QByteArray("abc"));
    // The digest is the MD5 of the bytes, held raw, hence the conversion to hex for comparing.
    EXPECT_EQ(image.hash.toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(image.extra, 0);
}

TEST(InterfaceThemes, PageSwitchersTakeTheThemesValues)
{
    InterfaceTheme theme;
    theme.objectProperties[InterfacePageSwitcher::THEME_KIND][QStringLiteral("buttonFontSize")] = 20u;
    theme.objectProperties[InterfacePageSwitcher::THEME_KIND][QStringLiteral("showTime")] = true;
    InterfaceTheme previous;
    // The switcher starts with 11 and not this 14, so its size counts as changed by the user.
    // showTime is missing here, and that alone keeps it false in the first call.
    previous.objectProperties[InterfacePageSwitcher::THEME_KIND][QStringLiteral("buttonFontSize")] = 14u;
    InterfacePageSwitcher switcher;
    switcher.applyTheme(theme, &previous);
    EXPECT_EQ(switcher.buttonFontSize, 11u);
    EXPECT_FALSE(switcher.showTime);
    // Without a previous theme nothing is protected, so the same theme now sets both fields.
    switcher.applyTheme(theme, nullptr);
    EXPECT_EQ(switcher.buttonFontSize, 20u);
    EXPECT_TRUE(switcher.showTime);
}
