// The live editor's editable ranges, edits and colour editors over a real
// project database, and the remapping of static scenes to new models.

#include "playback_project.h"

#include "lx_engine/editor/colour_editors.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/editor/look_remap.h"
#include "lx_engine/playback/playback.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/function.h"
#include "lx_objects/programming/built_in_curve_sets.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

ParamRange liveeditRange(quint16 low, quint16 high, const QString &name = QString(), quint16 flags = 0,
                         quint16 mode = 0)
{
    ParamRange r;
    r.low = low;
    r.high = high;
    r.name = name;
    r.flags = flags;
    r.mode = mode;
    return r;
}

Parameter liveeditParam(std::initializer_list<ParamRange> ranges, quint16 defaultValue = 0,
                        qint32 type = Parameter::Ltp8, bool isVirtual = false)
{
    Parameter p;
    p.type = type;
    p.offset = 0;
    p.defaultValue = defaultValue;
    p.isVirtual = isVirtual;
    for (const ParamRange &r : ranges)
        p.ranges.append(r);
    return p;
}

// The value goes through ParamEdit's own packing instead of setting fields here, so test looks
// hold the same form as edits converted by ParamEdit. The state must be Set before the conversion.
Lkel liveeditLkel(quint32 element, quint32 function, quint16 value)
{
    ParamEdit edit;
    edit.state = ParamEdit::Set;
    edit.value = value;
    Lkel lkel;
    edit.toLkel(lkel, element, function);
    return lkel;
}

// A project with a fixed set of functions, a selection and an editor over both. A test adds
// models, patches fixtures from them and calls open, which selects elements and loads a static
// scene. After that it drives the editor and reads the outcome through entry and param.
class LiveEdit : public PlaybackTest::Project
{
protected:
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        PlaybackTest::application();
        // The ids are fixed because the tests and models address functions by number. The last
        // number is a mask of groups: Strobe's 1 is bit 0 and turns up as group 0 in the function
        // cache. Id 12 is left free for a test that adds a second Amber.
        const std::pair<quint32, std::pair<const char *, qint32>> functions[] = {
            {0, {"Intensity", 1}},   {1, {"Cyan", 4}},         {2, {"Magenta", 4}},      {3, {"Yellow", 4}},
            {4, {"Colour Temperature", 4}}, {5, {"Amber", 1 << 7}}, {6, {"White", 1 << 7}}, {7, {"Strobe", 1}},
            {8, {"Pan", 8}},         {9, {"Tilt", 8}},          {10, {"Colour Mode", 4}}, {11, {"Colour", 4}},
            {14, {"Gobo Mode", 16}}, {15, {"Gobo", 16}}};
        for (const auto &f : functions)
            add(1, new Function(QString::fromLatin1(f.second.first), f.second.second), f.first);
        selection = std::make_unique<SelectionManager>(
            std::vector<std::pair<Archive::ArrayId, uint32_t>>{{3, 2000}, {6, 4000}});
        // Elements without an entry in order count as position 0. The lookup asks count first so
        // that reading does not insert entries.
        editor = Editor::create(selection.get(), [this](quint32 id) { return order.count(id) ? order[id] : 0u; });
    }
    void TearDown() override
    {
        // The editor holds the selection's plain pointer and a callback that reads order. Members
        // are destroyed in reverse, order first, so the editor is ended here while all it refers
        // to, the database included, still exists.
        editor.reset();
        PlaybackTest::Project::TearDown();
    }

    // Every element gets the same parameters, flags and patch point. The geometry is cleared and
    // refilled so that it has one entry for each element.
    Archive::ObjectId addLiveModel(const std::map<quint32, Parameter> &params, quint16 flags = 0, int elements = 1,
                                   const std::vector<HueTable> &hues = {})
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Live model");
        model->spec.geometry.clear();
        for (int i = 0; i < elements; ++i) {
            model->spec.geometry.append({i * 65536, 0});
            FixtureModelElement element;
            element.index = quint16(i);
            element.flags = flags;
            element.patchPoints.append(PatchPointData{0, 8});
            for (const auto &p : params)
                element.parameters.insert(p.first, p.second);
            model->elements.append(element);
        }
        for (const HueTable &h : hues)
            model->hueTables.append(h);
        return add(34, model);
    }

    // The DALI kind decides which side of the editor takes the elements: 255 makes them DMX, while
    // the tests pass 0 or 3 for DALI. Returns the ids of the fixture's elements, which is what
    // selections and looks refer to.
    QVector<quint32> addLiveFixture(Archive::ObjectId model, quint8 daliKind = 255, Archive::ObjectId *fixtureId = nullptr)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        // The fixture is added first and gets its model afterwards; only then are the element ids
        // read, all in one transaction.
        fixture->setFixtureModel(model, db);
        fixture->setDaliColourKind(daliKind);
        const QVector<quint32> ids = fixture->elementIds();
        edit.commit();
        if (fixtureId)
            *fixtureId = id;
        return ids;
    }

    // Selects the elements and opens a scene holding the look.
    void open(const std::vector<quint32> &elements, const Look &look = Look())
    {
        // Adds to what is already selected, so a test that opens more than once clears array 3 in
        // between. The rebuild comes before the scene, so that the editor knows the selected
        // elements and their models when the look is loaded.
        for (quint32 e : elements)
            selection->selectOne(3, e, SelectionManager::Add);
        auto *scene = new StaticScene;
        scene->id = UserObjectId(1, QString());
        scene->look = look;
        const Archive::ObjectId sceneId = add(StaticScene::ARRAY_ID, scene);
        editor->rebuild();
        editor->editStaticScene(1, sceneId);
    }

    // Null when the function is not in the cache. The pointer leads into the editor's own cache,
    // so it is fetched again for each use instead of being kept across calls that may rebuild the
    // ranges.
    const FunctionCacheEntry *entry(quint32 f) const
    {
        for (const FunctionCacheEntry &e : editor->functionCache())
            if (e.functionId == f)
                return &e;
        return nullptr;
    }
    // at() throws for an element or function the table does not hold, so a wrong id fails the test
    // instead of creating an empty edit and reading that.
    const ParamEdit &param(quint32 element, quint32 f) { return editor->elementEdits().elements.at(element).params.at(f); }

    // Functions 0 to 3, or 0 to 4 with the temperature, each with one unnamed range over the whole
    // byte.
    static std::map<quint32, Parameter> icmy(bool withTemperature)
    {
        std::map<quint32, Parameter> p;
        for (quint32 f = 0; f <= (withTemperature ? 4u : 3u); ++f)
            p[f] = liveeditParam({liveeditRange(0, 255)});
        return p;
    }

    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<Editor> editor;
    std::map<quint32, quint32> order;
};

