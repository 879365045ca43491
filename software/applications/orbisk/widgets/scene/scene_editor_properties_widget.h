/*
 * Declares a form whose fields stand in a grid above a two-page stack. Private handlers carry
 * values and flags from the property model to the fields, and edits go back to the model. The
 * accessors hand out the child widgets without passing on ownership.
 */
#pragma once

// The properties page while a scene is edited: its name, fade, timeline
// length, and the preset of the selected timeline elements.

#include "tarnix_widgets/properties_view.h"
#include "tarnix_widgets/property/abstract_property_model.h"
#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

class LumekAppEngine;
class PresetTemplateEditorWidget;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class SceneTransitionPropertyWidget;

namespace Tarnix {
class NaturalTimeEditWidget;
class TarnixToolButton;
} // namespace Tarnix

class SceneEditorPropertiesWidget : public PropertiesView<Tarnix::TranslatableWidget<QWidget, Ui::NoForm>>
{
    Q_OBJECT
public:
    // The values are indexes into m_stack and must match the order in which the constructor adds
    // the pages.
    enum Page { EmptyPage = 0, PresetPage = 1 };

    explicit SceneEditorPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~SceneEditorPropertiesWidget() override;

    QLineEdit *nameEdit() const { return m_name; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *lengthLabel() const { return m_lengthLabel; }
    Tarnix::NaturalTimeEditWidget *lengthEdit() const { return m_length; }
    Tarnix::TarnixToolButton *cropButton() const { return m_crop; }
    SceneTransitionPropertyWidget *transitionWidget() const { return m_transition; }
    // Null when the engine offers no element editor; the preset page is then blank.
    PresetTemplateEditorWidget *presetEditor() const { return m_preset; }
    QGridLayout *grid() const { return m_grid; }
    int currentPage() const;

    void retranslateUi() override;
    // Connected to scene, selection and state signals, and can also be called directly, as it
    // reads its whole input afresh.
    void updatePage();

private:
    void onValueChanged(int propertyId, const QVariant &value);
    void onFlagsChanged(int propertyId, Tarnix::AbstractPropertyModel::Flags flags);
    void sendLength();
    void alignLabels();
    // Null without an engine or a model, so callers have to check it.
    Tarnix::AbstractPropertyModel *sceneModel() const;

    // Not owned, and may be null.
    LumekAppEngine *m_engine;
    QGridLayout *m_grid;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    SceneTransitionPropertyWidget *m_transition;
    QLabel *m_lengthLabel;
    Tarnix::NaturalTimeEditWidget *m_length;
    Tarnix::TarnixToolButton *m_crop;
    QStackedWidget *m_stack;
    PresetTemplateEditorWidget *m_preset = nullptr;
};
