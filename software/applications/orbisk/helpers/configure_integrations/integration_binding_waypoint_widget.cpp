/*
 * Draws the wizard's progress row: cards for input, properties and output joined by arrows. The
 * descriptions come from the editor and are refreshed by its signals, while the highlighted step
 * is set separately through setStage. The middle card and the arrow after it appear only once both
 * ends are valid.
 */
#include "orbisk/helpers/configure_integrations/integration_binding_waypoint_widget.h"

#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/models/action_helpers.h"

#include "lx_objects/integrations/integration_transform_definition.h"

#include <QHBoxLayout>
#include <QLabel>

// Only stores the flag and asks for a repaint; the look changes when initCardStyle next reads the
// flag.
void WaypointLabel::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

// The base class fills the card first, so the highlight's frame colour is applied last and is not
// overwritten.
void WaypointLabel::initCardStyle(CardStyle &card) const
{
    CardLabel::initCardStyle(card);
    if (m_highlighted)
        card.frameColour = card.palette.color(QPalette::Button);
}

IntegrationBindingWaypointWidget::IntegrationBindingWaypointWidget(IntegrationBindingEditor *editor, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_editor(editor), m_input(new WaypointLabel(this)),
      m_properties(new WaypointLabel(this)), m_output(new WaypointLabel(this)), m_firstArrow(new QLabel(this)),
      m_secondArrow(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_input, 1);
    layout->addWidget(m_firstArrow);
    layout->addWidget(m_properties, 1);
    layout->addWidget(m_secondArrow);
    layout->addWidget(m_output, 1);
    drawArrows();
    connect(editor, &IntegrationBindingEditor::sourceChanged, this, [this] {
        updateInput();
        updateProperties();
    });
    connect(editor, &IntegrationBindingEditor::transformChanged, this,
            &IntegrationBindingWaypointWidget::updateProperties);
    // Either end can decide whether the properties card is visible, so both end signals refresh it
    // as well as their own card.
    connect(editor, &IntegrationBindingEditor::sinkChanged, this, [this] {
        updateOutput();
        updateProperties();
    });
    // The editor may already hold a binding when this widget is built, so the cards are filled
    // once here without waiting for a signal.
    retranslateUi();
    updateInput();
    updateOutput();
    updateProperties();
}

// Compares the stage with each card in turn, which clears the previous highlight in the same call.
// Passing Properties, for instance, turns the outer two off.
void IntegrationBindingWaypointWidget::setStage(Stage stage)
{
    m_input->setHighlighted(stage == Input);
    m_properties->setHighlighted(stage == Properties);
    m_output->setHighlighted(stage == Output);
}

// An end that is not valid gets an empty description, so text from an earlier choice does not
// linger under the heading.
void IntegrationBindingWaypointWidget::updateInput()
{
    m_input->setDescription(m_editor->binding().source.isValid() ? m_editor->sourceDescription() : QString());
}

void IntegrationBindingWaypointWidget::updateOutput()
{
    m_output->setDescription(m_editor->binding().target.isValid() ? m_editor->sinkDescription() : QString());
}

// With only a source chosen, the row reads input, arrow, output: the first arrow always stays and
// the second goes with the card. The name is cleared when there is no transform.
void IntegrationBindingWaypointWidget::updateProperties()
{
    const IntegrationBinding &binding = m_editor->binding();
    const bool both = binding.source.isValid() && binding.target.isValid();
    m_properties->setVisible(both);
    m_secondArrow->setVisible(both);
    m_properties->setDescription(binding.transform ? binding.transform->kind()->name() : QString());
}

void IntegrationBindingWaypointWidget::retranslateUi()
{
    m_input->setText(tr("Input"));
    m_properties->setText(tr("Properties"));
    m_output->setText(tr("Output"));
}

// The arrows are pixmaps sized by the style and coloured from the palette, so either change makes
// them stale. The event goes on to the base class in every case, since it has its own changes to
// handle.
void IntegrationBindingWaypointWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        drawArrows();
    TranslatableWidget<QWidget, Ui::NoForm>::changeEvent(event);
}

void IntegrationBindingWaypointWidget::drawArrows()
{
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const QPixmap arrow = arrowPixmap(Qt::RightArrow, QPalette::Active, size, devicePixelRatioF(), palette());
    m_firstArrow->setPixmap(arrow);
    m_secondArrow->setPixmap(arrow);
}