TEST_F(LiveEdit, RangesOfTheSameNameAreSharedAndTheWidestSpanWins)
{
    // Three models name a range "Open" with spans of 9, 49 and 0. They become one range of width
    // 49, while "Fast" and "Slow" stay apart with the one element that has each. Model flags and
    // component flags are numbered differently: Fast has 0x02 in the model and 0x01 in the merged
    // range.
    const auto a = addLiveFixture(addLiveModel({{7, liveeditParam({liveeditRange(0, 9, "Open", 0x01), liveeditRange(10, 99, "Fast", 0x02)})}}));
    const auto b = addLiveFixture(addLiveModel({{7, liveeditParam({liveeditRange(0, 49, "Open", 0x04 | 0x10), liveeditRange(50, 60, "Slow")})}}));
    const auto single = addLiveFixture(addLiveModel({{7, liveeditParam({liveeditRange(5, 5, "Open", 0x01)})}}));
    open({a[0], b[0], single[0]});
    std::vector<ComponentRange> ranges;
    editor->rangesOfComponent(7, ranges);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].name, "Open");
    EXPECT_EQ(ranges[0].width, 49);
    EXPECT_EQ(ranges[0].flags, 0u) << "flags of the creating model range; single value cleared once the width grew";
    EXPECT_EQ(ranges[1].name, "Fast");
    EXPECT_EQ(ranges[1].flags, 0x01u);
    EXPECT_EQ(ranges[2].name, "Slow");
    const FunctionCacheEntry *strobe = entry(7);
    ASSERT_NE(strobe, nullptr);
    EXPECT_EQ(strobe->group, 0);
    EXPECT_TRUE(strobe->ranges[0].elements.test(single[0]));
    EXPECT_FALSE(strobe->ranges[1].elements.test(b[0]));

    struct Case { quint32 in; int out; };
    // Pairs are looked up by number alone. A function without a partner gives -1 and a message,
    // and capturing for each case ties the message to its own call, so a stray one for a paired
    // function fails too.
    for (const Case c : {Case{10, 11}, Case{11, 10}, Case{13, 12}, Case{14, 15}, Case{19, 18}, Case{7, -1}, Case{16, -1}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Editor::pairedFunction(c.in), c.out) << c.in;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("Error Trying to match non paired function at line") != std::string::npos, c.out < 0) << c.in;
    }
    testing::internal::CaptureStderr();
    // No range is cached for function 33, so the call reports this and returns false. Taking b out
    // of function 7 removes it from "Open" as well, but that range still has a and single, so just
    // "Slow" goes and two ranges remain.
    EXPECT_FALSE(editor->removeElementFromRanges(a[0], 33));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Editor unable to remove editable param ranges"), std::string::npos);
    EXPECT_TRUE(editor->removeElementFromRanges(b[0], 7)) << "Slow loses its only element";
    editor->rangesOfComponent(7, ranges);
    EXPECT_EQ(ranges.size(), 2u);
}

TEST_F(LiveEdit, AWrappingColourWheelIsOneRangeWithFractionsRisingAcrossTheEnd)
{
    // Red lies at both ends of the wheel, 240 to 255 and 0 to 15, and the Wrap flag on the upper
    // part joins the two. The joined range starts at 240 and ends at 15, so its width is 15 - 240
    // + 256 = 31.
    const auto wheel = addLiveFixture(addLiveModel({{11, liveeditParam({liveeditRange(0, 15, "Red"), liveeditRange(16, 239, "Blue"),
                                                                        liveeditRange(240, 255, "Red", ParamRange::Wrap)})}}));
    Look look;
    look.appendElement(liveeditLkel(wheel[0], 11, 250));
    open({wheel[0]}, look);
    std::vector<ComponentRange> ranges;
    editor->rangesOfComponent(11, ranges);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].width, 15 - 240 + 256);
    EXPECT_EQ(ranges[0].flags & 0x12u, 0x12u);

    // The editor works out a value from the model's element, so the path goes from the fixture
    // element to its fixture and on to that fixture's model.
    const FixtureModelElement &definition = Archive::getObject<FixtureModel>(
        Archive::ObjectId(Archive::getObject<Fixture>(Archive::getObject<FixtureElement>(wheel[0], 0)->fixtureId(), 0)->fixtureModelId()), 0)->elements[0];
    quint32 previous = 0;
    // The values follow the wheel and not their size. The fraction must never fall on the step
    // from 255 to 0 and has to reach 65536 at 15, the end of the joined range.
    for (quint16 v : {240, 250, 255, 0, 8, 15}) {
        ElementEdit edit;
        edit.params[11].state = ParamEdit::Set;
        edit.params[11].value = v;
        ParamSet set;
        ASSERT_TRUE(editor->currentParamSet(edit, definition, 11, set)) << v;
        EXPECT_EQ(set.rangeIndex, 0);
        EXPECT_GE(quint32(set.fraction), previous) << v;
        previous = quint32(set.fraction);
    }
    EXPECT_EQ(previous, 65536u);

    // Setting the wrapped range places the value on the right side of the wrap.
    IcmyValues unused;
    LkelChangeSet changes;
    ParamSet low;
    low.rangeIndex = 0;
    low.fraction = 0;
    // Fraction 0 is the start, 240. The full fraction is 240 + 31 = 271, which has to drop 256 to
    // land on 15 in the lower part.
    editor->applyParamSets(changes, ParamTriple{11, low, &entry(11)->ranges[0]});
    EXPECT_EQ(param(wheel[0], 11).value, 240);
    low.fraction = 65536;
    editor->applyParamSets(changes, ParamTriple{11, low, &entry(11)->ranges[0]});
    EXPECT_EQ(param(wheel[0], 11).value, 15);
}

