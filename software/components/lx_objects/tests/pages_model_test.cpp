/*
 * Tests the interface pages, page switchers, fonts, pixture groups and new interface data in
 * memory and through temporary files. Builder functions return a fresh sample on each call, and
 * the tests send it through a stream, a clone or a theme and compare the result with operator==.
 * Hand-written streams with false counts check the error path. The theme tests pass a new theme
 * together with the previous one or null, since the outcome depends on both.
 */
#include "lx_objects/bitmap_font.h"
#include "lx_objects/interface/interface_font.h"
#include "lx_objects/interface/interface_page.h"
#include "lx_objects/interface/interface_page_switcher.h"
#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/interface/new_interface_data.h"
#include "lx_objects/interface/touch_pages.h"
#include "lx_objects/pixture_group.h"

#include "model_fixture.h"

#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QColor>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using ModelFixture::roundTrip;

namespace {

// The ids are unsorted and 9 occurs twice, so a reader or clone that sorted the list or dropped
// duplicates would fail the comparison.
InterfacePage samplePage()
{
    InterfacePage page;
    page.id = UserObjectId(4, "Foyer");
    page.pageRef = 1;
    page.pageText = "caption";
    page.gradient.setName("Warm");
    page.gradient.addStop(GradientStop::fromStream(0.25, 0x80FF2010));
    page.firstRef = 2;
    page.secondRef = 3;
    page.pageMode = 7;
    page.controlIds = {9, 2, 9};
    page.usedObjectId = 11;
    page.configurationId = 12;
    page.pageText2 = "more";
    page.navigation = {5, 6, {1, 0, 255}};
    return page;
}

// Fields not set here, such as timeFormat, keep their constructor defaults, so the round trips
// cover a mix of changed and default values.
InterfacePageSwitcher sampleSwitcher()
{
    InterfacePageSwitcher s;
    s.id = UserObjectId(2, "Tabs");
    s.switcherFirst = 4;
    s.switcherSecond = 1;
    s.pageIds = {8, 7};
    s.configurationId = 3;
    // 0.125 is an exact binary fraction, so the exact comparison after a round trip is not upset
    // by rounding.
    s.backgroundOpacity = 0.125;
    s.buttonFontSize = 18;
    s.fontFamily = "Mono";
    s.buttonTextColour = "#ffffff";
    s.showTime = true;
    s.dateFormat = "yyyy";
    s.dateTimeFontSize = 9;
    return s;
}

// Covers three shapes of glyph: one with both set and unset pixels, one with unset pixels only,
// and one of zero width.
BitmapFont sampleFont()
{
    BitmapFont font;
    font.metricA = 1;
    font.height = 2;
    font.metricB = 3;
    // Six bytes for a glyph 3 wide and 2 high; the zeros are the unset pixels.
    const quint8 a[] = {0, 10, 20, 0, 0, 30};
    font.glyphs[65] = BitmapFont::Glyph::fromPixels(3, 2, a);
    const quint8 blank[] = {0, 0};
    font.glyphs[32] = BitmapFont::Glyph::fromPixels(1, 2, blank);
    // A width of zero leaves no pixels to read, which is why a null pointer can be passed.
    font.glyphs[66] = BitmapFont::Glyph::fromPixels(0, 2, nullptr);
    // A negative value shows that the sign survives the streams.
    font.glyphs[65].glyphMetricC = -4;
    return font;
}

// A new object already holds one page, as ConstructionDefaults asserts, so pages[0] can be changed
// directly and the appended page becomes the second.
NewInterfaceData sampleNewInterface()
{
    NewInterfaceData data;
    data.name = "Wizard";
    data.numberA = 1024;
    data.numberB = 768;
    data.textC = "c";
    // The length must be given: the data begin with a zero byte, and without a length QByteArray
    // would stop there and be empty.
    data.pages[0].dataA = QByteArray("\x00\x01", 2);
    data.pages[0].ids = {5, 1, 5};
    data.pages[0].navigationButtons = {{3, 40}, {4, 41}};
    NewInterfacePageData second;
    second.name = "Second";
    second.mode = 0;
    second.valueA = -2;
    second.background = InterfacePageSwitcher::defaultBackgroundGradient();
    data.pages.push_back(second);
    data.ids = {30, 10};
    return data;
}

// Writes the value to a text stream in a temporary directory and reads it into a default object. A
// field that is not read back keeps its default, so the caller's comparison fails if the sample
// had another value there.
template <typename T> T pageTextRoundTrip(const T &value)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("value.wrelt");
    {
        // The writer is closed and destroyed within this block, so that the file is complete
        // before the reader opens it.
        TextOutStream out(CurrentStreamVersion);
        out.open(path);
        value.write(out);
        out.close();
    }
    TextInStream in;
    in.open(path, CurrentStreamVersion);
    T copy;
    copy.read(in);
    return copy;
}

