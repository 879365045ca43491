#pragma once

// The context area's page for a static scene: fixture selection tools and
// the colour cards, each shown by the colour functions of the edited
// fixtures and enabled by what the colour editor may change.

#include "tarnix_widgets/translatable_widget.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ColourSwatchCardWidget;
class ColourTemperatureEditorCardWidget;
class DirectColourEditorWidget;
class EditableFixtureSelector;
class Editor;
class IcmyEditorWidget;
class IntensityEditorCardWidget;
class LumekAppEngine;
class QToolBar;
class SceneEditor;

class StaticSceneContextWidget : public Tarnix::TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    // The engine's scene editor must have its colour editors.
    explicit StaticSceneContextWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    // Over a given scene editor of the engine's, for tests.
    StaticSceneContextWidget(LumekAppEngine *engine, SceneEditor *sceneEditor, QWidget *parent = nullptr);
    ~StaticSceneContextWidget() override;

    EditableFixtureSelector *fixtureSelector() const { return m_selector.get(); }
    QToolBar *selectionToolBar() const { return m_tools; }
    IntensityEditorCardWidget *intensityCard() const { return m_intensity; }
    ColourTemperatureEditorCardWidget *temperatureCard() const { return m_temperature; }
    ColourSwatchCardWidget *swatchCard() const { return m_swatches; }
    IcmyEditorWidget *icmyCard() const { return m_icmy; }
    DirectColourEditorWidget *directCard() const { return m_direct; }

    void retranslateUi() override;
    void updateVisibility();
    void updateDirectVisibility();
    void refreshValues();
    void updateEnabled();

private:
    // The colour editors read the live edit that was current when they were
    // made; once it has gone they are left alone.
    bool liveEditorHeld() const;

    SceneEditor *m_sceneEditor;
    QPointer<Editor> m_live;
    std::unique_ptr<EditableFixtureSelector> m_selector;
    QToolBar *m_tools;
    IntensityEditorCardWidget *m_intensity;
    ColourTemperatureEditorCardWidget *m_temperature;
    ColourSwatchCardWidget *m_swatches;
    IcmyEditorWidget *m_icmy;
    DirectColourEditorWidget *m_direct;
};
