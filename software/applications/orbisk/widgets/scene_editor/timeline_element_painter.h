#pragma once

// Places new preset elements on the open scene's timeline: a click places
// an element of default length, a drag one over the dragged range. The
// timeline widget forwards its pointer and key events and paints the ghost.

#include "lx_gui/widgets/preset_element_editor.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class LumekAppEngine;
class QAction;
class QEvent;

namespace PresetTemplates {
class Library;
}

// The preset template and the parameter values of the next placed element.
class TimelineElementPainterParameters : public PresetTemplates::AbstractEditor
{
    Q_OBJECT
public:
    // The library is not owned and may be null.
    explicit TimelineElementPainterParameters(PresetTemplates::Library *library);
    ~TimelineElementPainterParameters() override;

    void setPresetTemplate(PresetTemplates::PresetTemplateId index) override;
    QVariant presetPropertyValue(PresetTemplates::ParameterKey key) const override;
    void setPresetPropertyValue(PresetTemplates::ParameterKey key, const QVariant &value) override;
    std::vector<PresetTemplates::Property> presetProperties() const override;
    void randomisePreset() override;
    void resetPresetToDefaults() override;

    const ContentParameters &block() const { return m_block; }
    const QUuid &templateUuid() const { return m_uuid; }
    PresetTemplates::Library *library() const { return m_library; }

private:
    PresetTemplates::Library *m_library;
    ContentParameters m_block;
    std::unique_ptr<PresetTemplates::AbstractPresetTemplate> m_instance;
    QUuid m_uuid;
};

class TimelineElementPainter : public QObject
{
    Q_OBJECT
public:
    enum Mode
    {
        Inactive = 0,
        Waiting = 1,
        Dragging = 2,
        DragCancelled = 3,
    };
    static constexpr qint64 MinimumLength = 100;
    static constexpr qint64 ClickLength = 10000;
    static constexpr int DefaultFadeTimeMs = 2000;

    explicit TimelineElementPainter(LumekAppEngine *engine);
    ~TimelineElementPainter() override;

    // From the timeline widget: times in ms, scale in pixels per ms.
    void hoverAt(qint64 time, double scale);
    void setRow(quint64 rowKey) { m_row = rowKey; }
    void beginDrag();
    void cancelDrag();
    void place();
    void endCancelledDrag();
    void click(qint64 time, double scale);

    qint64 ghostStart() const { return m_dragStart; }
    qint64 ghostEnd() const { return m_currentTime; }
    int mode() const { return m_mode; }
    bool isValid() const { return m_valid; }
    bool finishesAfterPlacing() const { return m_finishAfterPlacing; }
    quint64 row() const { return m_row; }

    void onStateEntered();
    void finish();
    void reloadTemplate();
    void offerTemplate(int templateIndex);
    qint64 snappedTime(qint64 time, double scale) const;

    void retranslate();
    void updateIcons();
    QAction *addAction() const { return m_addAction; }
    TimelineElementPainterParameters *parameters() const { return m_parameters.get(); }

    // The keyboard's modifiers at activation; the application's unless a
    // test gives its own.
    void setModifierSource(std::function<Qt::KeyboardModifiers()> source) { m_modifiers = std::move(source); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void limitDrag();
    void postDeactivate();
    qint64 timelineLength() const;

    LumekAppEngine *m_engine;
    std::unique_ptr<TimelineElementPainterParameters> m_parameters;
    int m_mode = Inactive;
    quint64 m_row = 0;
    qint64 m_dragStart = 0;
    qint64 m_currentTime = 0;
    bool m_valid = false;
    bool m_finishAfterPlacing = false;
    bool m_placed = false;
    bool m_filterInstalled = false;
    QAction *m_addAction;
    std::function<Qt::KeyboardModifiers()> m_modifiers;
};