// Checks that a clone has equal contents but no object id of its own.
template <typename T> void expectCloneWithoutId(const T &object)
{
    T placed(object);
    // The id is set on a local copy, so the caller's object stays as it was. Without a real id
    // here, a clone that wrongly copied the id could go unnoticed.
    placed.setObjectId(21);
    // The caller owns what clone returns, hence the unique_ptr.
    std::unique_ptr<T> copy(placed.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_TRUE(*copy == object);
}

} // namespace

TEST(PagesModel, ConstructionDefaults)
{
    // Made from the type code and not by the constructor, so this also shows that the type is
    // known to the registry. The cast on the next line is unchecked and relies on the code giving
    // an InterfacePage.
    std::unique_ptr<Archive::ObjectBase> made(Archive::Registry::createObject(InterfacePage::TYPE_CODE));
    const auto &page = static_cast<const InterfacePage &>(*made);
    // Stronger than equality: the gradient must refer to the same data as any other default
    // gradient.
    EXPECT_TRUE(page.gradient.sharesDataWith(Gradient()));
    // Tuples compare several fields in one expectation; both sides must list them in the same
    // order.
    EXPECT_EQ(std::make_tuple(page.id.number(), page.pageRef, page.firstRef, page.secondRef, page.pageMode,
                              page.usedObjectId, page.configurationId),
              std::make_tuple(0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_TRUE(page.controlIds.isEmpty());
    EXPECT_TRUE(page.navigation.navigationList.isEmpty());

    const InterfacePageSwitcher s;
    EXPECT_EQ(std::make_tuple(s.switcherFirst, s.switcherSecond, s.configurationId, s.buttonFontSize,
                              s.dateTimeFontSize, s.backgroundOpacity, s.buttonHighlightOpacity),
              std::make_tuple(0, 3, 0xFFFFFFFFu, 11u, 11u, 0.5, 0.5));
    EXPECT_EQ(QStringList({s.fontFamily, s.buttonTextColour, s.buttonHighlight, s.timeFormat, s.dateFormat}),
              QStringList({"DejaVu Sans", "#b2b2b2", "#4682B4", "hh:mm", "d/M/yyyy"}));
    EXPECT_EQ(std::make_tuple(s.showPageNames, s.showTime, s.showDate, s.dateTimeAtEnd),
              std::make_tuple(true, false, false, true));
    EXPECT_TRUE(s.backgroundGradient.name().isEmpty());
    // The stops are copied into tuples so that their number, order and contents are compared in
    // one step.
    std::vector<std::tuple<double, quint32, quint16>> stops;
    for (const GradientStop &stop : s.backgroundGradient.stops())
        stops.emplace_back(stop.position, stop.colourWord(), stop.word);
    EXPECT_EQ(stops, (std::vector<std::tuple<double, quint32, quint16>>{
                         {0.0, 0u, 0x1F80}, {0.3, 0x003F3F3Fu, 0x1F80}, {1.0, 0u, 0x1F80}}));

    const InterfaceFont font;
    EXPECT_EQ(std::make_tuple(font.number, font.slot, font.resourceId.isNull()),
              std::make_tuple(0u, 0, true));
    EXPECT_EQ(PixtureGroup().ownerNumber, 0xFFFFFFFFu);

    const NewInterfaceData data;
    EXPECT_EQ(data.option, 1);
    // Fatal, because the lines below take pages[0].
    ASSERT_EQ(data.pages.size(), 1);
    EXPECT_EQ(data.pages[0].mode, 3);
    EXPECT_EQ(std::make_tuple(data.pages[0].refA, data.pages[0].refB, data.pages[0].refC, data.pages[0].refD),
              std::make_tuple(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_TRUE(data.pages[0].background.sharesDataWith(Gradient()));
    EXPECT_EQ(BitmapFont().replacementCharacter, 0xFFFD);
}

// Every sample goes through roundTrip, and the objects that have clones are also cloned, each
// result being compared with the source.
TEST(PagesModel, RoundTripsThroughBinaryAndTextStreamsAndClones)
{
    const InterfacePage page = samplePage();
    const InterfacePageSwitcher switcher = sampleSwitcher();
    InterfaceFont font;
    font.filePath = "f/a.ttf";
    font.number = 6;
    font.slot = 3;
    // A new id on each run is fine, because it is only compared with its own copy.
    font.resourceId = QUuid::createUuid();
    font.name = "Bold";
    PixtureGroup group;
    group.id = UserObjectId(7, "Row");
    group.ownerNumber = 255;
    group.memberIds = {5, 5, 9};

    EXPECT_TRUE(roundTrip(page) == page);
    EXPECT_TRUE(roundTrip(switcher) == switcher);
    EXPECT_TRUE(roundTrip(font) == font);
    EXPECT_TRUE(roundTrip(group) == group);
    // The two calls build separate fonts, so the expected side shares nothing with the one that
    // was streamed.
    EXPECT_TRUE(roundTrip(sampleFont()) == sampleFont());
    EXPECT_TRUE(roundTrip(sampleNewInterface()) == sampleNewInterface());

    EXPECT_TRUE(pageTextRoundTrip(page) == page);
    EXPECT_TRUE(pageTextRoundTrip(switcher) == switcher);
    EXPECT_TRUE(pageTextRoundTrip(font) == font);
    EXPECT_TRUE(pageTextRoundTrip(group) == group);
    EXPECT_TRUE(pageTextRoundTrip(sampleFont()) == sampleFont());

    expectCloneWithoutId(page);
    expectCloneWithoutId(switcher);
    expectCloneWithoutId(font);
    expectCloneWithoutId(group);
    // Clones share the gradient data until one side changes it.
    std::unique_ptr<InterfacePage> copy(page.clone());
    EXPECT_TRUE(copy->gradient.sharesDataWith(page.gradient));
    // Changing the clone must give it its own gradient data; the page it came from still has to
    // say Warm.
    copy->gradient.setName("Cold");
    EXPECT_EQ(page.gradient.name(), "Warm");
}

// A glyph keeps a mask with one flag per pixel and the coverage bytes of the set pixels alone.
// Both are needed to restore the picture.
TEST(PagesModel, GlyphPixelsKeepOnlyCoverageOfSetPixels)
{
    const BitmapFont font = sampleFont();
    const BitmapFont::Glyph &a = font.glyphs.at(65);
    // From 0, 10, 20, 0, 0, 30 only the three non-zero bytes remain, in pixel order.
    EXPECT_EQ(a.coverage, (std::vector<quint8>{10, 20, 30}));
    EXPECT_EQ(a.mask.size(), 6u);
    // Each set flag takes the next coverage byte and each unset one gives zero, so the six input
    // bytes come back. The length is explicit because the literal contains zero bytes.
    EXPECT_EQ(a.pixels(), QByteArray("\x00\x0a\x14\x00\x00\x1e", 6));
    const BitmapFont::Glyph &blank = font.glyphs.at(32);
    EXPECT_TRUE(blank.coverage.empty());
    // An all-blank glyph still has its 1 times 2 flags, so its size is not lost.
    EXPECT_EQ(blank.mask.size(), 2u);
    EXPECT_TRUE(blank.mask.none());
    EXPECT_EQ(font.glyphs.at(66).mask.size(), 0u);
}

// Each case writes a valid beginning and then a count with no entries behind it. Reading must end
// in an exception that names the list.
TEST(PagesModel, DamagedCountsAreStreamErrors)
{
    using Write = std::function<void(OutStream &)>;
    // Writes a user object id by hand, tag by tag, because the cases need streams that no object
    // would write.
    const auto userId = [](OutStream &out) {
        out.beginTag(UserObjectId::TYPE_CODE, true);
        out << quint32(1) << QString("x");
        out.endTag(UserObjectId::TYPE_CODE);
    };
    // Leaves the tag open and writes nothing after the count, so a reader that believed the number
    // would run past the end of the data.
    const auto huge = [](OutStream &out) {
        out.beginTag(6, false);
        out << quint32(0x7FFFFFF0);
    };
    // The text in what serves twice: it labels a failure and must also occur in the exception's
    // message.
    struct Case
    {
        const char *what;
        Write write;
        std::function<void(InStream &)> read;
    };
    const Case cases[] = {
        {"page controls",
         [&](OutStream &out) {
             userId(out);
             // These values must follow the order in which the page reads its fields. One too many
             // or too few, and the reader would fail before it reached the count.
             out << quint32(1) << QString() << QString() << quint32(0) << quint32(2) << quint32(3)
                 << quint8(3);
             huge(out);
         },
         [](InStream &in) { InterfacePage().read(in); }},
        {"pixture group members",
         [&](OutStream &out) {
             userId(out);
             out << quint32(2);
             huge(out);
         },
         [](InStream &in) { PixtureGroup().read(in); }},
        {"page switcher pages",
         [&](OutStream &out) {
             userId(out);
             out << quint8(0) << quint8(0);
             huge(out);
         },
         [](InStream &in) { InterfacePageSwitcher().read(in); }},
        {"new interface pages",
         [](OutStream &out) {
             out << QString("n") << quint8(1) << quint16(0) << quint16(0) << QString() << QString()
                 << QString();
             out.beginTag(6, false);
             // A modest number is enough here: 100 pages are announced and none follow.
             out << quint32(100);
         },
         [](InStream &in) { NewInterfaceData().read(in); }},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.wrel");
        {
            BinaryOutStream out(CurrentStreamVersion);
            out.open(path);
            c.write(out);
            out.close();
        }
        BinaryInStream in;
        in.open(path, CurrentStreamVersion);
        try {
            c.read(in);
            // Reached only if the read came back without an exception.
            ADD_FAILURE() << c.what << " was read";
        } catch (const std::runtime_error &e) {
            // Looking for the list's name proves that the count was refused, and not some earlier
            // field.
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
}

TEST(PagesModel, RendererReceivesPagesAndSwitchers)
{
    // Notes each visit by kind, and by name for pages and switchers, so a call to the wrong method
    // appears in the list.
    struct Recorder : InterfaceRenderer
    {
        QStringList seen;
        void visitConfiguration(const InterfaceConfiguration &, const void *) override
        {
            seen << "configuration";
        }
        void visitPage(const InterfacePage &p) override { seen << "page " + p.id.name(); }
        void visitButton(const InterfaceButton &) override { seen << "button"; }
        void visitSlider(const InterfaceSlider &) override { seen << "slider"; }
        void visitColourPicker(const InterfaceColourPicker &) override { seen << "picker"; }
        void visitKeypad(const InterfaceKeypad &) override { seen << "keypad"; }
        void visitLabel(const InterfaceLabel &) override { seen << "label"; }
        void visitClock(const InterfaceClock &) override { seen << "clock"; }
        void visitPageSwitcher(const InterfacePageSwitcher &s) override { seen << "switcher " + s.id.name(); }
    } recorder;
    // Binding the temporary to a const reference keeps it alive to the end of the test. Calling
    // accept through the base type checks that the virtual call finds the right visit method.
    const RenderableInterfaceObject &page = samplePage();
    const RenderableInterfaceObject &switcher = sampleSwitcher();
    page.accept(recorder);
    switcher.accept(recorder);
    EXPECT_EQ(recorder.seen, QStringList({"page Foyer", "switcher Tabs"}));
}

// Checks the texts and page rules at the edges of their ranges, where unknown numbers must give
// empty results.
TEST(PagesModel, TouchPageTextsOptionsAndRules)
{
    struct Text
    {
        std::function<QString(int)> text;
        int value;
        const char *expected;
    };
    // For each function the value just past the last known one is tried, for instance 3 for
    // orientationText; -1 and 200 check numbers far outside.
    const Text texts[] = {
        {Touch::pageTemplateTypeText, 0, "Scene Recall"},
        {Touch::pageTemplateTypeText, 3, "Tunable White Override"},
        {Touch::pageTemplateTypeText, 4, "Colour Override"},
        {Touch::pageTemplateTypeText, 5, ""},
        {Touch::pageTemplateTypeText, 200, ""},
        {Touch::pageTemplateTypeText, -1, ""},
        {Touch::orientationText, 0, "Landscape"},
        {Touch::orientationText, 2, "Unspecified"},
        {Touch::orientationText, 3, ""},
        {Touch::welcomeZoneModeText, 2, "Text and time"},
        {Touch::welcomeZoneModeText, 4, "Scene controls"},
        {Touch::welcomeZoneModeText, 5, "Tag controls"},
        {Touch::welcomeZoneModeText, 6, ""},
    };
    for (const Text &t : texts)
        EXPECT_EQ(t.text(t.value), QString(t.expected)) << t.value;

    EXPECT_EQ(Touch::pageTemplateOptions(4), QList<qint32>({1, 2}));
    EXPECT_EQ(Touch::pageTemplateOptions(0), QList<qint32>({1, 2}));
    EXPECT_TRUE(Touch::pageTemplateOptions(200).isEmpty());
    EXPECT_TRUE(Touch::pageTemplateOptions(255).isEmpty());

    struct Page
    {
        int type;
        quint32 space;
        bool station;
        bool project;
    };
    // The same type can change its result with the space: 201 is a project page only without one,
    // and 3 a station page only with one. Types 255, 204 and 5 fit neither rule.
    const Page pages[] = {{201, Touch::NO_SPACE, false, true},
                          {201, 5, false, false},
                          {3, 5, true, false},
                          {3, Touch::NO_SPACE, false, false},
                          {255, Touch::NO_SPACE, false, false},
                          {203, Touch::NO_SPACE, false, true},
                          {204, Touch::NO_SPACE, false, false},
                          {5, 0, false, false}};
    for (const Page &p : pages) {
        EXPECT_EQ(Touch::isStationTemplatePage(p.type, p.space), p.station) << p.type << " " << p.space;
        EXPECT_EQ(Touch::isProjectTemplatePage(p.type, p.space), p.project) << p.type << " " << p.space;
        // A page is valid exactly when one of the two rules accepts it.
        EXPECT_EQ(Touch::isValidPage(p.type, p.space), p.station || p.project) << p.type << " " << p.space;
    }
}

TEST(PagesModel, VariantConversionsForThemes)
{
    Gradient named;
    named.setName("N");
    EXPECT_EQ(toGradient(QVariant::fromValue(named)).name(), "N");
    // A variant holding something else, or nothing, gives the shared default gradient and not an
    // error.
    EXPECT_TRUE(toGradient(QVariant(5)).sharesDataWith(Gradient()));
    EXPECT_TRUE(toGradient(QVariant()).sharesDataWith(Gradient()));
    EXPECT_EQ(InterfacePageSwitcher::gradientMetaType(), qMetaTypeId<Gradient>());
    // The lookup by name must find the same type id, so the type has to be registered under
    // exactly this name.
    EXPECT_EQ(InterfacePageSwitcher::gradientMetaType(), QMetaType::type("Gradient"));

    EXPECT_EQ(toText(QVariant(QString("#123456"))), "#123456");
    // Colours become lower-case hexadecimal text, two digits per channel: 1, 2, 3 gives #010203.
    EXPECT_EQ(toText(QVariant(QColor(1, 2, 3))), "#010203");
    EXPECT_EQ(toText(QVariant(12)), "12");
    EXPECT_EQ(toText(QVariant()), QString());
    // A gradient has no text form, so the result is empty.
    EXPECT_EQ(toText(QVariant::fromValue(named)), QString());
}

namespace {

// A theme holding the given property values for page switchers (kind 5).
class TestTheme
{
public:
    TestTheme(std::map<QString, QVariant> values)
    {
        m_theme.objectProperties[InterfacePageSwitcher::THEME_KIND] = std::move(values);
    }
    // The reference points into this object, so a TestTheme must outlive every applyTheme call
    // that uses it.
    const InterfaceTheme &theme() const { return m_theme; }

private:
    InterfaceTheme m_theme;
};

} // namespace

// With a previous theme, a property changes only if the switcher still holds that theme's value
// for it. With null, every value the new theme offers is taken.
TEST(PageSwitcherTheme, TakesOverOnlyWhatStillHoldsThePreviousDefault)
{
    Gradient dusk;
    dusk.setName("Dusk");
    // The time format differs on purpose from the switcher's hh:mm, and the gradient from its
    // default one, so both must count as changed by the user.
    const TestTheme previous{{{"dateFormat", "d/M/yyyy"},
                              {"timeFormat", "HH:mm"},
                              {"dateTimeAtEnd", true},
                              {"buttonTextColour", "#b2b2b2"},
                              {"buttonFontSize", 11u},
                              {"backgroundGradient", QVariant::fromValue(Gradient())}}};
    // Several values have another type than their field, such as a QColor for a text and the text
    // 14 for a number, so the conversions are tested too.
    const TestTheme next{{{"dateFormat", "yyyy-MM-dd"},
                          {"timeFormat", "h:mm ap"},
                          {"dateTimeAtEnd", false},
                          {"buttonTextColour", QColor(0, 0, 255)},
                          {"buttonHighlight", "#00ff00"},
                          {"buttonFontSize", 20},
                          {"dateTimeFontSize", "14"},
                          {"showTime", true},
                          {"backgroundOpacity", 0.75},
                          {"backgroundGradient", QVariant::fromValue(dusk)}}};

    InterfacePageSwitcher s;
    s.buttonTextColour = "#ffffff"; // changed by the user
    s.applyTheme(next.theme(), &previous.theme());
    // The switcher held d/M/yyyy, the same as the previous theme, so it takes the new format.
    EXPECT_EQ(s.dateFormat, "yyyy-MM-dd");
    EXPECT_EQ(s.timeFormat, "hh:mm");
    EXPECT_FALSE(s.dateTimeAtEnd);
    EXPECT_EQ(s.buttonTextColour, "#ffffff");
    EXPECT_EQ(s.buttonHighlight, "#4682B4"); // the previous theme has none
    EXPECT_EQ(s.buttonFontSize, 20u);
    // The previous theme has no entry for this size, so the 14 on offer is not taken and 11 stays.
    EXPECT_EQ(s.dateTimeFontSize, 11u);
    EXPECT_FALSE(s.showTime);
    // The switcher's own default gradient is not the previous theme's.
    EXPECT_EQ(s.backgroundGradient, InterfacePageSwitcher::defaultBackgroundGradient());

    InterfacePageSwitcher fresh;
    fresh.buttonTextColour = "#ffffff";
    // Without a previous theme nothing is protected, so even the white set on the line above is
    // replaced.
    fresh.applyTheme(next.theme(), nullptr);
    EXPECT_EQ(fresh.buttonTextColour, "#0000ff");
    EXPECT_EQ(fresh.buttonHighlight, "#00ff00");
    EXPECT_EQ(fresh.timeFormat, "h:mm ap");
    EXPECT_EQ(fresh.dateTimeFontSize, 14u);
    EXPECT_TRUE(fresh.showTime);
    EXPECT_EQ(fresh.backgroundOpacity, 0.75);
    EXPECT_EQ(fresh.backgroundGradient.name(), "Dusk");
    EXPECT_TRUE(fresh.showPageNames); // absent from the theme

    // A gradient that still equals the previous theme's follows the new one,
    // and a value that is no gradient still replaces it, as the default.
    InterfacePageSwitcher plain;
    // Sets the gradient to the previous theme's value, which makes it eligible for replacement,
    // unlike the switcher's own default.
    plain.backgroundGradient = Gradient();
    plain.applyTheme(next.theme(), &previous.theme());
    EXPECT_EQ(plain.backgroundGradient.name(), "Dusk");
    const TestTheme broken{{{"backgroundGradient", 3}}};
    fresh.applyTheme(broken.theme(), nullptr);
    EXPECT_TRUE(fresh.backgroundGradient.sharesDataWith(Gradient()));

    // Pages hold nothing themed.
    InterfacePage page = samplePage();
    page.applyTheme(next.theme(), nullptr);
    EXPECT_TRUE(page == samplePage());
}

// The values are stored under kinds 1 and 6, beside the switcher's 5. As no previous theme is
// given, anything found would be applied, so an unchanged switcher proves that only its own kind
// is looked up.
TEST(PagesModelTheme, ValuesOfOtherKindsAreNotApplied)
{
    InterfaceTheme next;
    next.objectProperties[1][QStringLiteral("dateFormat")] = QStringLiteral("yyyy");
    next.objectProperties[6][QStringLiteral("buttonHighlight")] = QStringLiteral("#00ff00");
    InterfacePageSwitcher s;
    s.applyTheme(next, nullptr);
    EXPECT_TRUE(s == InterfacePageSwitcher());
}
