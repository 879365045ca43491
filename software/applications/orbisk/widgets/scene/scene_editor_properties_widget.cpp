/*
 * Ties a small form to the scene property model and chooses what is shown below it. Typed names
 * and lengths go to the model when editing finishes; the model's valueChanged and flagsChanged
 * signals bring values, enabling and visibility back to the fields. updatePage runs on a change of
 * scene, of element selection or on entry to the EditScene state, and picks the blank or the
 * preset page. The engine and most of what it hands out may be null, in which case the matching
 * connections and actions are left out.
 */
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/scene/scene_transition_property_widget.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_gui/widgets/preset_element_editor.h"
#include "lx_gui/widgets/rebuild_progress_action.h"
#include "lx_objects/scene.h"

#include "tarnix_core/util/chrono_meta_type.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_widgets/shrink_wrapped_views.h"
#include "tarnix_widgets/tarnix_tool_button.h"

#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace {

using EditedScene = ScenePropertyModel;
// Bit tested in the flags of the Name property. When it is set, the name goes into the placeholder
// instead of the text.
constexpr uint32_t EditedNameMixed = 0x100;

} // namespace

SceneEditorPropertiesWidget::SceneEditorPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : PropertiesView(parent), m_engine(engine), m_grid(new QGridLayout), m_nameLabel(new QLabel(this)),
      m_name(new QLineEdit(this)), m_transition(new SceneTransitionPropertyWidget(engine, this)),
      m_lengthLabel(new QLabel(this)), m_length(new NaturalTimeEditWidget(this)),
      m_crop(new Tarnix::TarnixToolButton(this)), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("SceneEditorPropertiesWidget"));
    m_nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lengthLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid->addWidget(m_nameLabel, 0, 0);
    m_grid->addWidget(m_name, 0, 1, 1, 2);
    m_grid->addWidget(m_transition, 1, 0, 1, 3);
    m_grid->addWidget(m_lengthLabel, 2, 0);
    m_grid->addWidget(m_length, 2, 1);
    m_grid->addWidget(m_crop, 2, 2);
    m_grid->setColumnStretch(1, 1);

    SceneEditor *sceneEditor = engine ? engine->sceneEditor() : nullptr;
    LumekTimelineElEditor *elements = sceneEditor ? sceneEditor->timelineElementEditor() : nullptr;
    PresetTemplates::ElementEditor *presets = elements ? elements->elementEditor() : nullptr;
    // Pages must be added in the order of the Page enum, because updatePage switches by index.
    m_stack->addWidget(new QWidget(m_stack));
    if (presets) {
        m_preset = new PresetTemplateEditorWidget(engine, presets, m_stack);
        m_stack->addWidget(m_preset);
    } else {
        // Without an element editor a blank widget takes index 1, so switching to PresetPage still
        // lands on a page.
        m_stack->addWidget(new QWidget(m_stack));
    }

    auto *layout = new QVBoxLayout(this);
    // The grid was created without a parent; the outer layout takes ownership here. This also has
    // to come before retranslateUi, which activates the grid to align its labels.
    layout->addLayout(m_grid);
    layout->addWidget(m_stack, 1);
    retranslateUi();

    if (sceneEditor) {
        for (QAction *action : {sceneEditor->commitAction(), sceneEditor->cancelAction()})
            if (action)
                addLeadingAction(action);
    }
    if (presets) {
        addTrailingAction(presets->resetAction());
        addTrailingAction(presets->randomiseAction());
    }
    if (sceneEditor && sceneEditor->rebuildProgressAction())
        addTrailingAction(sceneEditor->rebuildProgressAction());

    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // Several scenes of different names show none: only a typed name renames them.
        if (!m_name->isModified() || !sceneModel())
            return;
        // The mark is cleared before sending, so that a second editingFinished, such as the focus
        // leaving after Return, doesn't send the same name again.
        m_name->setModified(false);
        sceneModel()->setValue(EditedScene::Name, m_name->text());
    });
    connect(m_length, &QLineEdit::editingFinished, this, &SceneEditorPropertiesWidget::sendLength);

    if (AbstractPropertyModel *model = sceneModel()) {
        m_crop->setDefaultAction(model->action(EditedScene::CropAction));
        connect(model, &AbstractPropertyModel::valueChanged, this, &SceneEditorPropertiesWidget::onValueChanged);
        connect(model, &AbstractPropertyModel::flagsChanged, this, &SceneEditorPropertiesWidget::onFlagsChanged);
        // The signals report later changes alone, so the fields are filled once by hand with what
        // the model holds now.
        onValueChanged(EditedScene::Name, model->value(EditedScene::Name));
        onValueChanged(EditedScene::TimelineLength, model->value(EditedScene::TimelineLength));
        onFlagsChanged(EditedScene::TimelineLength, model->flags(EditedScene::TimelineLength));
    }
    if (sceneEditor)
        connect(sceneEditor, &SceneEditor::currentSceneChanged, this, &SceneEditorPropertiesWidget::updatePage);
    if (elements)
        connect(elements, &TimelineElEditor::selectionChanged, this, &SceneEditorPropertiesWidget::updatePage);
    if (LumekStateMachine *machine = engine ? engine->stateMachine() : nullptr) {
        if (QAbstractState *state = machine->state(QStringLiteral("EditScene"))) {
            connect(state, &QAbstractState::entered, this, &SceneEditorPropertiesWidget::updatePage);
            // Leaving the state blanks the page directly, whatever scene kind or selection the
            // editor still reports.
            connect(state, &QAbstractState::exited, this, [this] { m_stack->setCurrentIndex(EmptyPage); });
        }
    }
    updatePage();
}

