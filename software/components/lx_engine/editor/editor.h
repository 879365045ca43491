#pragma once

#include "lx_engine/editor/param_edit.h"

#include "lx_objects/programming/dali_el.h"
#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/gated_editor.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

class IdChangeSet;
class SelectionManager;

// The edit of one DMX fixture element: one entry per function of its definition.
struct ElementEdit
{
    std::map<quint32, ParamEdit> params;
    // No parameter set since the last rebuild or load.
    bool untouched = true;
    bool directColour = false;
};

struct ElementEditTable
{
    // Set parameters, to size the look the edit is written into.
    quint32 count = 0;
    std::map<quint32, ElementEdit> elements;
};

// The live edit of one static scene's look, played on the engine's live-edit
// playback while the user edits. One per process, on the GUI thread.
class Editor : public Tarnix::Deprecated::GatedEditor
{
    Q_OBJECT

public:
    using ElementOrder = std::function<quint32(quint32 elementId)>;

    static constexpr int FUNCTION_BITS = 64;
    static constexpr int ELEMENT_BITS = 2000;
    static constexpr qint32 NO_FADE_TIME = 0x7FFFFFFF;

    // The editor becomes the process-wide instance until it is destroyed.
    static std::unique_ptr<Editor> create(SelectionManager *selection, ElementOrder elementOrder);
    static Editor *instance();
    ~Editor() override;

    void reset();
    void reload();
    void rebuild();
    void onSelectionChanged(const IdChangeSet &added, const IdChangeSet &removed);
    void onFixturesChanged(const Archive::ArrayChangeSignal &change);
    void onFixtureElementsChanged(const Archive::ArrayChangeSignal &change);

    void editStaticScene(Archive::ObjectId spaceId, Archive::ObjectId sceneId);
    void setStaticScene(Archive::ObjectId sceneId);
    // Hundredths of a second.
    void setFadeTime(qint32 time);

    void writeEditToLook(Look &look, bool immediate) const;
    void loadEditFromLook(const Look &look);
    // Swaps the edit with the stored look, for undo and redo alike.
    void exchangeLook(Look &look);

    const bitvector &usedFunctions() const { return m_usedFunctions; }
    const bitvector &dmxSelection() const { return m_dmxSelection; }
    const bitvector &daliSelection() const { return m_daliSelection; }
    const std::map<quint32, std::set<quint32>> &directColourElements() const { return m_directColourElements; }
    const ElementEditTable &elementEdits() const { return m_edits; }
    ElementEditTable &elementEdits() { return m_edits; }
    const std::map<quint32, DaliEl> &daliEdits() const { return m_daliEdits; }
    std::map<quint32, DaliEl> &daliEdits() { return m_daliEdits; }
    Look &pendingLook() { return m_pendingLook; }
    bool isLoaded() const { return m_loaded; }
    Archive::ObjectId staticScene() const { return m_staticScene; }
    Archive::ObjectId liveSpace() const { return m_liveSpace; }
    qint32 fadeTime() const { return m_fadeTime; }
    const ElementOrder &elementOrder() const { return m_elementOrder; }

    void rebuildSelection();

signals:
    void lookModified(int sequenceNum);
    void rebuildEditorRequest();
    void staticSceneChanged(Archive::ObjectId sceneId);
    void reloaded();

protected:
    void apply(int target, int sequence) override { applyEdits(target, sequence); }
    void applyEdits(int target, int sequenceNum);

private:
    Editor(SelectionManager *selection, ElementOrder elementOrder);
    void loadStaticScene();
    void loadLookElements(const Look &look);

    SelectionManager *m_selection;
    ElementOrder m_elementOrder;
    bitvector m_usedFunctions;
    bitvector m_dmxSelection;
    bitvector m_daliSelection;
    std::map<quint32, std::set<quint32>> m_directColourElements;
    ElementEditTable m_edits;
    std::map<quint32, DaliEl> m_daliEdits;
    Look m_pendingLook;
    bool m_loaded = false;
    Archive::ObjectId m_staticScene = Archive::INVALID_OBJECT;
    Archive::ObjectId m_liveSpace = Archive::INVALID_OBJECT;
    qint32 m_fadeTime = NO_FADE_TIME;
    quint16 m_lookFields[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};
