/*
 * Lets the user pick a transform from a list and then edit its settings. The list page turns the
 * activated row into an id and passes it on by signal. The settings page stacks one editor widget
 * per transform kind and shows the one that fits the binding editor's current transform. Entering
 * that page begins an edit, and leaving it by Finish or Cancel applies or discards it, so the two
 * calls belong together.
 */
#include "orbisk/helpers/configure_integrations/integration_transform_pages.h"

#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/integration_binding_waypoint_widget.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_gui/models/integration_transform_library_model.h"

#include "lx_objects/integrations/integration_transform_definition.h"

#include <QStackedWidget>
#include <QVBoxLayout>

IntegrationTransformItemDelegate::IntegrationTransformItemDelegate(QObject *parent) : LumekItemDelegate(parent)
{
    // The flags go into the shared template, so initCardStyle() has just the subtitle text to fill
    // in.
    cardTemplate().flags |= CardStyle::ShowChevron | CardStyle::ShowSubtitle;
}

void IntegrationTransformItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.subtitle = index.data(IntegrationTransformLibraryModel::DescriptionRole).toString();
}

IntegrationTransformPage::IntegrationTransformPage(QWidget *wizard, IntegrationBindingEditor *editor)
    : HelperListPage(wizard), m_waypoints(new IntegrationBindingWaypointWidget(editor, this))
{
    m_waypoints->setStage(IntegrationBindingWaypointWidget::Properties);
    insertWidget(0, m_waypoints);
    setItemDelegate(new IntegrationTransformItemDelegate(this));
    // The value under this role is what the activated signal hands to the lambda below.
    setDataRole(IntegrationTransformLibraryModel::RowRole);
    connect(this, &HelperItemViewPage::activated, this, [this](const QVariant &data) {
        bool ok = false;
        const qint64 id = data.toLongLong(&ok);
        // Data that isn't a number, such as an invalid QVariant, is reported as id 0.
        emit transformActivated(ok ? id : 0);
    });
    retranslateUi();
}

void IntegrationTransformPage::retranslateUi()
{
    setTitle(tr("Select an option"));
}

IntegrationTransformPropertiesPage::IntegrationTransformPropertiesPage(QWidget *wizard, LumekAppEngine *engine,
                                                                       IntegrationBindingEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_title(new LumekTitleLabel(this)), m_stack(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *waypoints = new IntegrationBindingWaypointWidget(editor, this);
    waypoints->setStage(IntegrationBindingWaypointWidget::Properties);
    layout->addWidget(waypoints);
    layout->addWidget(m_title);
    layout->addWidget(m_stack, 1);
    // Takes up the free height while the stack is hidden, which keeps the title at the top.
    layout->addStretch(0);
    for (const auto &entry : createIntegrationTransformEditors(engine, this))
        addEditor(entry.first, entry.second);
    // Stays hidden until entered() finds an editor for the current transform.
    m_stack->hide();
}

void IntegrationTransformPropertiesPage::addEditor(const IntegrationTransformKind *kind,
                                                   IntegrationTransformPropertiesWidget *editor)
{
    // The kind's address is the key, so a lookup works only with the same kind object. Adding a
    // kind again replaces its entry but leaves the earlier widget in the stack.
    m_editors[kind] = editor;
    m_stack->addWidget(editor);
}

IntegrationTransformPropertiesWidget *IntegrationTransformPropertiesPage::currentEditor() const
{
    // Null when there is no transform or when its kind has no editor; callers have to expect both.
    const auto copy = m_editor->transform();
    const auto found = copy ? m_editors.find(copy->kind()) : m_editors.end();
    return found == m_editors.end() ? nullptr : found->second;
}

void IntegrationTransformPropertiesPage::entered()
{
    // Has to come first, since currentEditor() and loadTransform() then work with the transform
    // being edited.
    m_editor->beginTransformEdit();
    IntegrationTransformPropertiesWidget *editor = currentEditor();
    if (editor) {
        // Connected before loading, so a validity change during loadTransform() is reported too.
        // The handle is kept for canLeave(), as the current editor differs from visit to visit.
        m_validity = connect(editor, &IntegrationTransformPropertiesWidget::validityChanged, this,
                             &HelperPage::validityChanged);
        editor->loadTransform(m_editor);
        m_stack->setCurrentWidget(editor);
    }
    m_stack->setVisible(editor != nullptr);
    updateTitle();
    if (editor)
        setFocusProxy(editor);
}

bool IntegrationTransformPropertiesPage::isComplete() const
{
    const IntegrationTransformPropertiesWidget *editor = currentEditor();
    // A transform without an editor has nothing to fill in and counts as complete.
    return editor ? editor->isValid() : true;
}

bool IntegrationTransformPropertiesPage::canLeave(HelperLeaveReason reason)
{
    if (m_validity)
        disconnect(m_validity);
    if (reason == HelperLeave::Finish) {
        m_editor->applyTransformEdit();
        return true;
    }
    // Any reason other than Finish and Cancel is refused, and the edit is then neither applied nor
    // discarded.
    if (reason == HelperLeave::Cancel) {
        m_editor->discardTransformEdit();
        return true;
    }
    return false;
}

QString IntegrationTransformPropertiesPage::title() const
{
    return m_title->text();
}

void IntegrationTransformPropertiesPage::updateTitle()
{
    // The caption is an optional callable of the kind; without a transform or a caption the title
    // is empty.
    const auto &transform = m_editor->binding().transform;
    m_title->setText(transform && transform->kind()->editCaption ? transform->kind()->editCaption() : QString());
}

void IntegrationTransformPropertiesPage::retranslateUi()
{
    // Calls the caption function again, as the text it gave earlier is in the old language.
    updateTitle();
}
