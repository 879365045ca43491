/*
 * Holds the live edit: a parameter table for each element of the DMX fixtures, a set of DALI
 * levels, and the fade and skew that go with them. A rebuild lays out the tables from the
 * project's fixtures, and loading a static scene fills them from its look and sends the result to
 * playback. Writing goes the other way and collects the set parameters into a look. Loading is one
 * forward merge, so the tables and the look elements must both run in ascending order of element,
 * then function. Changes of selection, fixtures or scene end in a rebuild request to listeners
 * once the edit is up to date.
 */
#include "lx_engine/editor/editor.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/programming/fixture_element_resolver.h"

#include "hardware/dali/dali_helpers.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/function.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <utility>

namespace {

// Points to the editor created last, without owning it.
Editor *editorInstance = nullptr;

constexpr Archive::ArrayId EDITOR_FUNCTION_ARRAY = 1;
constexpr Archive::ArrayId EDITOR_ELEMENT_ARRAY = 3;
constexpr Archive::ArrayId EDITOR_STATIC_SCENE_ARRAY = 6;
constexpr quint8 EDITOR_NO_DALI_ADDRESS = 255;
constexpr quint8 EDITOR_DALI_BROADCAST = 3;

// Cyan, magenta and yellow of a generated-colour definition are not the
// user's to set unless the definition carries a hue table.
bool editorSkipsColourComponent(const FixtureModelElement &definition, quint32 functionId)
{
    // Tests two flag bits together: 0x0004 must be set and 0x1000 clear. Flags of 0x0004 skip
    // functions 1 to 3, flags of 0x1004 do not.
    return functionId >= 1 && functionId <= 3 && (definition.flags & 0x1004) == 0x0004;
}

// Either pointer may be null; one that is null simply does not make the element capable.
bool editorDirectColourCapable(const Fixture *fixture, const FixtureModelElement *definition)
{
    return (fixture && fixture->daliColourKind() == EDITOR_DALI_BROADCAST) ||
           (definition && definition->hasFlag(FixtureModelElement::HueTableElement));
}

bool editorArrayTouched(const IdChangeSet &changes, Archive::ArrayId array)
{
    // An array missing from the change set counts as untouched, the same as one with no bits set.
    const auto it = changes.sets().find(array);
    return it != changes.sets().end() && it->second.any();
}

// Gives null both for an empty handle and for an object of another type, so callers test the
// result.
template <class T> const T *editorObject(const Archive::ObjectPtr<Archive::ObjectBase> &object)
{
    return dynamic_cast<const T *>(object.get());
}

} // namespace

// The caller owns the editor. Creating another one makes that the instance, even while the first
// still exists.
std::unique_ptr<Editor> Editor::create(SelectionManager *selection, ElementOrder elementOrder)
{
    std::unique_ptr<Editor> editor(new Editor(selection, std::move(elementOrder)));
    editorInstance = editor.get();
    return editor;
}

Editor *Editor::instance()
{
    return editorInstance;
}

Editor::Editor(SelectionManager *selection, ElementOrder elementOrder)
    : GatedEditor(nullptr), m_selection(selection), m_elementOrder(std::move(elementOrder))
{
    reset();
    // These sizes are the limits against which function and element ids are checked before a bit
    // is set or tested.
    m_usedFunctions.resize(FUNCTION_BITS, false);
    m_dmxSelection.resize(ELEMENT_BITS, false);
    m_daliSelection.resize(ELEMENT_BITS, false);
}

Editor::~Editor()
{
    // An older editor destroyed after a newer one was created must leave the newer one registered.
    if (editorInstance == this)
        editorInstance = nullptr;
}

// Clears the state only: playback is not told and no signal is sent.
void Editor::reset()
{
    m_edits.elements.clear();
    m_daliEdits.clear();
    m_pendingLook.clear();
    m_usedFunctions.reset();
    m_functionCache.clear();
    m_directColourFunctions.clear();
    m_directColourElements.clear();
    m_singleColour = false;
    m_dmxSelection.reset();
    m_daliSelection.reset();
    m_loaded = false;
    m_fadeTime = NO_FADE_TIME;
    for (quint16 &field : m_lookFields)
        field = 0xFFFF;
    m_staticScene = Archive::INVALID_OBJECT;
}

