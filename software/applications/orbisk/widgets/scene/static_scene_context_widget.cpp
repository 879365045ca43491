/*
 * Lays out the selection tools and colour cards in a row and keeps the cards in step with the live
 * edit. Signals from the live edit, the scene editor and its colour editors lead to separate
 * updates of visibility, values and enabled state. Each of these first asks liveEditorHeld and
 * does nothing once the edit captured at construction is no longer the current one.
 */
#include "orbisk/widgets/scene/static_scene_context_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/widgets/colour/colour_editor_cards.h"
#include "orbisk/widgets/colour/direct_colour_editor_widget.h"
#include "orbisk/widgets/scene_editor/editable_fixture_selector.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_engine/editor/colour_editors.h"
#include "lx_engine/editor/editor.h"

#include "tarnix_widgets/dpi.h"

#include <QHBoxLayout>
#include <QToolBar>

StaticSceneContextWidget::StaticSceneContextWidget(LumekAppEngine *engine, QWidget *parent)
    : StaticSceneContextWidget(engine, engine->sceneEditor(), parent)
{
}

// Engine and scene editor must both be non-null, as they are dereferenced at once. The live edit
// may be null; the cards then stay as they were built, because the updates return early.
StaticSceneContextWidget::StaticSceneContextWidget(LumekAppEngine *engine, SceneEditor *sceneEditor, QWidget *parent)
    : TranslatableWidget(parent), m_sceneEditor(sceneEditor), m_live(LumekAppEngine::editor()),
      m_selector(std::make_unique<EditableFixtureSelector>(sceneEditor, engine->selectionManager())),
      m_tools(new QToolBar(this))
{
    setObjectName(QStringLiteral("StaticSceneContextWidget"));
    IcmyEditor *icmy = sceneEditor->icmyEditor();
    m_intensity = new IntensityEditorCardWidget(icmy, this);
    m_temperature = new ColourTemperatureEditorCardWidget(icmy, this);
    m_swatches = new ColourSwatchCardWidget(sceneEditor, this);
    m_icmy = new IcmyEditorWidget(icmy, this);
    m_direct = new DirectColourEditorWidget(sceneEditor->directColourEditor(), this);

    m_tools->setOrientation(Qt::Vertical);
    m_tools->addActions({m_selector->selectNoneAction(), m_selector->selectAllAction(),
                         m_selector->selectOddAction(), m_selector->selectEvenAction(),
                         m_selector->selectRandomAction(), m_selector->invertSelectionAction()});

    auto *layout = new QHBoxLayout(this);
    const int margin = qRound(dpiScaled(4));
    layout->setContentsMargins(0, margin, 0, margin);
    layout->addWidget(m_tools);
    // The element type is spelled out because the cards are of different classes, from which a
    // braced list could not deduce one type.
    for (QWidget *card : std::initializer_list<QWidget *>{m_intensity, m_temperature, m_swatches, m_icmy, m_direct})
        layout->addWidget(card);
    layout->addStretch(1);

    if (m_live)
        connect(m_live, &Editor::rebuildEditorRequest, this, &StaticSceneContextWidget::updateVisibility);
    connect(sceneEditor, &SceneEditor::staticSceneModified, this, &StaticSceneContextWidget::refreshValues);
    connect(icmy, &IcmyEditor::editableFunctionsChanged, this, &StaticSceneContextWidget::updateEnabled);
    // The direct editor's functions may be read again after the live edit's
    // rebuild request has been answered (the values refresh reloads it), so
    // its card follows the functions themselves.
    connect(sceneEditor->directColourEditor(), &DirectColourEditor::editableFunctionsChanged, this,
            &StaticSceneContextWidget::updateDirectVisibility);
    // The first updates follow the connections, so that a change of functions signalled during
    // them is already handled.
    updateEnabled();
    updateVisibility();
}

// Defined where EditableFixtureSelector is a complete type, which the unique_ptr needs to delete
// it.
StaticSceneContextWidget::~StaticSceneContextWidget() = default;

void StaticSceneContextWidget::retranslateUi() { m_selector->retranslate(); }

bool StaticSceneContextWidget::liveEditorHeld() const
{
    // The QPointer becomes null when the edit is destroyed. The other two tests catch an edit that
    // still exists but has been replaced, either in the engine or in the colour editor.
    return m_live && m_live == LumekAppEngine::editor() && m_sceneEditor->icmyEditor()->editor() == m_live;
}

void StaticSceneContextWidget::updateVisibility()
{
    if (!liveEditorHeld())
        return;
    // The live edit's colour bits: 0 intensity, 1-3 colour, 4 temperature.
    const Editor *live = m_live;
    auto used = [live](int bit) { return live->usedFunctions().testBit(uint32_t(bit)); };
    // Swatches and the icmy card share one condition: with only bits 0 and 2 used, both show
    // beside the intensity card, and the temperature card is hidden.
    const bool colour = used(1) || used(2) || used(3);
    m_intensity->setVisible(used(0));
    m_temperature->setVisible(used(4));
    m_swatches->setVisible(colour);
    m_icmy->setVisible(colour);
    updateDirectVisibility();
    // Reading the values can reload the direct editor, whose own signal then corrects its card's
    // visibility again.
    refreshValues();
}

void StaticSceneContextWidget::updateDirectVisibility()
{
    if (liveEditorHeld())
        m_direct->setVisible(!m_sceneEditor->directColourEditor()->editableFunctions().empty());
}

void StaticSceneContextWidget::refreshValues()
{
    if (!liveEditorHeld())
        return;
    SceneEditor *sceneEditor = m_sceneEditor;
    // The editor's reload takes the editable functions only; the cards
    // show values, so they are read again too.
    sceneEditor->icmyEditor()->reload();
    sceneEditor->icmyEditor()->refresh();
    DirectColourEditor *direct = sceneEditor->directColourEditor();
    // A mixed flag leaves the direct editor untouched. A common true reloads the common values,
    // and only if the editor is enabled; a common false or no value at all takes the plain reload.
    const CommonValue<bool> flag = m_live->commonFunctionFlag();
    if (flag.isMixed())
        return;
    if (flag.hasValue() && flag.value()) {
        if (direct->isEnabled())
            direct->reloadCommon();
    } else {
        direct->reload();
    }
}

void StaticSceneContextWidget::updateEnabled()
{
    if (!liveEditorHeld())
        return;
    // The flags are a bit mask, and one bit governs both the swatches and the icmy card. The
    // direct card is not switched here.
    const int editable = m_sceneEditor->icmyEditor()->flags();
    m_intensity->setEnabled(editable & IcmyEditor::IntensityEditable);
    m_temperature->setEnabled(editable & IcmyEditor::ColourTemperatureEditable);
    m_swatches->setEnabled(editable & IcmyEditor::CmyEditable);
    m_icmy->setEnabled(editable & IcmyEditor::CmyEditable);
}