// The base class destructor deletes the child widgets when this class's part is already gone. The
// connections to this object are therefore cut here, while its members and methods can still be
// used.
SceneEditorPropertiesWidget::~SceneEditorPropertiesWidget()
{
    // An edit losing the focus while the page goes must not reach it.
    for (QWidget *child : findChildren<QWidget *>())
        child->disconnect(this);
}

AbstractPropertyModel *SceneEditorPropertiesWidget::sceneModel() const
{
    return m_engine ? m_engine->scenePropertyModel() : nullptr;
}

int SceneEditorPropertiesWidget::currentPage() const { return m_stack->currentIndex(); }

void SceneEditorPropertiesWidget::sendLength()
{
    AbstractPropertyModel *model = sceneModel();
    if (!model)
        return;
    // Text that is no time changes nothing; a refused length is put back.
    if (m_length->time() == NaturalTimeEditWidget::NoTime ||
        !model->setValue(EditedScene::TimelineLength, QVariant::fromValue(std::chrono::milliseconds(m_length->time()))))
        onValueChanged(EditedScene::TimelineLength, model->value(EditedScene::TimelineLength));
}

void SceneEditorPropertiesWidget::onValueChanged(int propertyId, const QVariant &value)
{
    if (propertyId == EditedScene::Name) {
        // Signals are blocked while the model's name is written, so listeners don't take it for
        // typing.
        const bool blocked = m_name->blockSignals(true);
        const bool mixed = sceneModel() && (uint32_t(sceneModel()->flags(EditedScene::Name)) & EditedNameMixed);
        // For scenes of different names the text stays empty and the model's value shows only as a
        // placeholder. Leaving the field then sends nothing, as the text is unmodified.
        if (mixed) {
            m_name->clear();
            m_name->setPlaceholderText(value.toString());
        } else {
            m_name->setText(value.toString());
            m_name->setPlaceholderText(QString());
        }
        m_name->setModified(false);
        m_name->blockSignals(blocked);
    } else if (propertyId == EditedScene::TimelineLength) {
        Tarnix::AbstractPropertyWidget::updateTimeEdit(m_length, value);
    }
}

// Handles the length alone. The label is hidden together with its field so that it doesn't stand
// by itself; the crop button is not touched here.
void SceneEditorPropertiesWidget::onFlagsChanged(int propertyId, AbstractPropertyModel::Flags flags)
{
    if (propertyId != EditedScene::TimelineLength)
        return;
    m_length->setEnabled(flags & AbstractPropertyModel::Enabled);
    const bool shown = flags & AbstractPropertyModel::Visible;
    m_lengthLabel->setVisible(shown);
    m_length->setVisible(shown);
}

// Matches the form to the current scene: the transition row shows for static and dynamic scenes,
// the preset page for a dynamic or timeline scene with at least one element selected.
void SceneEditorPropertiesWidget::updatePage()
{
    SceneEditor *sceneEditor = m_engine ? m_engine->sceneEditor() : nullptr;
    const quint8 kind = sceneEditor ? sceneEditor->currentSceneType() : quint8(Scene::None);
    m_transition->setVisible(kind == Scene::Static || kind == Scene::Dynamic);
    switch (kind) {
    case Scene::Static:
        m_stack->setCurrentIndex(EmptyPage);
        break;
    case Scene::Dynamic:
    case Scene::TimelineScene: {
        // The scene editor can't be null here: without one the kind is Scene::None, which doesn't
        // reach this case.
        const LumekTimelineElEditor *elements = sceneEditor->timelineElementEditor();
        const bool selected = elements && elements->selection().any();
        m_stack->setCurrentIndex(selected ? PresetPage : EmptyPage);
        break;
    }
    default:
        // Other kinds, Scene::None included, keep the page that is showing.
        break;
    }
}

void SceneEditorPropertiesWidget::alignLabels()
{
    // The transition widget has a grid of its own, so the label columns of both are lined up
    // together. Activating first brings this grid's geometry up to date.
    m_grid->activate();
    alignGridLabelColumns({m_grid, m_transition->grid()}, 0);
}

void SceneEditorPropertiesWidget::retranslateUi()
{
    m_nameLabel->setText(QCoreApplication::translate("QWidget", "Name"));
    m_lengthLabel->setText(QCoreApplication::translate("QWidget", "Length"));
    m_transition->retranslateUi();
    // Has to come last, since the widths of the labels depend on the texts just set, here and in
    // the transition widget.
    alignLabels();
}