void Editor::reload()
{
    rebuild();
}

void Editor::rebuild()
{
    m_edits.elements.clear();
    m_edits.count = 0;
    m_usedFunctions.reset();
    try {
        // Functions of all fixtures count as used, but only DMX fixtures, those whose colour kind
        // is 255, get parameter tables.
        for (auto it = Archive::objects<Fixture>(0); it.next();) {
            const Fixture &fixture = *it.current();
            const auto model =
                Archive::getObject<FixtureModel>(Archive::ObjectId(fixture.fixtureModelId()), 0);
            if (!model)
                continue;
            const bool dmx = fixture.daliColourKind() == EDITOR_NO_DALI_ADDRESS;
            const QVector<quint32> &elementIds = fixture.elementIds();
            // Stops at the shorter of the two lists: a fixture with four elements on a model with
            // three gets three tables.
            for (int i = 0; i < elementIds.size() && i < model->elements.size(); ++i) {
                const FixtureModelElement &definition = model->elements[i];
                // Indexing creates the table, so an element without parameters still has an empty
                // one. For a fixture that is not DMX the pointer stays null, which is tested
                // before parameters are added.
                ElementEdit *edit = dmx ? &m_edits.elements[elementIds[i]] : nullptr;
                for (auto f = definition.parameters.constBegin(); f != definition.parameters.constEnd(); ++f) {
                    const quint32 functionId = f.key();
                    if (!editorSkipsColourComponent(definition, functionId) && functionId < FUNCTION_BITS)
                        m_usedFunctions.set(functionId);
                    if (edit)
                        edit->params.emplace(functionId, ParamEdit());
                }
            }
        }
    } catch (const Archive::archive_exception &) {
        // No project database: the caches stay empty.
    }
    // The selection comes before the scene, because loading the scene's look consults the DMX
    // selection, and both need the tables laid out above.
    rebuildSelection();
    loadStaticScene();
    noteEdit();
    emit rebuildEditorRequest();
}

void Editor::onSelectionChanged(const IdChangeSet &added, const IdChangeSet &removed)
{
    if (editorArrayTouched(added, EDITOR_STATIC_SCENE_ARRAY) || editorArrayTouched(removed, EDITOR_STATIC_SCENE_ARRAY)) {
        Archive::ObjectId scene = Archive::INVALID_OBJECT;
        if (m_selection) {
            const bitvector &scenes = m_selection->selection(EDITOR_STATIC_SCENE_ARRAY);
            // Only a single selected scene is opened for editing. With none or several, the scene
            // stays invalid and the edit is emptied.
            if (scenes.count() == 1)
                scene = Archive::ObjectId(scenes.find_first());
        }
        setStaticScene(scene);
    }
    if (editorArrayTouched(added, EDITOR_ELEMENT_ARRAY) || editorArrayTouched(removed, EDITOR_ELEMENT_ARRAY)) {
        rebuildSelection();
        noteEdit();
        emit rebuildEditorRequest();
    }
}

void Editor::onFixturesChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &entry : *change.changes) {
        const Fixture *before = editorObject<Fixture>(entry.oldObject);
        const Fixture *after = editorObject<Fixture>(entry.newObject);
        // A fixture added, removed or given another model changes the layout of the tables. One
        // such entry is enough, as the rebuild reads all fixtures again; other changes leave the
        // edit as it is.
        if (!before || !after || before->fixtureModelId() != after->fixtureModelId()) {
            rebuild();
            return;
        }
    }
}

void Editor::onFixtureElementsChanged(const Archive::ArrayChangeSignal &change)
{
    if (!change.changes)
        return;
    for (const Archive::ArrayObjectChange &entry : *change.changes) {
        // The range check has to come first, as an id past the end of the selection must not be
        // tested.
        if (entry.objectId >= quint32(ELEMENT_BITS) || !m_dmxSelection.test(entry.objectId))
            continue;
        const FixtureElement *before = editorObject<FixtureElement>(entry.oldObject);
        const FixtureElement *after = editorObject<FixtureElement>(entry.newObject);
        // Only a change of labels on a selected element matters here; an element that was added or
        // removed has no object on one side and is passed over.
        if (before && after && before->labels() != after->labels()) {
            rebuild();
            return;
        }
    }
}

