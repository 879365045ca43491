/*
 * Ties the preset property widgets to the selected timeline elements by keeping, per element id,
 * an entry with a template id and the template instance that writes that element's parameters.
 * Notifications from the timeline editor first prune the entries and then run refresh(), which
 * syncs the selected elements and works out the template they share. Edits take the other
 * direction: they go through modify(), which hands an entry and the element's parameters to a
 * small change function. The m_busy flag is shared by both paths and keeps existing instances from
 * being reloaded meanwhile.
 */
#include "lx_gui/widgets/preset_element_editor.h"

#include "lx_gui/presets/preset_library.h"
#include "lx_gui/widgets/timeline_el_editor.h"

#include <QAction>

namespace PresetTemplates {

AbstractEditor::AbstractEditor()
    : m_resetAction(new QAction(tr("Reset to defaults"), this)), m_randomiseAction(new QAction(tr("Randomise"), this))
{
    m_resetAction->setToolTip(tr("Reset this preset to defaults"));
    m_resetAction->setEnabled(false);
    // The lambda makes the virtual call only when the action is triggered; the function is pure
    // virtual here, so it must not be reached while this constructor runs.
    connect(m_resetAction, &QAction::triggered, this, [this] { resetPresetToDefaults(); });
    m_randomiseAction->setToolTip(tr("Generate random settings for this preset"));
    m_randomiseAction->setEnabled(false);
    connect(m_randomiseAction, &QAction::triggered, this, [this] { randomisePreset(); });
}

AbstractEditor::~AbstractEditor() = default;

void AbstractEditor::rememberParameters(PresetTemplateId id, const ContentParameters &parameters)
{
    m_remembered[id] = parameters;
}

// Null when nothing was remembered for the template. The pointer leads into the map, so it holds
// only until forgetRememberedParameters(), and a later rememberParameters() for the same id
// changes what it points to.
const ContentParameters *AbstractEditor::rememberedParameters(PresetTemplateId id) const
{
    const auto found = m_remembered.find(id);
    return found == m_remembered.end() ? nullptr : &found->second;
}

ElementEditor::ElementEditor(Library *library, TimelineElEditor *editor) : m_library(library), m_editor(editor)
{
    resetAction()->setVisible(false);
    randomiseAction()->setVisible(false);
}

ElementEditor::~ElementEditor() = default;

PresetTemplateId ElementEditor::templateIdOf(const ContentParameters &parameters)
{
    return PresetTemplateId(parameters.templateIndex());
}

// Without a timeline no element exists, so onElementsChanged() then drops all entries.
bool ElementEditor::hasElement(quint32 elementId) const
{
    const Timeline *timeline = m_editor->rowModel()->timeline();
    return timeline && timeline->hasElement(elementId);
}

// An existing entry keeps its instance and at most reloads it; the template id is not compared
// here. A changed template is picked up because onElementsChanged() erases the outdated entry
// before refresh() comes here to make a new one.
void ElementEditor::syncElement(quint32 elementId, const ContentParameters &parameters)
{
    const auto found = m_instances.find(elementId);
    if (found != m_instances.end()) {
        if (!m_busy && found->second.instance)
            found->second.instance->load(parameters);
        return;
    }
    Entry entry;
    entry.templateId = templateIdOf(parameters);
    entry.instance = m_library ? m_library->createTemplate(quint16(entry.templateId)) : nullptr;
    if (entry.instance)
        entry.instance->load(parameters);
    // Stored even when no instance could be made: the element then counts as tracked, and edits
    // pass over it.
    m_instances[elementId] = std::move(entry);
}

// The reference stays good while other elements are added, since std::map does not move its nodes;
// erasing this element's entry ends it.
ElementEditor::Entry &ElementEditor::entryFor(quint32 elementId, const ContentParameters &parameters)
{
    if (!m_instances.count(elementId))
        syncElement(elementId, parameters);
    return m_instances[elementId];
}

// Reduces the selection to one template id. Templates 3, 3, 5 go from None to One with 3, stay
// there, then turn Mixed, which gives -1, as an empty selection does. Elements are synced even
// once the result is Mixed.
void ElementEditor::refresh()
{
    enum { None, One, Mixed } state = None;
    PresetTemplateId common = -1;
    for (auto it = m_editor->selectedElements(); !it.atEnd(); it.next()) {
        const ContentParameters &parameters = it.element().parameters;
        const PresetTemplateId id = templateIdOf(parameters);
        if (state == None) {
            common = id;
            state = One;
        } else if (state == One && id != common) {
            state = Mixed;
        }
        syncElement(it.id(), parameters);
    }
    const PresetTemplateId result = state == One ? common : PresetTemplateId(-1);
    if (result != m_templateId) {
        // The id has to be set before presetProperties(), which reads it, and both before the
        // signals, so that listeners see the new state.
        m_templateId = result;
        m_properties = presetProperties();
        resetAction()->setEnabled(result != -1);
        randomiseAction()->setEnabled(result != -1);
        emit presetTemplateIdChanged(result);
        emit propertiesChanged();
    }
    // Sent even when the template stayed the same, because the values may differ.
    emit propertyValuesChanged();
}

void ElementEditor::onElementsChanged(const bitvector &elementIds)
{
    bool touched = false;
    for (auto it = m_instances.begin(); it != m_instances.end();) {
        const quint32 id = it->first;
        // Noted before the entry can be erased, so that losing a tracked element also leads to a
        // refresh. The size check comes first because an id may lie beyond the end of the bit
        // vector.
        touched = touched || (id < elementIds.size() && elementIds.testBit(id));
        // An element that is gone names no template any more.
        const bool stale = !hasElement(id) || templateIdOf(m_editor->elementContent(id).parameters) !=
                                                  it->second.templateId;
        it = stale ? m_instances.erase(it) : std::next(it);
    }
    if (touched)
        refresh();
}

void ElementEditor::onSelectionChanged()
{
    // Deselected elements go first: presetProperties() takes the first entry in the map, which
    // must belong to the selection.
    for (auto it = m_instances.begin(); it != m_instances.end();)
        it = m_editor->isSelected(it->first) ? std::next(it) : m_instances.erase(it);
    // Instances that stay selected are not reloaded during this refresh; entries made for newly
    // selected elements still load their parameters.
    m_busy = true;
    refresh();
    m_busy = false;
    // refresh() touches the actions only when the template id changes; here they are set in either
    // case.
    resetAction()->setEnabled(m_templateId != -1);
    randomiseAction()->setEnabled(m_templateId != -1);
}

void ElementEditor::onTimelineChanged()
{
    const bool shown = m_editor->rowModel()->timeline() != nullptr;
    resetAction()->setVisible(shown);
    randomiseAction()->setVisible(shown);
}

// Reads the entry with the lowest element id. That is enough because a template id other than -1
// means the selected elements share one template.
std::vector<Property> ElementEditor::presetProperties() const
{
    if (m_templateId == -1 || m_instances.empty() || !m_instances.begin()->second.instance)
        return {};
    return m_instances.begin()->second.instance->properties();
}

// With several elements selected, the value shown is that of the first one the selection yields.
// An invalid QVariant stands for no selection or no instance.
QVariant ElementEditor::presetPropertyValue(ParameterKey key) const
{
    auto it = m_editor->selectedElements();
    if (it.atEnd())
        return QVariant();
    const auto found = m_instances.find(it.id());
    if (found == m_instances.end() || !found->second.instance)
        return QVariant();
    return found->second.instance->value(it.element().parameters, key);
}

std::map<quint32, bool> ElementEditor::trackedElements() const
{
    std::map<quint32, bool> tracked;
    for (const auto &entry : m_instances)
        tracked[entry.first] = entry.second.instance != nullptr;
    return tracked;
}

// Common path of the edits. The change function writes straight into the element's parameters, and
// the entry is created on demand if refresh() has not met the element yet. While m_busy is set, a
// refresh caused by the edit leaves the existing instances as they are.
void ElementEditor::modify(const QString &undoText, qint32 mergeKey,
                           const std::function<void(Entry &entry, ContentParameters &parameters)> &change)
{
    m_busy = true;
    m_editor->modifySelectedElements(
        undoText,
        [&](quint32 elementId, TimelineEl &content) { change(entryFor(elementId, content.parameters), content.parameters); },
        mergeKey);
    m_busy = false;
}

void ElementEditor::setPresetTemplate(PresetTemplateId id)
{
    // A template the library lacks would leave the elements without an
    // instance to write their parameters.
    if (id < 0 || !m_library || !m_library->createTemplate(quint16(id)))
        return;
    // Parameters are remembered only when exactly one element is selected, and before modify()
    // overwrites them. Choosing the template that element already has therefore puts the same
    // parameters back instead of the defaults.
    auto selected = m_editor->selectedElements();
    if (!selected.atEnd()) {
        const ContentParameters parameters = selected.element().parameters;
        selected.next();
        if (selected.atEnd())
            rememberParameters(templateIdOf(parameters), parameters);
    }
    modify(AbstractEditor::tr("Set preset"), -1, [&](Entry &entry, ContentParameters &parameters) {
        // Updating the entry's template id along with the instance keeps onElementsChanged() from
        // taking it for outdated once the parameters name the new template.
        if (templateIdOf(parameters) != id) {
            entry.instance = m_library->createTemplate(quint16(id));
            entry.templateId = id;
        }
        if (const ContentParameters *remembered = rememberedParameters(id))
            parameters = *remembered;
        else if (entry.instance)
            entry.instance->apply(parameters);
    });
}

void ElementEditor::setPresetPropertyValue(ParameterKey key, const QVariant &value)
{
    const QString name = QString::fromLatin1(propertyLabelText(key.id));
    // The merge key combines property id and index, so id 2 with index 1 gives 2 * 65536 + 1 =
    // 131073. The edits that concern the whole preset pass -1 instead.
    modify(AbstractEditor::tr("Set %1").arg(name), mergeKeyOf(key), [&](Entry &entry, ContentParameters &parameters) {
        if (entry.instance)
            entry.instance->setValue(parameters, key, value);
    });
}

void ElementEditor::randomisePreset()
{
    modify(AbstractEditor::tr("Randomise preset parameters"), -1, [&](Entry &entry, ContentParameters &parameters) {
        if (entry.instance)
            entry.instance->randomise(parameters);
    });
}

// Uses the same apply() as choosing a template with nothing remembered. Remembered parameters are
// left alone.
void ElementEditor::resetPresetToDefaults()
{
    modify(AbstractEditor::tr("Reset preset to defaults"), -1, [&](Entry &entry, ContentParameters &parameters) {
        if (entry.instance)
            entry.instance->apply(parameters);
    });
}

} // namespace PresetTemplates
