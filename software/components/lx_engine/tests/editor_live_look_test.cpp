/*
 * Exercises the look editor from single parameter records up to a running playback engine. A look
 * is a list of Lkel records, four packed words for one function of one element, and the editor
 * unpacks them into ParamEdit entries cached per element and function. Most cases build fixtures
 * in a scratch project, let the editor rebuild its cache from them, load a look and then compare
 * what it writes back or which signals it sent. The cache has to be rebuilt before a look is
 * loaded, because values find their place through the elements and functions it holds. Signals are
 * gathered as strings in one shared list, so their order is checked along with their content.
 */
#include "playback_project.h"

#include "lx_engine/editor/editor.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/function.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <QElapsedTimer>
#include <QMetaMethod>

#include <gtest/gtest.h>

#include <map>

namespace {

// Goes through ParamEdit::toLkel, so expected records are packed by the same code as the editor's
// own. Layer and effect keep their defaults, which makes the result a plain value on layer 0.
Lkel editorLkel(quint32 element, quint32 function, quint16 value)
{
    ParamEdit edit;
    edit.state = ParamEdit::Set;
    edit.value = value;
    Lkel lkel;
    edit.toLkel(lkel, element, function);
    return lkel;
}

// The unset value is 0xFFFF and not 0, so a zero value cannot be taken for an empty record by its
// value alone; the state tells whether it is set.
TEST(EditorParamEdit, UnsetIsFullValueWithEveryOtherFieldZero)
{
    ParamEdit edit;
    EXPECT_EQ(edit.value, 0xFFFF);
    EXPECT_EQ(edit.state, 0);
    EXPECT_EQ(edit.layer, 0);
    EXPECT_EQ(edit.effectKind, 0u);
    EXPECT_EQ(edit.depth, 0);
    edit.value = 3;
    edit.state = ParamEdit::Set | ParamEdit::EffectValid;
    edit.flagC = true;
    // The value, both state bits and a flag were changed above, and clear() has to undo them
    // together for the record to equal a fresh one.
    edit.clear();
    EXPECT_EQ(edit, ParamEdit());
}

// Packs each case, checks the bits of the four words by hand, then unpacks into a fresh record.
// Checking both directions matters: a matching mistake in toLkel and fromLkel would survive a
// round trip but not the bit checks.
TEST(EditorParamEdit, LookElementBitLayoutAndRoundTrip)
{
    struct Case
    {
        quint32 effect;
        // Wider than the stored byte on purpose, so that inputs above 65535 can be tried.
        qint32 depth;
        quint8 storedDepth;
        // What unpacking returns: the stored byte moved up by eight bits, with the low byte lost.
        qint32 depthBack;
    };
    // Depth is stored as its high byte: 0x1234 becomes 0x12 and comes back as 0x1200. 65535 gives
    // 255, and the larger 65536 and 200000 are held at 255 instead of wrapping; 65536 cut to its
    // low 16 bits would have stored 0. Effect 31 fills the five-bit field.
    const Case cases[] = {{0, 0, 0, 0}, {5, 0x1234, 0x12, 0x1200}, {31, 65535, 255, 0xFF00}, {7, 65536, 255, 0xFF00},
                          {2, 200000, 255, 0xFF00}};
    for (const Case &c : cases) {
        ParamEdit edit;
        edit.state = ParamEdit::Set;
        edit.value = 0xABCD;
        edit.layer = 9;
        edit.effectKind = c.effect;
        edit.depth = c.depth;
        // These effect fields are filled in for effect 0 too, so that case shows they are left out
        // of the record and not merely zero to begin with.
        edit.cycle = 300;
        edit.offset = 20;
        edit.length = 4000;
        edit.spreadMode = 3;
        edit.direction = 5;
        edit.flagA = true;
        edit.flagC = true;
        Lkel lkel;
        edit.toLkel(lkel, 0x0123, 42);
        // Word 0 carries the element in its low 16 bits and the layer in its top four.
        EXPECT_EQ(lkel.word(0) & 0xFFFF, 0x0123u);
        EXPECT_EQ(lkel.word(0) >> 28, 9u);
        // Word 1 carries the function in bits 0 to 7, the release mark in bits 8 to 11, the spread
        // mode in bits 12 to 15 and the value in the upper half.
        EXPECT_EQ(lkel.word(1) & 0xFF, 42u);
        EXPECT_EQ(lkel.word(1) >> 16, 0xABCDu);
        EXPECT_EQ((lkel.word(1) >> 8) & 0xF, 0u) << "a value, not a release";
        if (c.effect == 0) {
            EXPECT_EQ(lkel.word(2), 0u) << "a plain value writes no effect fields";
            EXPECT_EQ(lkel.word(3), 0u);
        } else {
            EXPECT_EQ((lkel.word(2) >> 8) & 0x1F, c.effect);
            EXPECT_EQ(lkel.word(3) & 0xFF, c.storedDepth) << c.depth;
            EXPECT_EQ((lkel.word(1) >> 12) & 0xF, 3u);
            EXPECT_EQ((lkel.word(2) >> 5) & 0x7, 5u);
            // The mask 0x13 picks the three flag bits 0, 1 and 4. With flagA and flagC set and
            // flagB clear, bits 0 and 4 are on and bit 1 is off, giving 0x11.
            EXPECT_EQ(lkel.word(2) & 0x13, 0x11u);
        }
        ParamEdit back;
        back.fromLkel(lkel);
        EXPECT_EQ(back.value, 0xABCD);
        EXPECT_EQ(back.layer, 9);
        EXPECT_EQ(back.effectKind, c.effect);
        if (c.effect) {
            // EffectValid is not set by the caller before packing; unpacking derives it from an
            // effect kind other than 0.
            EXPECT_EQ(back.state, ParamEdit::Set | ParamEdit::EffectValid);
            EXPECT_EQ(back.depth, c.depthBack);
            EXPECT_EQ(back.cycle, 300u);
            EXPECT_EQ(back.offset, 20u);
            EXPECT_EQ(back.length, 4000u);
            EXPECT_EQ(back.spreadMode, 3);
            EXPECT_EQ(back.direction, 5);
            EXPECT_TRUE(back.flagA);
            EXPECT_FALSE(back.flagB);
            EXPECT_TRUE(back.flagC);
        } else {
            EXPECT_EQ(back.state, ParamEdit::Set);
        }
    }

    Lkel release;
    ParamEdit::releaseLkel(release, 0x0456, 7);
    EXPECT_EQ(release.word(0), 0x0456u);
    // 0x0107 is function 7 in the low byte and 1 in bits 8 to 11, the mark of a release. The value
    // half stays 0.
    EXPECT_EQ(release.word(1), 0x0107u);
    ParamEdit released;
    // A value set beforehand shows that unpacking a release leaves the value alone, although the
    // record's own value half is 0.
    released.value = 12;
    released.fromLkel(release);
    EXPECT_EQ(released.state, ParamEdit::Released);
    EXPECT_EQ(released.value, 12) << "a release changes nothing else";
}

// Covers the summary of one value over several items: none before the first add, the value while
// all adds agree, mixed once one differs.
TEST(EditorParamEdit, CommonValueIsNoneOneOrMixed)
{
    CommonValue<int> common;
    EXPECT_TRUE(common.isNone());
    common.add(4);
    common.add(4);
    EXPECT_TRUE(common.hasValue());
    EXPECT_EQ(common.value(), 4);
    common.add(5);
    EXPECT_TRUE(common.isMixed());
    // Mixed is final: adding 4 again, the value first seen, does not bring back a common value.
    common.add(4);
    EXPECT_TRUE(common.isMixed());
}

// The live-edit playback of this fixture remembers the looks it is given, and
// its elements answer from them, as the engine's per-element state would.
class EditorLivePlayback : public PlaybackBase
{
public:
    // Merges the look into the stored values by element and function. Nothing is erased, so a
    // later look holding one changed parameter leaves the earlier ones standing, which the partial
    // sends of the editor rely on.
    void buildLiveLook(const Look &look, int32_t) override
    {
        // Looks may arrive before the test has handed over its log, hence the null check.
        if (log)
            log->push_back("look");
        for (const Lkel &lkel : look.elements())
            values[{lkel.fixelId(), lkel.channel()}] = lkel.rawValue();
        ++looks;
    }
    // Keyed by element id, then function, the same pair EditorLiveElement looks up.
    std::map<std::pair<quint32, quint32>, quint16> values;
    int looks = 0;
    // Not owned. It points at the log shared with EditorLiveSpaces, so attachments and looks end
    // up in one sequence.
    std::vector<std::string> *log = nullptr;
};

// Writes each attachment to the log as "attach" and the space number, for instance "attach7",
// which lets a test see whether it came before the first look.
class EditorLiveSpaces : public AbstractSpaceEngine
{
public:
    explicit EditorLiveSpaces(std::vector<std::string> *log) : m_log(log) {}
    void attachPlayback(uint32_t space, PlaybackBase *) override { m_log->push_back("attach" + std::to_string(space)); }

private:
    // Not owned; the vector has to outlive this object, which the engine holds.
    std::vector<std::string> *m_log;
};

class EditorLiveElement : public PlayFixElementBase
{
public:
    using PlayFixElementBase::PlayFixElementBase;
    // Fills in edit and returns true when the playback has a value for this element and function.
    // On both failing paths edit is left as the caller passed it.
    bool liveParamState(const PlaybackBase *playback, uint32_t functionId, ParamEdit &edit) const override
    {
        // Other playbacks are plain PlaybackBase objects, and a null pointer also casts to null,
        // so both answer false.
        const auto *live = dynamic_cast<const EditorLivePlayback *>(playback);
        if (!live)
            return false;
        const auto it = live->values.find({elementId(), functionId});
        if (it == live->values.end())
            return false;
        edit.state = ParamEdit::Set;
        edit.value = it->second;
        return true;
    }
};

// Gives each test a project database, a selection, an editor and a list of the signals the editor
// sent. The selection is not wired to the editor here; tests that need this connect it or call
// rebuildSelection() themselves.
class EditorProject : public PlaybackTest::Project
{
protected:
    void SetUp() override
    {
        PlaybackTest::Project::SetUp();
        PlaybackTest::application();
        // Array 3 holds fixture elements and array 6 static scenes, as the selections made below
        // show.
        selection = std::make_unique<SelectionManager>(
            std::vector<std::pair<Archive::ArrayId, uint32_t>>{{3, 2000}, {6, 4000}});
        editor = Editor::create(selection.get(), [](quint32) { return 0u; });
        // Short enough for a test to wait it out; FadeTimeEditsAreNumberedInBursts waits 400 ms
        // against these 200.
        editor->setSequenceInterval(200);
        QObject::connect(editor.get(), &Editor::lookModified, [this](int n) { events.push_back("modified" + std::to_string(n)); });
        QObject::connect(editor.get(), &Editor::rebuildEditorRequest, [this] { events.push_back("rebuild"); });
        // The cast to a signed number makes INVALID_OBJECT read as "scene-1".
        QObject::connect(editor.get(), &Editor::staticSceneChanged,
                         [this](Archive::ObjectId id) { events.push_back("scene" + std::to_string(qint32(id))); });
    }
    void TearDown() override
    {
        // The editor goes before the project it reads from, and also before the events list and
        // the selection it points to.
        editor.reset();
        PlaybackTest::Project::TearDown();
    }