void Editor::editStaticScene(Archive::ObjectId spaceId, Archive::ObjectId sceneId)
{
    // The space is stored first, because loading the scene passes it on to playback.
    m_liveSpace = spaceId;
    setStaticScene(sceneId);
}

void Editor::setStaticScene(Archive::ObjectId sceneId)
{
    if (sceneId == m_staticScene)
        return;
    m_staticScene = sceneId;
    loadStaticScene();
    noteEdit();
    emit rebuildEditorRequest();
    // The member is sent, not the argument: loading sets it to invalid if the scene was not found.
    emit staticSceneChanged(m_staticScene);
}

void Editor::loadStaticScene()
{
    Archive::ObjectPtr<StaticScene> scene;
    if (m_staticScene != Archive::INVALID_OBJECT) {
        try {
            scene = Archive::getObject<StaticScene>(m_staticScene, 0);
        } catch (const Archive::archive_exception &) {
        }
        // A scene that is missing or cannot be read is treated from here on as no scene at all.
        if (!scene)
            m_staticScene = Archive::INVALID_OBJECT;
    }
    PlaybackAPI::stopLiveLook();
    PlaybackAPI::setLiveSpace(qint32(m_liveSpace));
    // Without a scene the levels are cleared but the tables stay, since they follow the fixtures
    // and not the scene.
    if (!scene) {
        m_loaded = false;
        for (auto &element : m_edits.elements)
            for (auto &param : element.second.params)
                param.second.clear();
        m_daliEdits.clear();
        return;
    }
    loadEditFromLook(scene->look);
    // The look for playback is written from the edit, not taken from the scene, so it holds only
    // functions that the tables know. Writing it as immediate makes the scene appear without its
    // fade.
    Look look;
    writeEditToLook(look, true);
    PlaybackAPI::setLiveLook(look);
    m_loaded = true;
}

void Editor::setFadeTime(qint32 time)
{
    if (time == m_fadeTime)
        return;
    m_fadeTime = time;
    // The ballasts fade themselves: their levels carry the scene's fade as a
    // DALI code, which must follow the new time as the other fixtures do.
    const quint8 code = daliFadeTimeCode(time < 0 ? 0u : quint32(time));
    // A negative time has no code of its own and is given that of 0, while the member keeps the
    // time as it was passed.
    for (auto &dali : m_daliEdits)
        dali.second.option = code;
    noteEdit();
    commit();
}

void Editor::applyEdits(int, int sequenceNum)
{
    Look taken;
    // Taking the look out by swapping leaves an empty pending look before playback and the
    // listeners are called.
    std::swap(taken, m_pendingLook);
    PlaybackAPI::setLiveLook(taken);
    emit lookModified(sequenceNum);
}

void Editor::writeEditToLook(Look &look, bool immediate) const
{
    look.clear();
    look.elements().reserve(int(m_edits.count));
    Lkel lkel;
    for (const auto &element : m_edits.elements) {
        // Elements for which the last load found nothing are left out whole, and of the others
        // only parameters marked as set are written.
        if (element.second.untouched)
            continue;
        for (const auto &param : element.second.params) {
            if (!(param.second.state & ParamEdit::Set))
                continue;
            param.second.toLkel(lkel, element.first, param.first);
            look.appendElement(lkel);
        }
    }
    look.setFadeTime(immediate ? 0 : m_fadeTime);
    look.setSkew(m_lookFields[0], m_lookFields[1], m_lookFields[2], m_lookFields[3]);
    for (const auto &dali : m_daliEdits) {
        // The fade code is cleared on a copy, so the stored level keeps it for a later write that
        // is not immediate.
        DaliEl copy = dali.second;
        if (immediate)
            copy.option = 0;
        look.setDaliElement(dali.first, copy);
    }
}