TEST_F(LiveEdit, ModeFunctionsRebuildTheirPairedRanges)
{
    std::map<quint32, Parameter> p;
    // "Rotate" carries a mode of its own. While function 14 is in it, function 15 loses "Dots" and
    // "Star" and offers one range, called "Rotate", over the full width of 255.
    p[14] = liveeditParam({liveeditRange(0, 99, "Fixed"), liveeditRange(100, 255, "Rotate", 0, 0x1C)});
    p[15] = liveeditParam({liveeditRange(0, 49, "Dots"), liveeditRange(50, 255, "Star")});
    p[10] = liveeditParam({liveeditRange(0, 127, "Wheel"), liveeditRange(128, 255, "Macro")});
    p[11] = liveeditParam({liveeditRange(0, 99, "Deep"), liveeditRange(200, 255, "Pale")});
    const auto e = addLiveFixture(addLiveModel(p));
    open({e[0]});
    std::vector<ComponentRange> ranges;
    editor->rangesOfComponent(15, ranges);
    EXPECT_EQ(ranges.size(), 2u);

    LkelChangeSet changes;
    ParamSet rotate;
    rotate.rangeIndex = 1;
    rotate.fraction = 0;
    // Bit 0x4 of the result tells the caller that the ranges of the paired function have changed.
    // Range indexes and entries of function 15 taken before this call no longer apply.
    const int bits = editor->applyParamSets(changes, ParamTriple{14, rotate, &entry(14)->ranges[1]});
    EXPECT_EQ(bits & 0x4, 0x4);
    editor->rangesOfComponent(15, ranges);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].name, "Rotate");
    EXPECT_EQ(ranges[0].width, 255);

    // Colour moves into the nearest range of its new set when the mode changes.
    LkelChangeSet colour;
    ParamSet mid;
    mid.rangeIndex = 0;
    mid.fraction = 65536;
    // The full fraction of "Deep", 0 to 99, stores 99 as the starting point for the two mode
    // changes below.
    editor->applyParamSets(colour, ParamTriple{11, mid, &entry(11)->ranges[0]});
    EXPECT_EQ(param(e[0], 11).value, 99);
    ParamSet macro;
    macro.rangeIndex = 1;
    macro.fraction = 0;
    EXPECT_EQ(editor->applyParamSets(colour, ParamTriple{10, macro, &entry(10)->ranges[1]}) & 0x4, 0x4);
    EXPECT_EQ(param(e[0], 11).value, 99) << "already inside a range of Colour";
    // A value between the ranges moves to the nearest one's start.
    editor->elementEdits().elements.at(e[0]).params.at(11).value = 150;
    ParamSet wheel;
    wheel.rangeIndex = 0;
    wheel.fraction = 0;
    LkelChangeSet back;
    EXPECT_EQ(editor->applyParamSets(back, ParamTriple{10, wheel, &entry(10)->ranges[0]}) & 0x4, 0x4);
    // 150 is 51 above the end of "Deep" and 50 below the start of "Pale", so "Pale" is nearer and
    // gives its low value, 200.
    EXPECT_EQ(param(e[0], 11).value, 200);
    EXPECT_EQ(back.size(), 2u) << "the mode and the moved colour";
    // 200 and 210 both lie in "Macro", 128 to 255. Without a change of mode range there is nothing
    // to rebuild, and the result is 0.
    EXPECT_EQ(editor->updatePairedRanges(*Archive::getObject<FixtureElement>(e[0], 0),
                                         Archive::getObject<FixtureModel>(Archive::getObject<Fixture>(
                                             Archive::getObject<FixtureElement>(e[0], 0)->fixtureId(), 0)->fixtureModelId(), 0)->elements[0],
                                         10, 200, 210), 0) << "same range";
}

TEST_F(LiveEdit, EditableComponentsFollowTheRequestAndTheLoadedScene)
{
    const auto dmx = addLiveFixture(addLiveModel(icmy(true), 0x0001));
    const auto dali = addLiveFixture(addLiveModel(icmy(false), 0x0001), 0);
    std::bitset<64> set;
    selection->selectOne(3, dmx[0], SelectionManager::Add);
    editor->rebuild();
    // The bitset has one bit for each function id. The selection alone is not enough: until a
    // scene is being edited, no function is offered.
    editor->editableComponents(0x5, set);
    EXPECT_TRUE(set.none()) << "no scene loaded";

    // Selects nothing new, so the DMX element from above stays selected and just the scene is
    // added. 0x1F then stands for functions 0 to 4.
    open({});
    editor->editableComponents(0x5, set);
    EXPECT_EQ(set.to_ulong(), 0x1Fu);
    selection->clear(3);
    selection->selectOne(3, dali[0], SelectionManager::Add);
    // The selection manager is changed first and the editor told afterwards. The element moves
    // from the DMX set to the DALI set, and each kind of request sees only its own set.
    editor->rebuildSelection();
    EXPECT_TRUE(editor->dmxSelection().none());
    EXPECT_TRUE(editor->daliSelection().test(dali[0]));
    editor->editableComponents(0x100, set);
    EXPECT_EQ(set.to_ulong(), 0x0Fu) << "DALI request: intensity and colour";
    editor->editableComponents(0x5, set);
    EXPECT_TRUE(set.none()) << "a DMX request over DALI elements";
}

