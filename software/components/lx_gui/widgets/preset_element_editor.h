#pragma once

// The editing surface of an effect preset's parameters that the preset
// property widgets bind to, and its implementation over the selected
// elements of a timeline.

#include "lx_gui/presets/preset_template.h"

#include "tarnix_core/util/bitvector.h"

#include <QObject>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

class QAction;
class TimelineElEditor;

namespace PresetTemplates {

class Library;

// -1: none, or the selection mixes templates.
using PresetTemplateId = qint16;
using ParameterKey = PropertyKey;

class AbstractEditor : public QObject
{
    Q_OBJECT

public:
    AbstractEditor();
    ~AbstractEditor() override;

    virtual void setPresetTemplate(PresetTemplateId id) = 0;
    virtual QVariant presetPropertyValue(ParameterKey key) const = 0;
    virtual void setPresetPropertyValue(ParameterKey key, const QVariant &value) = 0;
    virtual std::vector<Property> presetProperties() const = 0;
    virtual void randomisePreset() = 0;
    virtual void resetPresetToDefaults() = 0;

    PresetTemplateId presetTemplateId() const { return m_templateId; }
    const std::vector<Property> &properties() const { return m_properties; }
    QAction *resetAction() const { return m_resetAction; }
    QAction *randomiseAction() const { return m_randomiseAction; }

    // The last parameters used with a template, restored when it is chosen again.
    void rememberParameters(PresetTemplateId id, const ContentParameters &parameters);
    const ContentParameters *rememberedParameters(PresetTemplateId id) const;
    void forgetRememberedParameters() { m_remembered.clear(); }

    static qint32 mergeKeyOf(ParameterKey key) { return qint32(key.id) * 65536 + key.index; }

signals:
    void presetTemplateIdChanged(PresetTemplates::PresetTemplateId id);
    void propertiesChanged();
    void propertyValuesChanged();

protected:
    PresetTemplateId m_templateId = -1;
    std::vector<Property> m_properties;

private:
    QAction *m_resetAction;
    QAction *m_randomiseAction;
    std::map<PresetTemplateId, ContentParameters> m_remembered;
};

class ElementEditor : public AbstractEditor
{
    Q_OBJECT

public:
    // Neither is owned; without a library no template is made. Both actions stay hidden until the timeline editor
    // shows a timeline.
    ElementEditor(Library *library, TimelineElEditor *editor);
    ~ElementEditor() override;

    void setPresetTemplate(PresetTemplateId id) override;
    QVariant presetPropertyValue(ParameterKey key) const override;
    void setPresetPropertyValue(ParameterKey key, const QVariant &value) override;
    std::vector<Property> presetProperties() const override;
    void randomisePreset() override;
    void resetPresetToDefaults() override;

    // What the application's timeline editor forwards.
    void onElementsChanged(const bitvector &elementIds);
    void onSelectionChanged();
    void onTimelineChanged();

    void refresh();
    // The tracked elements and whether each has an instance.
    std::map<quint32, bool> trackedElements() const;

    static PresetTemplateId templateIdOf(const ContentParameters &parameters);

private:
    struct Entry
    {
        PresetTemplateId templateId = -1;
        std::unique_ptr<AbstractPresetTemplate> instance;
    };

    void syncElement(quint32 elementId, const ContentParameters &parameters);
    Entry &entryFor(quint32 elementId, const ContentParameters &parameters);
    void modify(const QString &undoText, qint32 mergeKey,
                const std::function<void(Entry &entry, ContentParameters &parameters)> &change);
    bool hasElement(quint32 elementId) const;

    Library *m_library;
    TimelineElEditor *m_editor;
    std::map<quint32, Entry> m_instances;
    bool m_busy = false;
};

} // namespace PresetTemplates