    // A model with one element of the given functions and flags.
    Archive::ObjectId addEditorModel(const std::vector<quint32> &functions, quint16 flags = 0)
    {
        auto *model = new FixtureModel;
        model->spec.name = QStringLiteral("Editor model");
        model->spec.geometry.append({0, 0});
        FixtureModelElement element;
        element.name = QStringLiteral("Head");
        element.flags = flags;
        element.patchPoints.append(PatchPointData{0, 1});
        for (quint32 f : functions)
            element.parameters.insert(f, Parameter());
        model->elements.append(element);
        return add(34, model);
    }

    // Creates a fixture of the model and returns the id of its first element, the number that
    // looks use. The fixture's own id is a different one and comes back through fixtureId when
    // asked for.
    quint32 addEditorFixture(Archive::ObjectId model, quint8 daliKind = 255, Archive::ObjectId *fixtureId = nullptr)
    {
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        // The handle takes over the raw pointer, while the pointer itself stays in use for the
        // calls below.
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        // The fixture is added first and given its model after that, within the same transaction;
        // the element id can be read before the commit.
        fixture->setFixtureModel(model, db);
        fixture->setDaliColourKind(daliKind);
        const quint32 element = fixture->elementIds().value(0);
        edit.commit();
        if (fixtureId)
            *fixtureId = id;
        return element;
    }