TEST_F(LiveEdit, ColourEditorsSetAndRefreshTheWorkedExample)
{
    std::map<quint32, Parameter> p = icmy(false);
    p[7] = liveeditParam({liveeditRange(0, 255)}, 17);
    p[10] = liveeditParam({liveeditRange(0, 255)}, 3);
    const auto e = addLiveFixture(addLiveModel(p, 0x0001));
    open({e[0]});
    IcmyEditor icmyEditor(editor.get());
    int refreshes = 0;
    QObject::connect(&icmyEditor, &IcmyEditor::valuesChanged, [&] { ++refreshes; });
    icmyEditor.reload();
    // The model has no colour temperature, so that part of the editor stays off.
    EXPECT_EQ(icmyEditor.flags(), IcmyEditor::IntensityEditable | IcmyEditor::CmyEditable);
    EXPECT_EQ(icmyEditor.rangeIndex(0), 0);

    int looks = 0;
    QObject::connect(editor.get(), &Editor::lookModified, [&](int) { ++looks; });
    RGBData colour;
    colour.red = 128;
    colour.green = 64;
    colour.blue = 0;
    // The largest channel becomes the intensity, 128, and the colour is scaled up to full before
    // it is inverted. Red 128 of 128 gives cyan 0, green 64 of 128 is a half and gives magenta
    // 128, and blue 0 gives yellow 255.
    EXPECT_EQ(icmyEditor.setColour(colour) & 0x2, 0x2);
    // One colour writes several functions, but the change is announced once.
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(param(e[0], 0).value, 128);
    EXPECT_EQ(param(e[0], 1).value, 0);
    EXPECT_EQ(param(e[0], 2).value, 128);
    EXPECT_EQ(param(e[0], 3).value, 255);
    // Setting part of a group fills the rest of it with the model's default values, here 3 for
    // function 10, as its group is shared with the three colours.
    EXPECT_EQ(param(e[0], 10).value, 3) << "the unset colour-group function gets its default";
    EXPECT_EQ(param(e[0], 7).value, 17) << "intensity fills the unset strobe of its group";

    // Reads the colour back from the stored values and must arrive at the one that was set, so
    // scaling by the intensity and inverting are both undone.
    icmyEditor.refresh();
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(icmyEditor.colours().size(), 1);
    const RGBData shown = icmyEditor.colours()[0];
    EXPECT_EQ(shown.red, 128);
    EXPECT_EQ(shown.green, 64);
    EXPECT_EQ(shown.blue, 0);
    EXPECT_EQ(shown.alpha, 255);
    EXPECT_EQ(shown.temperature, 128);
    EXPECT_EQ(shown.mask, 31);
    EXPECT_EQ(icmyEditor.intensity().value(), 128);

    // Bit 0x2 of the result is set when a function gets a value it did not have before. The
    // intensity already had one, so the bit stays clear although the value changes.
    EXPECT_EQ(icmyEditor.setIntensity(255) & 0x2, 0) << "nothing set for the first time";
    EXPECT_EQ(param(e[0], 0).value, 255);

    struct Case { quint8 byte; quint32 fraction; };
    // A byte is stretched by 65536 / 255, a little over 257, so that 255 reaches the full 65536
    // exactly.
    for (const Case c : {Case{255, 65536}, Case{1, 257}, Case{0, 0}})
        EXPECT_EQ(colourByteToFraction(c.byte), c.fraction);
    // The way back rounds to the nearest byte: 128 * 255 / 65536 is 0.498 and gives 0, 129 gives
    // 0.502 and so 1, and 32768 gives 127.5, which goes up to 128.
    for (const Case c : {Case{0, 128}, Case{1, 129}, Case{255, 65536}, Case{128, 32768}})
        EXPECT_EQ(colourFractionToByte(c.fraction), c.byte);
    EXPECT_EQ(fractionToDaliLevel(0), 0);
    EXPECT_EQ(fractionToDaliLevel(32768), 128);
    EXPECT_EQ(fractionToDaliLevel(65536), 255);
}

TEST_F(LiveEdit, SpreadModesAndEffectDefaults)
{
    std::map<quint32, Parameter> p;
    p[0] = liveeditParam({liveeditRange(0, 255)});
    p[8] = liveeditParam({liveeditRange(0, 255)});
    p[9] = liveeditParam({liveeditRange(0, 255)});
    const auto e = addLiveFixture(addLiveModel(p, 0, 4));
    // Spreading places the elements by these positions, which the editor gets through the callback
    // from SetUp. They must be known before the spread is applied.
    for (int i = 0; i < 4; ++i)
        order[e[i]] = quint32(i);
    open({e[0], e[1], e[2], e[3]});
    LkelChangeSet changes;
    ParamSet spread;
    spread.rangeIndex = 0;
    spread.effectKind = 3;
    spread.cycle = 400;
    spread.spreadMode = 2;
    // With mode 2 the four elements share the cycle: each gets a length of 400 / 4 = 100 and
    // starts 100 after the one before it, at 0, 100, 200 and 300. The depth was not given and
    // becomes 32768.
    editor->applyParamSets(changes, ParamTriple{0, spread, &entry(0)->ranges[0]});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(param(e[i], 0).length, 100u) << i;
        EXPECT_EQ(param(e[i], 0).offset, quint32(i) * 100u) << i;
        EXPECT_EQ(param(e[i], 0).depth, 32768);
    }
    EXPECT_EQ(changes.size(), 4u);

    ParamSet pan;
    pan.effectKind = 2;
    // An effect on Pan without further values gets a depth of 8192, a quarter of what the
    // intensity got, and a cycle of 800. Without a spread the length is the whole cycle.
    editor->applyParamSets(changes, ParamTriple{8, pan, &entry(8)->ranges[0]});
    EXPECT_EQ(param(e[0], 8).depth, 8192);
    EXPECT_EQ(param(e[0], 8).cycle, 800u);
    EXPECT_EQ(param(e[0], 8).length, 800u);
    ParamSet panChange;
    panChange.depth = 1234;
    panChange.cycle = 300;
    panChange.spreadMode = 1;
    editor->applyParamSets(changes, ParamTriple{8, panChange, &entry(8)->ranges[0]});
    ParamSet tilt;
    tilt.effectKind = 4;
    // Tilt gives only its effect kind and keeps that, 4, while depth, cycle and spread come from
    // Pan. The cycle of 300 over four elements makes steps of 75, so the third element has offset
    // 150.
    editor->applyParamSets(changes, ParamTriple{9, tilt, &entry(9)->ranges[0]});
    EXPECT_EQ(param(e[2], 9).depth, 1234) << "the first effect on Tilt copies Pan";
    EXPECT_EQ(param(e[2], 9).cycle, 300u);
    EXPECT_EQ(param(e[2], 9).offset, 150u);
    EXPECT_EQ(param(e[2], 9).effectKind, 4u);

    ParamSet a, b;
    a.effectKind = b.effectKind = 0;
    a.cycle = 5;
    EXPECT_EQ(a, b) << "without an effect only range, fraction and layer count";
    a.effectKind = b.effectKind = 1;
    EXPECT_NE(a, b);
}