void Editor::loadEditFromLook(const Look &look)
{
    try {
        loadLookElements(look);
    } catch (const Archive::archive_exception &) {
    }
    // Fade and skew are taken over even if loading the elements was cut short by an exception.
    m_fadeTime = look.fadeTime();
    m_lookFields[0] = look.skewType();
    m_lookFields[1] = look.skewDirection();
    m_lookFields[2] = look.skewGroupCount();
    m_lookFields[3] = look.skewGroupSize();
    // When the pending look itself is loaded back, the DALI levels already in the edit are kept.
    if (&look != &m_pendingLook)
        m_daliEdits = look.daliElements();
}

// Walks the tables and the look side by side with one cursor that never goes back. With tables for
// elements 5 and 8 and a look holding 5, 6 and 8, the entries of 6 are passed over.
void Editor::loadLookElements(const Look &look)
{
    const QVector<Lkel> &lkels = look.elements();
    const int end = lkels.size();
    // The count sizes the looks written from the edit: it holds what this
    // load sets, not the sum over every load of the session.
    m_edits.count = 0;
    int cursor = m_edits.elements.empty() ? end : 0;
    FixtureElementResolver resolver;
    int fixtureLoads = resolver.fixtureLoads();
    bool capable = false;
    for (auto &entry : m_edits.elements) {
        const quint32 elementId = entry.first;
        ElementEdit &edit = entry.second;
        // Holds until a parameter of this element is loaded, so an element that the look lacks
        // ends up cleared and untouched.
        edit.untouched = true;
        edit.directColour = false;
        while (cursor < end && lkels[cursor].fixelId() < elementId)
            ++cursor;
        if (cursor >= end || lkels[cursor].fixelId() != elementId) {
            for (auto &param : edit.params)
                param.second.clear();
            continue;
        }
        resolver.setElement(elementId);
        if (resolver.fixtureLoads() != fixtureLoads) {
            fixtureLoads = resolver.fixtureLoads();
            capable = editorDirectColourCapable(resolver.fixture(), resolver.elementDefinition());
        }
        for (auto &param : edit.params) {
            const quint32 functionId = param.first;
            // A look element of a function the definition lacks is passed
            // over, so that the functions after it still load.
            while (cursor < end && lkels[cursor].fixelId() == elementId && lkels[cursor].channel() < functionId)
                ++cursor;
            // The cursor stays where it is, as its entry may belong to a later function. With
            // parameters 0, 1, 4 and look channels 0, 2, 4, parameter 1 is cleared while the
            // cursor waits at 2, then 2 is passed over and 4 loads.
            if (cursor >= end || lkels[cursor].fixelId() != elementId || lkels[cursor].channel() != functionId) {
                param.second.clear();
                continue;
            }
            const Lkel &lkel = lkels[cursor];
            // Read before fromLkel overwrites it; -1 stands for a parameter that was not set.
            const qint32 oldValue = param.second.isSet() ? qint32(param.second.value) : -1;
            param.second.fromLkel(lkel);
            if (elementId < quint32(ELEMENT_BITS) && m_dmxSelection.test(elementId) && resolver.element() &&
                resolver.elementDefinition())
                updatePairedRanges(*resolver.element(), *resolver.elementDefinition(), functionId, oldValue,
                                   lkel.getType() == 1 ? -1 : qint32(param.second.value));
            // One function with a category bit from 7 upwards marks the whole element as direct
            // colour. Once marked, no further function objects are fetched for it.
            if (lkel.getType() != 1 && capable && !edit.directColour) {
                const auto object = Archive::getObject(EDITOR_FUNCTION_ARRAY, functionId, 0);
                const Function *function = editorObject<Function>(object);
                if (function && (quint32(function->categories()) >> 7) != 0)
                    edit.directColour = true;
            }
            ++m_edits.count;
            edit.untouched = false;
            ++cursor;
        }
        while (cursor < end && lkels[cursor].fixelId() == elementId)
            ++cursor;
    }
}

void Editor::swapLook(Look &look)
{
    Look current;
    // The edit is saved before the load overwrites it, with its fade time, as it may be loaded
    // again.
    writeEditToLook(current, false);
    loadEditFromLook(look);
    // After the exchange the caller's look holds the previous edit and current holds the look just
    // loaded, which goes to playback. A second call with the same look swaps them back.
    std::swap(current, look);
    PlaybackAPI::stopLiveLook();
    PlaybackAPI::setLiveLook(current);
}