    Archive::ObjectId addSceneWithLook(const Look &look)
    {
        auto *scene = new StaticScene;
        scene->id = UserObjectId(1, QString());
        scene->look = look;
        return add(StaticScene::ARRAY_ID, scene);
    }

    // Declared before the editor, so it is destroyed after it; the editor was created with a raw
    // pointer to it.
    std::unique_ptr<SelectionManager> selection;
    std::unique_ptr<Editor> editor;
    std::vector<std::string> events;
};

// Pins the position of each signal in the meta object, not just its name. Moc lists signals ahead
// of other methods in declaration order, so moving or inserting one shifts the indices.
TEST(EditorSignals, DeclaredInTheirListenersOrder)
{
    const QMetaObject &meta = Editor::staticMetaObject;
    const char *names[] = {"lookModified", "rebuildEditorRequest", "staticSceneChanged", "reloaded"};
    for (int i = 0; i < 4; ++i) {
        // methodOffset() skips the methods inherited from the base classes, so index 0 is the
        // first signal of Editor itself.
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        EXPECT_EQ(method.methodType(), QMetaMethod::Signal) << i;
        EXPECT_EQ(method.name(), QByteArray(names[i])) << i;
    }
}

// Function 6 occurs in the DALI fixture alone and 9 in the second model alone. The DALI fixture
// therefore counts towards the used functions although it gets no entry among the element edits.
TEST_F(EditorProject, RebuildFillsTheUsedFunctionsAndTheDmxCache)
{
    const quint32 rgb = addEditorFixture(addEditorModel({0, 1, 2, 3, 4}));
    const quint32 generated = addEditorFixture(addEditorModel({1, 2, 3, 9}, 0x0004));
    const quint32 withHue = addEditorFixture(addEditorModel({1, 2, 3}, 0x1004));
    const quint32 dali = addEditorFixture(addEditorModel({0, 6}), 0);
    Archive::ObjectId orphanFixture = Archive::INVALID_OBJECT;
    addEditorFixture(addEditorModel({5}), 255, &orphanFixture);
    {
        // A fixture whose model has gone is passed over.
        Archive::EditTransaction edit(db);
        auto fixture = Archive::editObject<Fixture>(orphanFixture, db);
        // No model has the id 9999, so the fixture stays in the project with a reference that
        // leads nowhere. Function 5 was used by this fixture alone, which makes it the witness.
        fixture->reassignFixtureModel(9999, db);
        edit.commit();
    }

    EXPECT_EQ(Editor::instance(), editor.get());
    editor->reload();
    const bitvector &used = editor->usedFunctions();
    EXPECT_EQ(used.size(), 64u);
    for (quint32 f : {0u, 1u, 2u, 3u, 4u, 6u, 9u})
        EXPECT_TRUE(used.test(f)) << f;
    EXPECT_FALSE(used.test(5)) << "the fixture without a model adds nothing";
    EXPECT_FALSE(used.test(7));

    const auto &elements = editor->elementEdits().elements;
    ASSERT_TRUE(elements.count(rgb));
    EXPECT_EQ(elements.at(rgb).params.size(), 5u);
    EXPECT_TRUE(elements.at(rgb).untouched);
    EXPECT_EQ(elements.at(generated).params.size(), 4u) << "the cache keeps every function";
    EXPECT_TRUE(elements.count(withHue));
    EXPECT_FALSE(elements.count(dali)) << "DALI fixtures are edited through their levels";
    EXPECT_EQ(events, (std::vector<std::string>{"rebuild"}));

    editor->reset();
    EXPECT_TRUE(editor->elementEdits().elements.empty());
    EXPECT_FALSE(editor->usedFunctions().any());
    EXPECT_EQ(editor->fadeTime(), Editor::NO_FADE_TIME);
    EXPECT_EQ(editor->staticScene(), Archive::INVALID_OBJECT);
}

// Loads a look with plain values, an effect, fade time, skew and DALI levels, and expects the
// editor to write an equal one. Records are appended by rising element and function, the order in
// which the written look has to match.
TEST_F(EditorProject, LoadingAndWritingALookReproducesIt)
{
    const quint32 a = addEditorFixture(addEditorModel({0, 1, 2, 3}));
    const quint32 b = addEditorFixture(addEditorModel({0, 8, 9}));
    const quint32 c = addEditorFixture(addEditorModel({0}));
    editor->rebuild();

    Look look;
    look.appendElement(editorLkel(a, 0, 0x8000));
    look.appendElement(editorLkel(a, 2, 0x0100));
    ParamEdit effect;
    effect.state = ParamEdit::Set;
    effect.value = 77;
    effect.effectKind = 4;
    // The low byte is zero, so the eight-bit storage loses nothing: 0x4000 is kept as 0x40 and
    // returns as 0x4000.
    effect.depth = 0x4000;
    effect.cycle = 150;
    effect.offset = 3;
    effect.length = 12;
    effect.flagB = true;
    Lkel effectLkel;
    effect.toLkel(effectLkel, b, 8);
    look.appendElement(effectLkel);
    look.setFadeTime(250);
    look.setSkew(2, 1, 3, 4);
    DaliEl levels;
    levels.setLevel(0, 200);
    levels.option = 6;
    // The id belongs to none of the fixtures added here; DALI levels are kept apart from the
    // element cache, so c itself stays untouched.
    look.setDaliElement(c + 50, levels);

    editor->loadEditFromLook(look);
    EXPECT_EQ(editor->fadeTime(), 250);
    EXPECT_FALSE(editor->elementEdits().elements.at(a).untouched);
    EXPECT_TRUE(editor->elementEdits().elements.at(c).untouched);
    EXPECT_FALSE(editor->elementEdits().elements.at(a).params.at(1).isSet());
    EXPECT_EQ(editor->elementEdits().elements.at(b).params.at(8).effectKind, 4u);

    Look written;
    editor->writeEditToLook(written, false);
    EXPECT_EQ(written, look);
    for (int i = 0; i < 3; ++i)
        editor->loadEditFromLook(look);
    // The three are functions 0 and 2 of a and function 8 of b. Four loads without resetting the
    // count would have made it 12.
    EXPECT_EQ(editor->elementEdits().count, 3u) << "repeated loads do not pile up the count";

    Look immediate;
    // With true, the fade time and the DALI option are written as 0 while the element records stay
    // the same.
    editor->writeEditToLook(immediate, true);
    EXPECT_EQ(immediate.fadeTime(), 0);
    ASSERT_EQ(immediate.daliElements().size(), 1u);
    EXPECT_EQ(immediate.daliElements().begin()->second.option, 0);
    EXPECT_EQ(immediate.elements(), look.elements());
}

// A release loads as a state of its own, distinct from unset, but writing passes over it, so one
// of the two records remains.
TEST_F(EditorProject, ReleasedAndUntouchedParametersAreNotWritten)
{
    const quint32 a = addEditorFixture(addEditorModel({0, 1}));
    editor->rebuild();
    Look look;
    Lkel release;
    ParamEdit::releaseLkel(release, a, 0);
    look.appendElement(release);
    look.appendElement(editorLkel(a, 1, 9));
    editor->loadEditFromLook(look);
    EXPECT_EQ(editor->elementEdits().elements.at(a).params.at(0).state, ParamEdit::Released);
    Look written;
    editor->writeEditToLook(written, false);
    ASSERT_EQ(written.elements().size(), 1);
    EXPECT_EQ(written.elements()[0], editorLkel(a, 1, 9));
}

// Loading walks records and cache side by side, so it must step over records without a counterpart
// and go on with the next one.
TEST_F(EditorProject, BadLooksLoadWhatTheyCanAndKeepTheRest)
{
    const quint32 a = addEditorFixture(addEditorModel({0, 2, 5}));
    const quint32 b = addEditorFixture(addEditorModel({0}));
    editor->rebuild();

    // Function 1 is not in a's definition; functions after it still load.
    Look foreign;
    foreign.appendElement(editorLkel(a, 0, 10));
    foreign.appendElement(editorLkel(a, 1, 11));
    foreign.appendElement(editorLkel(a, 2, 12));
    foreign.appendElement(editorLkel(a, 5, 15));
    foreign.appendElement(editorLkel(1900, 0, 99));
    editor->loadEditFromLook(foreign);
    const auto &params = editor->elementEdits().elements.at(a).params;
    EXPECT_EQ(params.at(0).value, 10);
    EXPECT_EQ(params.at(2).value, 12);
    EXPECT_EQ(params.at(5).value, 15);
    Look written;
    editor->writeEditToLook(written, false);
    // Functions 0, 2 and 5 of a remain out of five records.
    EXPECT_EQ(written.elements().size(), 3) << "the unknown function and the missing element are dropped";

    // Out of order: what stands behind a higher element is lost; the rest loads.
    Look shuffled;
    shuffled.appendElement(editorLkel(b, 0, 20));
    shuffled.appendElement(editorLkel(a, 5, 21));
    shuffled.appendElement(editorLkel(a, 0, 22));
    // Function 5 of a held 15 from the look before. It is unset now, so a load replaces the former
    // edit and does not merge into it.
    editor->loadEditFromLook(shuffled);
    EXPECT_FALSE(editor->elementEdits().elements.at(a).params.at(5).isSet());
    EXPECT_FALSE(editor->elementEdits().elements.at(a).params.at(0).isSet());
    EXPECT_EQ(editor->elementEdits().elements.at(b).params.at(0).value, 20);
}

// One Look object serves both directions: each swap loads it and leaves the replaced state in it,
// so a second swap restores the first state exactly.
TEST_F(EditorProject, ExchangeLookSwapsTheStatesForUndoAndRedo)
{
    const quint32 a = addEditorFixture(addEditorModel({0}));
    editor->rebuild();
    Look first;
    first.appendElement(editorLkel(a, 0, 100));
    first.setFadeTime(300);
    DaliEl levels;
    levels.setLevel(0, 50);
    levels.option = 9;
    first.setDaliElement(1500, levels);
    editor->loadEditFromLook(first);

    Look stored;
    stored.appendElement(editorLkel(a, 0, 200));
    stored.setFadeTime(40);
    // A copy is needed because swapLook() overwrites its argument.
    const Look storedCopy = stored;
    editor->swapLook(stored);
    EXPECT_EQ(stored, first) << "the caller now holds the state before";
    EXPECT_EQ(editor->fadeTime(), 40);
    EXPECT_EQ(editor->elementEdits().elements.at(a).params.at(0).value, 200);
    // The stored look had no DALI levels, and the swap drops those of the first look instead of
    // keeping them.
    EXPECT_TRUE(editor->daliEdits().empty());

    editor->swapLook(stored);
    EXPECT_EQ(stored, storedCopy);
    EXPECT_EQ(editor->fadeTime(), 300);
    ASSERT_EQ(editor->daliEdits().size(), 1u);
    EXPECT_EQ(editor->daliEdits().at(1500).option, 9) << "the DALI fade code comes back";
}

TEST_F(EditorProject, StaticScenesLoadAndSignalInOrder)
{
    const quint32 a = addEditorFixture(addEditorModel({0}));
    Look look;
    look.appendElement(editorLkel(a, 0, 0x4000));
    const Archive::ObjectId scene = addSceneWithLook(look);
    editor->rebuild();
    events.clear();

    // Sets the live space and the scene in one call. The rebuild signal comes first and the scene
    // signal second, when the new values are already loaded.
    editor->editStaticScene(3, scene);
    EXPECT_EQ(editor->liveSpace(), 3u);
    EXPECT_TRUE(editor->isLoaded());
    EXPECT_EQ(editor->elementEdits().elements.at(a).params.at(0).value, 0x4000);
    EXPECT_EQ(events, (std::vector<std::string>{"rebuild", "scene" + std::to_string(scene)}));

    events.clear();
    editor->setStaticScene(scene);
    EXPECT_TRUE(events.empty()) << "the current scene again changes nothing";

    // No scene has this id. The editor falls back to no scene, clears the loaded values and still
    // sends both signals.
    editor->setStaticScene(777);
    EXPECT_EQ(editor->staticScene(), Archive::INVALID_OBJECT);
    EXPECT_FALSE(editor->isLoaded());
    EXPECT_FALSE(editor->elementEdits().elements.at(a).params.at(0).isSet());
    EXPECT_EQ(events, (std::vector<std::string>{"rebuild", "scene-1"}));

    // Two selected scenes mean none; one selected scene is edited.
    events.clear();
    selection->selectOne(6, scene, SelectionManager::Replace);
    EXPECT_EQ(editor->staticScene(), Archive::INVALID_OBJECT) << "not connected yet";
    QObject::connect(selection.get(), &SelectionManager::selectionChanged, editor.get(),
                     [this](const IdChangeSet &removed, const IdChangeSet &added) {
                         // The signal passes removed before added and the slot takes them the
                         // other way round. Both have the same type, so a direct connection would
                         // compile and swap their meaning.
                         editor->onSelectionChanged(added, removed);
                     });
    selection->selectOne(6, scene, SelectionManager::Replace);
    // The scene was already selected before the connection was made. Clearing first turns the next
    // selection into a real change that reaches the slot.
    selection->clear(6);
    selection->selectOne(6, scene, SelectionManager::Replace);
    EXPECT_EQ(editor->staticScene(), scene);
    const Archive::ObjectId other = addSceneWithLook(Look());
    selection->selectOne(6, other, SelectionManager::Add);
    EXPECT_EQ(editor->staticScene(), Archive::INVALID_OBJECT);

    selection->selectOne(3, a, SelectionManager::Replace);
    EXPECT_TRUE(editor->dmxSelection().test(a));
    EXPECT_EQ(events.back(), "rebuild");
}

// Listeners get a number with each modification, and edits sharing a number belong to one burst. A
// changed fade time, a pause longer than the interval and a new target each start the next number.
TEST_F(EditorProject, FadeTimeEditsAreNumberedInBursts)
{
    addEditorFixture(addEditorModel({0}));
    editor->rebuild();
    events.clear();
    // Setting the value already held sends nothing and uses up no number.
    editor->setFadeTime(editor->fadeTime());
    EXPECT_TRUE(events.empty());

    const int before = editor->sequence();
    editor->setFadeTime(120);
    ASSERT_EQ(events.size(), 1u) << "emitted at once";
    EXPECT_EQ(events[0], "modified" + std::to_string(before + 1));
    editor->setFadeTime(130);
    EXPECT_EQ(events[1], "modified" + std::to_string(before + 2)) << "a fade time change is a burst of its own";

    // Commits inside the quiet interval share a number, a later one does not.
    editor->commit();
    EXPECT_EQ(events[2], events[1]);
    QElapsedTimer clock;
    clock.start();
    // Runs the event loop for twice the interval instead of sleeping, so that Qt timers can fire
    // meanwhile.
    while (clock.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    editor->commit();
    EXPECT_EQ(events[3], "modified" + std::to_string(before + 3));
    // No pause is made here, so the new number comes from the change of target and not from
    // elapsed time.
    editor->setTarget(5);
    editor->commit();
    EXPECT_EQ(events[4], "modified" + std::to_string(before + 4)) << "another target starts a burst";
}

TEST_F(EditorProject, FixtureChangesRebuildOnlyWhenTheCacheDependsOnThem)
{
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    const Archive::ObjectId model = addEditorModel({0, 1});
    const quint32 element = addEditorFixture(model, 255, &fixtureId);
    editor->rebuild();
    selection->selectOne(3, element, SelectionManager::Replace);
    editor->rebuildSelection();
    events.clear();

    // Builds the change signal by hand around a real edit. The object is fetched before and after
    // the change, since the slots compare the two versions to decide whether a rebuild is due.
    auto changeOf = [&](Archive::ArrayId array, Archive::ObjectId id, const std::function<void()> &change) {
        auto before = Archive::getObject(array, id, db);
        change();
        auto after = Archive::getObject(array, id, db);
        auto set = std::make_shared<Archive::ChangeSet>();
        set->insert(Archive::ArrayObjectChange{id, after, before});
        return Archive::ArrayChangeSignal(db, array, set);
    };
    auto editFixture = [&](const std::function<void(Fixture &)> &change) {
        return changeOf(Fixture::ARRAY_ID, fixtureId, [&] {
            Archive::EditTransaction edit(db);
            change(*Archive::editObject<Fixture>(fixtureId, db));
            edit.commit();
        });
    };

    editor->onFixturesChanged(editFixture([](Fixture &f) { f.setUserObjectId(UserObjectId(4, "Renamed")); }));
    EXPECT_TRUE(events.empty()) << "a rename keeps the caches";
    const Archive::ObjectId otherModel = addEditorModel({0, 1, 2});
    editor->onFixturesChanged(editFixture([&](Fixture &f) { f.reassignFixtureModel(otherModel, db); }));
    EXPECT_EQ(events, (std::vector<std::string>{"rebuild"}));

    events.clear();
    auto added = std::make_shared<Archive::ChangeSet>();
    // An empty old object marks the entry as an addition.
    added->insert(Archive::ArrayObjectChange{fixtureId, Archive::getObject(2, fixtureId, db), {}});
    editor->onFixturesChanged(Archive::ArrayChangeSignal(db, 2, added));
    EXPECT_EQ(events, (std::vector<std::string>{"rebuild"})) << "an addition rebuilds";

    // A new custom option label of a selected element rebuilds; the same labels do not.
    events.clear();
    // Read again because the fixture was given another model above, and the element id fetched at
    // the start need not hold any longer.
    const quint32 current = Archive::getObject<Fixture>(fixtureId, db)->elementIds().value(0);
    selection->selectOne(3, current, SelectionManager::Replace);
    editor->rebuildSelection();
    auto editElement = [&](const QString &text) {
        return changeOf(3, current, [&] {
            Archive::EditTransaction edit(db);
            Archive::editObject<FixtureElement>(current, db)->labels()[{1, 0}] = text;
            edit.commit();
        });
    };
    editor->onFixtureElementsChanged(editElement(QStringLiteral("Deep red")));
    EXPECT_EQ(events, (std::vector<std::string>{"rebuild"}));
    events.clear();
    editor->onFixtureElementsChanged(editElement(QStringLiteral("Deep red")));
    EXPECT_TRUE(events.empty());
}

TEST_F(EditorProject, TheLiveEditPlaybackPlaysTheEdit)
{
    const quint32 a = addEditorFixture(addEditorModel({0, 1}));
    Look look;
    look.appendElement(editorLkel(a, 1, 0x2222));
    const Archive::ObjectId scene = addSceneWithLook(look);

    PlaybackEngine &engine = PlaybackEngine::instance();
    EditorLivePlayback *live = nullptr;
    PlaybackFactories factories;
    factories.makeElement = [](const FixtureElement &element, const Fixture &, const FixtureModel *) {
        return std::make_unique<EditorLiveElement>(element.objectId());
    };
    // Index 1 gets the recording playback, the others a plain one. The engine owns it; live is a
    // borrowed pointer for looking inside.
    factories.makeLivePlayback = [&live](int index) -> std::unique_ptr<PlaybackBase> {
        if (index != 1)
            return std::make_unique<PlaybackBase>();
        auto playback = std::make_unique<EditorLivePlayback>();
        live = playback.get();
        return playback;
    };
    engine.setFactories(factories);
    std::vector<std::string> engineLog;
    engine.setSpaceEngine(std::make_unique<EditorLiveSpaces>(&engineLog));
    engine.reload(QString(), false);
    {
        EngineFrameDriver driver(engine);
        ASSERT_NE(live, nullptr);
        live->log = &engineLog;
        editor->reload();
        EXPECT_EQ(PlaybackAPI::liveParamValue(a, 1), std::make_pair(false, quint16(0)));
        // Lets whatever the reload caused play out before the log is emptied, so that the log
        // shows the effect of editStaticScene() alone.
        driver.runFrames(2);
        engineLog.clear();
        editor->editStaticScene(7, scene);
        driver.runFrames(2);
        EXPECT_EQ(engineLog, (std::vector<std::string>{"attach7", "look"})) << "bound to the space, then played";
        EXPECT_EQ(PlaybackAPI::liveParamValue(a, 1), std::make_pair(true, quint16(0x2222)));
        EXPECT_EQ(PlaybackAPI::liveParamValue(a, 0).first, false);
        EXPECT_EQ(PlaybackAPI::liveParamValue(1999, 1).first, false);
        ParamEdit state;
        state.layer = 3;
        // Function 0 is in the model but not in the scene's look, so the element answers false and
        // the layer of 3 set above must survive.
        PlaybackAPI::liveParamState(a, 0, state);
        EXPECT_EQ(state.layer, 3) << "nothing played: the record stays as it was";
        PlaybackAPI::liveParamState(a, 1, state);
        EXPECT_EQ(state.value, 0x2222);

        // Each edit sends only the pending change.
        const int looks = live->looks;
        // The change is put into the pending look first; setFadeTime() then triggers the sending.
        // One more look arrives and the pending look is empty afterwards, so the next edit does
        // not repeat this change.
        editor->pendingLook().appendElement(editorLkel(a, 0, 0x0101));
        editor->setFadeTime(10);
        driver.runFrames(2);
        EXPECT_EQ(live->looks, looks + 1);
        EXPECT_EQ(PlaybackAPI::liveParamValue(a, 0), std::make_pair(true, quint16(0x0101)));
        EXPECT_TRUE(editor->pendingLook().elements().isEmpty());
    }
    // The engine is shared by the whole process, while the factories and the space engine refer to
    // locals of this test. They are replaced and the engine reloaded before those locals go away.
    engine.setFactories(PlaybackEngine::standardFactories());
    engine.setSpaceEngine(nullptr);
    engine.reload(QString(), false);
}

} // namespace