TEST_F(LiveEdit, WrappingMagentaOrYellowIsPlacedNotFatal)
{
    std::map<quint32, Parameter> p;
    // The wrapped "Full" range is the first of each function, so index 0 with fraction 0 must give
    // 240, where its upper part starts. Index 0 of the values stays empty below, because this
    // model has no intensity.
    for (quint32 f = 1; f <= 3; ++f)
        p[f] = liveeditParam({liveeditRange(0, 15, "Full"), liveeditRange(16, 239), liveeditRange(240, 255, "Full", ParamRange::Wrap)});
    const auto e = addLiveFixture(addLiveModel(p, 0x0001));
    open({e[0]});
    IcmyValues values;
    for (int f = 1; f <= 3; ++f) {
        values[f].rangeIndex = 0;
        values[f].fraction = 0;
    }
    EXPECT_NE(editor->applyIcmyValues(values, true, false), 0);
    for (quint32 f = 1; f <= 3; ++f)
        EXPECT_EQ(param(e[0], f).value, 240) << f;
}

TEST_F(LiveEdit, DirectColourSetsNamedFunctionsAndConvertsDaliWhite)
{
    // This hue table has no name and sits on function 1, Cyan, so the editor calls it "Red". The
    // one on function 7 has its own name, which wins over the function's "Strobe".
    HueTable red;
    red.functionId = 1;
    HueTable lime;
    lime.functionId = 7;
    lime.name = QStringLiteral("Lime");
    std::map<quint32, Parameter> p;
    p[1] = liveeditParam({liveeditRange(0, 65535)}, 0, Parameter::Ltp16);
    p[7] = liveeditParam({liveeditRange(0, 255)});
    const auto dmx = addLiveFixture(addLiveModel(p, 0x1000, 1, {red, lime}));
    std::map<quint32, Parameter> d;
    for (quint32 f : {0u, 1u, 2u, 3u, 5u, 6u})
        d[f] = liveeditParam({liveeditRange(0, 255)});
    const auto dali = addLiveFixture(addLiveModel(d, 0x2000), 3);
    // The DALI element starts with nothing but an overall level of 200 and no colour channels, so
    // setting one colour has to fill in the others.
    Look look;
    DaliEl plain;
    plain.setLevel(0, 200);
    look.setDaliElement(dali[0], plain);
    open({dmx[0], dali[0]}, look);

    EXPECT_TRUE(editor->directColourState().hasValue());
    DirectColourEditor direct(editor.get());
    direct.reload();
    ASSERT_TRUE(direct.isEnabled());
    std::vector<QString> names;
    for (const auto &entry : direct.editableFunctions())
        names.push_back(entry.name);
    // "Red" appears once although both models have it. The names of the DMX element come first,
    // then those the DALI element adds.
    EXPECT_EQ(names, (std::vector<QString>{"Red", "Lime", "Intensity", "Green", "Blue", "Amber", "White"}));

    direct.setValue(QStringLiteral("Red"), 200);
    // Red is stored on Cyan and therefore inverted: 255 - 200 = 55, and 55 * 257 = 14135 in the
    // 16-bit parameter.
    EXPECT_EQ(param(dmx[0], 1).value, 14135);
    EXPECT_TRUE(editor->elementEdits().elements.at(dmx[0]).directColour);
    EXPECT_EQ(direct.values().value(QStringLiteral("Red")), 200) << "both models agree";
    // The element becomes a set of colour channels: 2, 3, 5 and 6 start at 255, the colour that
    // was set goes to channel 1 as 55, and the overall level keeps its 200.
    const DaliEl &levels = editor->daliEdits().at(dali[0]);
    EXPECT_EQ(levels.levels.value(6), 255);
    EXPECT_EQ(levels.levels.value(5), 255);
    EXPECT_EQ(levels.levels.value(2), 255);
    EXPECT_EQ(levels.levels.value(3), 255);
    EXPECT_EQ(levels.levels.value(1), fractionToDaliLevel(14135)) << "the given level replaces its own";
    EXPECT_EQ(levels.levels.value(0), 200);
    EXPECT_TRUE(levels.colourChannels);
    EXPECT_TRUE(editor->commonFunctionFlag().value());
    direct.setValue(QStringLiteral("Nothing"), 3);

    // Leaving direct colour releases the direct-colour group; group 8 takes intensity too.
    IcmyValues none;
    // Even values with nothing set take the DMX element out of direct colour, which is what lets
    // the release below reach the colour group.
    editor->applyIcmyValues(none, false, false);
    EXPECT_FALSE(editor->elementEdits().elements.at(dmx[0]).directColour);
    // Function 7 is shown as "Lime", but its group is that of the intensity, so it keeps its
    // value. The DALI element loses its whole entry and not just its colour levels.
    EXPECT_EQ(editor->releaseGroup(8) & 0x2, 0x2);
    EXPECT_EQ(param(dmx[0], 1).state, ParamEdit::Released) << "colour group";
    EXPECT_TRUE(param(dmx[0], 7).isSet());
    EXPECT_FALSE(editor->daliEdits().count(dali[0]));
}

