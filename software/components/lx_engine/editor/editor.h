#pragma once

#include "lx_engine/editor/param_edit.h"

#include "lx_objects/programming/dali_el.h"
#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/gated_editor.h"

#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class FixtureElement;
class FixtureElementResolver;
class IdChangeSet;
class SelectionManager;
struct FixtureModelElement;
struct Parameter;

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

    // One ElementEdit per element of every DMX fixture of the latest view.
    // Throws std::out_of_range when a fixture has more elements than its model.
    void build(quint32 dbId = 0);
    // With convert, values move from the committed to the latest fixture models.
    void loadLook(const QVector<Lkel> &lkels, bool convert, quint32 dbId = 0);
    void writeLook(Look &look) const;
    void clearValues();
    void clear() { elements.clear(); }
};

// A named band of values that the selected elements offer for one function.
struct EditableParamRange
{
    enum Flag : quint32
    {
        FROM_PROPORTIONAL = 0x01,
        FROM_CENTRE = 0x02,
        SINGLE_VALUE = 0x04,
        FROM_HIDDEN = 0x08,
        EDIT_WRAP = 0x10,
    };
    QString name;
    qint32 width = 0;
    quint32 flags = 0;
    std::bitset<2000> elements;
};

struct FunctionCacheEntry
{
    quint32 functionId = 0;
    int group = -1;
    CommonValue<bool> dali;
    std::vector<EditableParamRange> ranges;
};

// A function's wanted state; -1 leaves a field unchanged.
struct ParamSet
{
    qint32 rangeIndex = -1;
    qint32 fraction = -1;
    qint32 layer = -1;
    qint32 effectKind = -1;
    qint32 cycle = -1;
    qint32 depth = -1;
    qint32 spreadMode = -1;
    qint32 flag = -1;

    bool operator==(const ParamSet &o) const;
    bool operator!=(const ParamSet &o) const { return !(*this == o); }
};

// Intensity, cyan, magenta, yellow and colour temperature (functions 0-4).
struct IcmyValues
{
    ParamSet params[5];
    ParamSet &operator[](int i) { return params[i]; }
    const ParamSet &operator[](int i) const { return params[i]; }
};

// One function applied with its wanted state and the range it is set in.
struct ParamTriple
{
    qint32 functionId = -1;
    ParamSet params;
    const EditableParamRange *range = nullptr;
};

// Fixture model id -> function id -> fractions held by the model's elements.
using ModelFunctionValues = std::map<quint32, std::map<quint32, std::set<quint32>>>;

struct ComponentRange
{
    QString name;
    qint32 width = 0;
    quint32 flags = 0;
};

// Look elements of one edit, one per element and function.
class LkelChangeSet
{
public:
    struct Order
    {
        bool operator()(const Lkel &a, const Lkel &b) const
        {
            return a.fixelId() != b.fixelId() ? a.fixelId() < b.fixelId() : a.channel() < b.channel();
        }
    };
    void insert(const Lkel &lkel);
    void writeToLook(Look &look) const;
    bool empty() const { return m_set.empty(); }
    size_t size() const { return m_set.size(); }
    const std::set<Lkel, Order> &elements() const { return m_set; }

private:
    std::set<Lkel, Order> m_set;
};

quint8 fractionToDaliLevel(quint32 fraction);
// The element's name for option `index` of the function, from the element's
// own definition when it carries no labels of its own.
QString editorOptionName(const FixtureElement &element, const Parameter &definition, quint32 functionId, int index);
// Takes amber and white out of a DALI colour; white leaves the colour only
// when the fixture has a white channel.
void daliColourSplit(int &red, int &green, int &blue, int &white, int &amber, bool hasWhite);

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
    void swapLook(Look &look);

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

    // Editable functions and their ranges.
    const std::vector<FunctionCacheEntry> &functionCache() const { return m_functionCache; }
    const std::map<quint32, std::set<quint32>> &directColourFunctions() const { return m_directColourFunctions; }
    bool singleColour() const { return m_singleColour; }
    FunctionCacheEntry *functionCacheEntry(const FixtureElement &element, quint32 functionId);
    bool addParamRanges(quint32 elementId, quint32 functionId, const Parameter &definition);
    bool addPairedRange(quint32 elementId, quint32 functionId, const QString &name);
    bool removeElementFromRanges(quint32 elementId, quint32 functionId);
    int updatePairedRanges(const FixtureElement &element, const FixtureModelElement &definition, quint32 functionId,
                           qint32 oldValue, qint32 newValue);
    static int pairedFunction(quint32 functionId);
    void rangesOfComponent(quint32 functionId, std::vector<ComponentRange> &list) const;
    void editableComponents(quint32 groups, std::bitset<64> &result) const;
    bool currentParamSet(const ElementEdit &edit, const FixtureModelElement &definition, quint32 functionId,
                         ParamSet &out) const;
    void collectIcmyValues(std::vector<IcmyValues> &list, bool withIntensity) const;
    void collectDirectColourEditValues(ModelFunctionValues &table) const;
    void collectDirectColourOutputValues(ModelFunctionValues &table) const;
    // Whether the selected elements' edits are direct-colour edits: none,
    // mixed, or the one value they share.
    CommonValue<bool> commonFunctionFlag() const;
    CommonValue<bool> directColourState() const;

    // Edits of the selection; each answers its change bits.
    int applyIcmyValues(const IcmyValues &values, bool colour, bool colourTemperature);
    int applyParamSets(LkelChangeSet &changes, const ParamTriple &first, const ParamTriple &second = ParamTriple(),
                       const ParamTriple &third = ParamTriple());
    int setDirectColourValue(quint32 modelId, quint32 functionId, quint32 fraction);
    void seedFromEngine(LkelChangeSet &changes, ElementEdit &edit, quint32 elementId,
                        const FixtureModelElement &definition);
    int applyDaliLevels(quint32 elementId, const DaliEl &levels, LkelChangeSet &changes,
                        FixtureElementResolver &resolver, bool convert);
    int releaseFunctions(const std::vector<quint32> &functions);
    int releaseGroup(int group);
    void leaveDirectColour();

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
    const FunctionCacheEntry *findCacheEntry(quint32 functionId) const;
    FunctionCacheEntry *cacheEntryFor(quint32 functionId, bool dali);
    bool addParamRangesFor(const FixtureElement &element, bool dali, quint32 functionId, const Parameter &definition);
    FunctionCacheEntry *findCacheEntry(quint32 functionId);

    SelectionManager *m_selection;
    ElementOrder m_elementOrder;
    bitvector m_usedFunctions;
    bitvector m_dmxSelection;
    bitvector m_daliSelection;
    std::vector<FunctionCacheEntry> m_functionCache;
    std::map<quint32, std::set<quint32>> m_directColourFunctions;
    std::map<quint32, std::set<quint32>> m_directColourElements;
    bool m_singleColour = false;
    ElementEditTable m_edits;
    std::map<quint32, DaliEl> m_daliEdits;
    Look m_pendingLook;
    bool m_loaded = false;
    Archive::ObjectId m_staticScene = Archive::INVALID_OBJECT;
    Archive::ObjectId m_liveSpace = Archive::INVALID_OBJECT;
    qint32 m_fadeTime = NO_FADE_TIME;
    quint16 m_lookFields[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};