TEST_F(LiveEdit, MissingCacheEntriesAreReportedAndNothingStops)
{
    const auto e = addLiveFixture(addLiveModel(icmy(false), 0x0001));
    open({e[0]});
    // The element stays selected but loses its edits, so selection and table disagree. Collecting,
    // applying and releasing must each skip it with a message instead of throwing.
    editor->elementEdits().elements.erase(e[0]);
    testing::internal::CaptureStderr();
    std::vector<IcmyValues> list;
    editor->collectIcmyValues(list, true);
    IcmyValues values;
    values[0].rangeIndex = 0;
    values[0].fraction = 100;
    // Nothing was written, so the result is 0, whereas releasing reports 0x2 even with the element
    // skipped.
    EXPECT_EQ(editor->applyIcmyValues(values, false, false), 0);
    EXPECT_EQ(editor->releaseFunctions({0}), 0x2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(list.empty());
    for (const char *text : {"editor error - selected fixture element is not in dmx cache",
                             "editor error - edited fixture is not in dmx cache",
                             "editor error - selected fixture is not in dmx cache"})
        EXPECT_NE(err.find(text), std::string::npos) << text;
}

TEST_F(LiveEdit, IcmyEditorFollowsWhatTheSelectionCanEdit)
{
    // One row for each selection: which functions the model has, the colour that is set, and what
    // must be written. The functions missing from written are checked too and must stay unset.
    struct Case
    {
        const char *what;
        std::vector<quint32> functions;
        quint16 flags;
        bool namedFirstIntensityRange;
        RGBData colour;
        int editorFlags;
        int intensityRange;
        std::map<quint32, quint16> written;
        int colours;
    };
    auto rgb = [](quint8 r, quint8 g, quint8 b) {
        RGBData c;
        c.red = r;
        c.green = g;
        c.blue = b;
        return c;
    };
    // Without an intensity the colour is inverted as it is, so 128, 64, 0 gives 127, 191, 255.
    // Without yellow there is no colour at all, and cyan and magenta stay untouched. In the last
    // row 51 is a fifth of 255, so the value is a fifth of the way through 200 to 255, 200 + 11.
    const Case cases[] = {
        {"black", {0, 1, 2, 3}, 0x0001, false, rgb(0, 0, 0), 0x5, 0, {{0, 0}, {1, 255}, {2, 255}, {3, 255}}, 1},
        {"no intensity: unscaled colour", {1, 2, 3}, 0x0001, false, rgb(128, 64, 0), 0x4, -1,
         {{1, 127}, {2, 191}, {3, 255}}, 1},
        {"no yellow: no colour", {0, 1, 2}, 0x0001, false, rgb(255, 0, 0), 0x1, 0, {{0, 255}}, 0},
        {"the unnamed range is picked", {0}, 0, true, rgb(51, 0, 0), 0x1, 1, {{0, 200 + 11}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::map<quint32, Parameter> p;
        for (quint32 f : c.functions)
            p[f] = liveeditParam({liveeditRange(0, 255)});
        if (c.namedFirstIntensityRange)
            p[0] = liveeditParam({liveeditRange(0, 199, "Low"), liveeditRange(200, 255)});
        const auto e = addLiveFixture(addLiveModel(p, c.flags));
        // open adds to the selection, so the fixture of the row before would otherwise still be
        // edited along with the new one.
        selection->clear(3);
        open({e[0]});
        IcmyEditor icmyEditor(editor.get());
        icmyEditor.reload();
        EXPECT_EQ(icmyEditor.flags(), c.editorFlags);
        EXPECT_EQ(icmyEditor.rangeIndex(0), c.intensityRange);
        icmyEditor.setColour(c.colour);
        for (const auto &w : c.written)
            EXPECT_EQ(param(e[0], w.first).value, w.second) << w.first;
        for (quint32 f : c.functions)
            EXPECT_EQ(param(e[0], f).isSet(), c.written.count(f) == 1) << f;
        icmyEditor.refresh();
        EXPECT_EQ(icmyEditor.colours().size(), c.colours);
    }
}

TEST_F(LiveEdit, DirectColourNamesAreSharedAcrossModels)
{
    // A second function with the name "Amber" under another id. The editor joins by name, so the
    // two models give one entry with two functions, and setting it writes function 5 on one
    // fixture and 12 on the other.
    add(1, new Function(QStringLiteral("Amber"), 1 << 7), 12);
    HueTable first;
    first.functionId = 5;
    HueTable second;
    second.functionId = 12;
    const auto a = addLiveFixture(addLiveModel({{5, liveeditParam({liveeditRange(0, 255)})}}, 0x1000, 1, {first}));
    const auto b = addLiveFixture(addLiveModel({{12, liveeditParam({liveeditRange(0, 255)})}}, 0x1000, 1, {second}));
    const auto plain = addLiveFixture(addLiveModel({{5, liveeditParam({liveeditRange(0, 255)})}}));
    open({a[0], b[0]});
    DirectColourEditor direct(editor.get());
    std::vector<ValueLookup> shown;
    // Keeps each set of values the editor announces, so that the last one can be compared with
    // what was set.
    QObject::connect(&direct, &DirectColourEditor::valuesChanged, [&](const ValueLookup &v) { shown.push_back(v); });
    direct.reload();
    ASSERT_EQ(direct.editableFunctions().size(), 1u);
    EXPECT_EQ(direct.editableFunctions()[0].name, "Amber");
    EXPECT_EQ(direct.editableFunctions()[0].functions.size(), 2u);
    direct.setValue(QStringLiteral("Amber"), 100);
    EXPECT_EQ(param(a[0], 5).value, 100);
    EXPECT_EQ(param(b[0], 12).value, 100);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().value(QStringLiteral("Amber")), 100);

    // The edits are changed directly, without telling the direct editor, which then has to read
    // them again. A name whose functions hold 100 and 30 has no common value and is left out; once
    // both hold 30 it is back.
    editor->elementEdits().elements.at(b[0]).params.at(12).value = 30;
    direct.refreshFromEdits();
    EXPECT_FALSE(direct.values().contains(QStringLiteral("Amber"))) << "the models disagree";
    editor->elementEdits().elements.at(a[0]).params.at(5).value = 30;
    direct.reloadCommon();
    EXPECT_EQ(direct.values().value(QStringLiteral("Amber"), 0), 30) << "read again from the edits, the list kept";
    EXPECT_EQ(direct.editableFunctions().size(), 1u);

    std::vector<IcmyValues> list;
    editor->collectIcmyValues(list, true);
    EXPECT_TRUE(list.empty()) << "the first element is in direct colour";

    // This fixture has the same Amber function, but its model does not use direct colour. One such
    // element turns the editor off for the whole selection.
    selection->selectOne(3, plain[0], SelectionManager::Add);
    editor->rebuildSelection();
    direct.reload();
    EXPECT_FALSE(direct.isEnabled()) << "a mixed selection";
    EXPECT_TRUE(direct.editableFunctions().empty());
    EXPECT_TRUE(editor->directColourState().isMixed());
    direct.reloadCommon();
    EXPECT_TRUE(direct.values().isEmpty()) << "nothing to read without functions";
}

TEST_F(LiveEdit, DaliSelectionsTakeLevels)
{
    const auto dali = addLiveFixture(addLiveModel(icmy(true), 0x0001), 0);
    open({dali[0]});
    IcmyEditor icmyEditor(editor.get());
    icmyEditor.reload();
    EXPECT_EQ(icmyEditor.flags(), 0x7) << "the DALI request";
    RGBData c;
    c.red = 255;
    c.green = 0;
    c.blue = 0;
    // Full red makes the intensity 255, so nothing is scaled: cyan 0, magenta and yellow 255. The
    // result reports 0x2 because the element had no levels before.
    EXPECT_EQ(icmyEditor.setColour(c) & 0x2, 0x2) << "the element gets its levels";
    const DaliEl &levels = editor->daliEdits().at(dali[0]);
    EXPECT_EQ(levels.levels.value(0), 255);
    EXPECT_EQ(levels.levels.value(1), 0);
    EXPECT_EQ(levels.levels.value(2), 255);
    EXPECT_EQ(levels.levels.value(3), 255);
    EXPECT_FALSE(levels.levels.contains(4)) << "no temperature given";
    // Setting a colour this way keeps the ordinary colour levels; only the direct colour path
    // turns an element over to separate channels.
    EXPECT_FALSE(levels.colourChannels);
    icmyEditor.refresh();
    ASSERT_EQ(icmyEditor.colours().size(), 1);
    EXPECT_EQ(icmyEditor.colours()[0].red, 255);
    EXPECT_EQ(icmyEditor.colours()[0].green, 0);
    editor->releaseGroup(8);
    EXPECT_TRUE(editor->daliEdits().empty());
}

// The engine's live-edit playback, started for real.
class LiveEditEngine : public LiveEdit
{
protected:
    void SetUp() override
    {
        LiveEdit::SetUp();
        Archive::EditTransaction edit(db);
        // The default curves, crossfade paths and effect tables go into the project before a test
        // calls load, so the engine finds them when it reads the database.
        ensureDefaultDimmerCurves(db);
        ensureDefaultCrossfadePaths(db);
        ensureDefaultFxTables(db);
        edit.commit();
    }
    void TearDown() override
    {
        // The driver refers to the engine and goes first. The engine is shared by the whole
        // process, so it is unloaded while the database is still open and gets its standard
        // factories back for the tests that follow.
        driver.reset();
        PlaybackEngine::instance().unload();
        PlaybackEngine::instance().setFactories(PlaybackEngine::standardFactories());
        LiveEdit::TearDown();
    }
    void load()
    {
        PlaybackEngine &engine = PlaybackEngine::instance();
        // The factories must be in place before reload, which builds the engine's content with
        // them. The DALI output goes to a function that does nothing.
        engine.setFactories(standardPlaybackFactories([](const DaliAddress &) {}));
        engine.reload(QString(), false);
        engine.resume();
        driver = std::make_unique<EngineFrameDriver>(engine);
        driver->runFrame(100000 * 10);
        // The first frame runs at a large time, and the shift then brings the engine's clock back
        // to 0, so the tests can count from there.
        engine.shiftClock(-engine.clock());
    }
    // Continues from the frame in load: runTo(20) drives the frame at (100000 + 20) * 10. Pass
    // rising values so that time does not run backwards.
    void runTo(int64_t clock) { driver->runFrame(uint64_t(100000 + clock) * 10); }
    std::unique_ptr<EngineFrameDriver> driver;
};

TEST_F(LiveEditEngine, TheLivePlaybackHoldsTheEditAndAnswersTheOutput)
{
    HueTable green;
    green.functionId = 2;
    std::map<quint32, Parameter> p;
    p[2] = liveeditParam({liveeditRange(0, 255)});
    const auto e = addLiveFixture(addLiveModel(p, 0x1000, 1, {green}));
    load();
    open({e[0]});
    runTo(10);
    DirectColourEditor direct(editor.get());
    direct.reload();
    direct.setValue(QStringLiteral("Green"), 55);
    // The edit is made between frames. The frames after it let the engine take it over and put it
    // out before the live value is asked for.
    runTo(20);
    runTo(30);
    // The first part tells whether the engine has a live value for this element and function at
    // all; the second is the raw value, as stored in the edit.
    const auto live = PlaybackAPI::liveParamValue(e[0], 2);
    ASSERT_TRUE(live.first);
    EXPECT_EQ(live.second, param(e[0], 2).value);
    // Takes the values from the engine's output and not from the edits. It has to undo the
    // conversion done when setting, so that 55 comes back.
    direct.refreshFromOutput();
    EXPECT_EQ(direct.values().value(QStringLiteral("Green")), 55);
}

TEST_F(LiveEdit, RemappingConvertsEveryScene)
{
    std::map<quint32, Parameter> before;
    before[0] = liveeditParam({liveeditRange(0, 99), liveeditRange(100, 199)});
    before[15] = liveeditParam({liveeditRange(0, 255, "Dots")});
    before[7] = liveeditParam({liveeditRange(0, 255)});
    // The new model differs in two ways: the second intensity range shrinks from 100 to 199 down
    // to 10 to 30, and the gobo range has another name. Function 7 stays the same and so must its
    // value.
    std::map<quint32, Parameter> after = before;
    after[0] = liveeditParam({liveeditRange(0, 9), liveeditRange(10, 30)});
    after[15] = liveeditParam({liveeditRange(0, 255, "Stars")});
    const Archive::ObjectId oldModel = addLiveModel(before);
    const Archive::ObjectId newModel = addLiveModel(after);
    Archive::ObjectId changing = Archive::INVALID_OBJECT;
    // Only this fixture changes its model later, so its id is kept. The second one stays on the
    // old model and shows that its values are left alone.
    const auto a = addLiveFixture(oldModel, 255, &changing);
    const auto b = addLiveFixture(oldModel);
    const auto dali = addLiveFixture(oldModel, 0);

    std::vector<Archive::ObjectId> scenes;
    for (int i = 0; i < 3; ++i) {
        Look look;
        // The last scene's intensity lies in no range of the old model.
        look.appendElement(liveeditLkel(a[0], 0, quint16(i == 2 ? 250 : 150 + i)));
        look.appendElement(liveeditLkel(a[0], 7, 77));
        look.appendElement(liveeditLkel(a[0], 15, 5));
        look.appendElement(liveeditLkel(b[0], 0, quint16(40 + i)));
        look.appendElement(liveeditLkel(b[0], 15, 9));
        look.appendElement(liveeditLkel(dali[0], 0, 1));
        // There is no element 1999; it stands for programming left behind by a deleted fixture.
        look.appendElement(liveeditLkel(1999, 0, 1));
        look.setFadeTime(120);
        DaliEl levels;
        levels.setLevel(0, 9);
        look.setDaliElement(dali[0], levels);
        auto *scene = new StaticScene;
        scene->id = UserObjectId(quint32(i + 1), QString());
        scene->look = look;
        scenes.push_back(add(StaticScene::ARRAY_ID, scene));
    }
    std::map<Archive::ObjectId, Look> previous;
    std::vector<Archive::ObjectId> rebuild;
    {
        // The model change and the remapping share one transaction, so the scenes are converted
        // from the old model to the new one together with the change. The looks as they were come
        // back by scene id.
        Archive::EditTransaction edit(db);
        Archive::editObject<Fixture>(changing, db)->changeFixtureModel(newModel, db);
        previous = remapStaticSceneLooks(&rebuild, db);
        edit.commit();
    }
    EXPECT_EQ(rebuild, scenes);
    ASSERT_EQ(previous.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Look &look = Archive::getObject<StaticScene>(scenes[size_t(i)], db)->look;
        // The returned looks are the untouched ones and still have all seven entries, including
        // those the new looks drop.
        EXPECT_EQ(previous.at(scenes[size_t(i)]).elements().size(), 7);
        std::map<std::pair<quint32, quint32>, quint16> values;
        for (const Lkel &l : look.elements())
            values[{l.fixelId(), l.channel()}] = l.rawValue();
        EXPECT_EQ(values.size(), 4u) << "the differing gobo, the DALI and the deleted element are dropped";
        // Position in the range is kept, not the number: 150 lies 50 / 99 into 100 to 199, and the
        // same way into 10 to 30 is about 20. The 250 of the last scene has no range to convert
        // from and passes through unchanged.
        EXPECT_EQ(values.at({a[0], 0}), i == 2 ? 250 : liveeditRange(10, 30).valueAt(liveeditRange(100, 199).fractionOf(quint16(150 + i))));
        EXPECT_EQ(values.at({a[0], 7}), 77);
        EXPECT_FALSE(values.count({a[0], 15}));
        EXPECT_EQ(values.at({b[0], 0}), 40 + i) << "an unchanged fixture keeps its programming";
        EXPECT_EQ(values.at({b[0], 15}), 9);
        EXPECT_EQ(look.fadeTime(), 120);
        EXPECT_EQ(look.daliElements().at(dali[0]).levels.value(0), 9);
    }

}

TEST_F(LiveEdit, TheTableLoadsPastStaleElementsAndRefusesAnElementBeyondItsModel)
{
    const auto a = addLiveFixture(addLiveModel({{0, liveeditParam({liveeditRange(0, 255)})}}));
    const auto b = addLiveFixture(addLiveModel({{0, liveeditParam({liveeditRange(0, 255)})}, {3, liveeditParam({liveeditRange(0, 255)})}}));
    ElementEditTable table;
    table.build(db);
    ASSERT_EQ(table.elements.size(), 2u);
    QVector<Lkel> lkels;
    lkels.append(liveeditLkel(a[0], 0, 10));
    // Two of the four entries have no place in the table: an element that does not exist and
    // function 1, which the second model lacks. The values 10 and 13 on either side of them must
    // still be loaded.
    lkels.append(liveeditLkel(a[0] + 1000, 0, 11));
    lkels.append(liveeditLkel(b[0], 1, 12));
    lkels.append(liveeditLkel(b[0], 3, 13));
    QVector<Lkel> sorted = lkels;
    // Loading walks the entries and the table side by side, so the entries have to be in the order
    // of LkelChangeSet.
    std::sort(sorted.begin(), sorted.end(), LkelChangeSet::Order());
    table.loadLook(sorted, false, db);
    Look written;
    table.writeLook(written);
    EXPECT_EQ(written.elements().size(), 2) << "a stale element does not stop the cursor";
    // Drops the values but keeps the elements and their parameters, so another look can be loaded
    // without building again; clear, further down, empties the table itself.
    table.clearValues();
    EXPECT_FALSE(table.elements.at(b[0]).params.at(3).isSet());
    table.loadLook(QVector<Lkel>(), false, db);
    EXPECT_TRUE(table.elements.at(a[0]).untouched);
    // The look still holds the two entries written before. Writing replaces them, so a table
    // without values leaves it empty.
    table.writeLook(written);
    EXPECT_TRUE(written.elements().isEmpty());
    table.clear();
    EXPECT_TRUE(table.elements.empty());

    Archive::ObjectId fixture = Archive::INVALID_OBJECT;
    addLiveFixture(addLiveModel({{0, liveeditParam({liveeditRange(0, 255)})}}, 0, 2), 255, &fixture);
    {
        Archive::EditTransaction edit(db);
        auto shrunk = Archive::editObject<FixtureModel>(Archive::getObject<Fixture>(fixture, db)->fixtureModelId(), db);
        // The fixture still has two elements while its model is cut to one, so the second
        // element's index points past the end. Building must throw here and not read beyond the
        // list. The edit is not committed.
        shrunk->elements.resize(1);
        EXPECT_THROW(table.build(db), std::out_of_range);
    }
}

} // namespace
