/*
 * Builds the two wizard pages that show interactions as a whole, both working through one shared
 * IntegrationBindingEditor. The list page shows the engine's bindings through a sorting proxy and
 * keeps the selection as a set of object ids, from which it starts an edit or pushes a delete
 * command onto the undo manager. The summary page never changes the editor: it redraws its cards
 * when the editor signals a change and turns clicks into signals of its own. Its text and
 * visibility rules depend on both ends, the present transform and the row count of the editor's
 * transform model.
 */
#include "orbisk/helpers/configure_integrations/integration_binding_pages.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/integration_binding_commands.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/integration_transform_card_button.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/integration_texts.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/models/integration_transform_library_model.h"

#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_transform_definition.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QAbstractItemView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace {

// Role under which a row hands out its object id. It lies above Qt::UserRole, so it cannot collide
// with Qt's own roles, and the proxy passes it through unchanged.
constexpr int IdRole = 257;

// Falls back to the installed palette when the style is null or not a LumekStyle, because
// qobject_cast gives null in both cases. Callers therefore need no check of their own.
const LumekStyle::Palette &paletteOf(const QStyle *style)
{
    const auto *lumek = qobject_cast<const LumekStyle *>(style);
    return lumek ? lumek->palette() : LumekStyle::installedPalette();
}

} // namespace

// Leaves the card as it was handed in when SoundRole is true. For other rows the frame and
// subtitle take the negative colour and the subtitle carries the problem text, with the flag set
// so that it is shown.
void IntegrationBindingItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    if (index.data(LumekItemModels::IntegrationBindings::SoundRole).toBool())
        return;
    const QColor negative = (card.style ? card.style->palette() : LumekStyle::installedPalette()).colour(LumekStyle::Negative);
    card.frameColour = negative;
    card.subtitleColour = negative;
    card.flags |= CardStyle::ShowSubtitle;
    card.subtitle = index.data(LumekItemModels::IntegrationBindings::ProblemTextRole).toString();
}

// ---- The list

IntegrationBindingsListPage::IntegrationBindingsListPage(QWidget *wizard, LumekAppEngine *engine,
                                                         IntegrationBindingEditor *editor)
    : HelperPage(wizard), m_engine(engine), m_editor(editor), m_proxy(new QSortFilterProxyModel(this)),
      m_header(new LumekTitleLabel(this)), m_view(createObjectViewWidget(this))
{
    m_proxy->setSourceModel(engine->integrationBindings());
    // With the dynamic setting on, the proxy keeps the order chosen by this one sort call as rows
    // are added or changed, so nothing else here needs to sort again.
    m_proxy->setDynamicSortFilter(true);
    m_proxy->sort(0, Qt::AscendingOrder);
    m_view->setParent(this);
    m_view->setModel(m_proxy);
    m_view->setItemDelegate(new IntegrationBindingItemDelegate(m_view));
    m_view->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_view);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &IntegrationBindingsListPage::updateRowCount);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &IntegrationBindingsListPage::updateRowCount);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &IntegrationBindingsListPage::updateRowCount);
    // A Qt view gets a new selection model when its model is set, so this connection has to come
    // after setModel. Setting another model later would leave it attached to the old selection.
    connect(m_view->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IntegrationBindingsListPage::selectionChanged);
    connect(m_view, &ObjectViewWidget::addNewItem, this, [this] { m_editor->beginCreate(); });
    // The action is also disabled unless one row is selected, but the count is tested again
    // because find_first gives a usable id only when a bit is set.
    connect(m_view, &ObjectViewWidget::editItems, this, [this] {
        if (m_selection.count() == 1)
            m_editor->beginEdit(int(m_selection.find_first()));
    });
    connect(m_view, &ObjectViewWidget::deleteItems, this, &IntegrationBindingsListPage::deleteSelected);
    // Works from the row that was clicked, not from m_selection. Both a missing id, where ok is
    // false, and an id of -1 are ignored; the editor uses -1 for an interaction that has no object
    // yet.
    connect(m_view->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        bool ok = false;
        const int id = index.data(IdRole).toInt(&ok);
        if (ok && id != -1)
            m_editor->beginEdit(id);
    });
    // The signals connected above report changes only, so the header and the actions need this
    // first pass to match the rows already present and the empty selection.
    updateRowCount();
    selectionChanged();
}

void IntegrationBindingsListPage::retranslateAddAction(QAction *action)
{
    setActionTexts(action, tr("Add"), tr("Create a new interaction"));
}

void IntegrationBindingsListPage::retranslateEditAction(QAction *action)
{
    setActionTexts(action, tr("Edit"), tr("Modify the selected interaction"));
}

void IntegrationBindingsListPage::retranslateDeleteAction(QAction *action)
{
    setActionTexts(action, tr("Delete"), tr("Remove the selected interaction"));
}

void IntegrationBindingsListPage::retranslateUi()
{
    updateHeader();
}

// Edit and Delete disappear when the list is empty. Whether they are enabled is a separate matter,
// decided by selectionChanged.
void IntegrationBindingsListPage::updateRowCount()
{
    const bool any = m_proxy->rowCount() > 0;
    m_view->action(ObjectViewWidget::EditAction)->setVisible(any);
    m_view->action(ObjectViewWidget::DeleteAction)->setVisible(any);
    updateHeader();
}

void IntegrationBindingsListPage::updateHeader()
{
    m_header->setText(m_proxy->rowCount() > 0 ? tr("Interactions") : tr("There are no interactions."));
}

// Rebuilds the id set from nothing on each change, so deselected rows drop out without any
// tracking. An id is compared with the set's size before its bit is set, which keeps the write in
// range. With ids 3 and 7 selected the count is 2: Delete is enabled and Edit is not.
void IntegrationBindingsListPage::selectionChanged()
{
    m_selection.reset();
    for (const QModelIndex &index : m_view->selectedIndexes()) {
        const uint id = index.data(IdRole).toUInt();
        if (id < m_selection.size())
            m_selection.set(id);
    }
    const size_t n = m_selection.count();
    m_view->action(ObjectViewWidget::EditAction)->setEnabled(n == 1);
    m_view->action(ObjectViewWidget::DeleteAction)->setEnabled(n >= 1);
}

// Names both ends only when a single interaction is selected; otherwise it gives the count.
// deleteSelected returns before asking when nothing is selected, so the count shown there is at
// least 2.
QString IntegrationBindingsListPage::deleteQuestion() const
{
    const size_t n = m_selection.count();
    if (n != 1)
        return tr("Do you want to delete %1 interactions?").arg(n);
    // The lookup can come back null, in which case the two names are left empty and the question
    // is still asked.
    const auto binding = Archive::findObject<IntegrationBinding>(Archive::ObjectId(m_selection.find_first()),
                                                                 Archive::currentDatabaseId());
    const FlavourDefinition &edition = *m_engine->flavour();
    return tr("Do you want to delete the interaction between %1 and %2?")
        .arg(binding ? integrationInputDescription(binding->source, edition) : QString(),
             binding ? integrationInputDescription(binding->target, edition) : QString());
}

void IntegrationBindingsListPage::deleteSelected()
{
    const size_t n = m_selection.count();
    if (n == 0)
        return;
    const QVariant answer = askQuestion(n == 1 ? tr("Delete an interaction") : tr("Delete interactions"),
                                        deleteQuestion(),
                                        {{tr("Cancel"), 3, false}, {tr("Delete"), 4, true}});
    // An invalid answer counts as a refusal. The deletion goes through the undo manager as one
    // command for the whole selection, so the page itself never touches the project.
    if (answer.isValid() && answer.toBool())
        m_engine->undoManager()->push(std::make_unique<DeleteIntegrationBindingsCommand>(m_selection, m_engine));
}

// ---- The summary

IntegrationBindingSummaryPage::IntegrationBindingSummaryPage(QWidget *wizard, IntegrationBindingEditor *editor)
    : HelperPage(wizard), m_editor(editor), m_title(new LumekTitleLabel(this)), m_source(new CardButton(this)),
      m_transform(new IntegrationTransformCardButton(this)), m_error(new CardLabel(this)), m_sink(new CardButton(this)),
      m_firstArrow(new QLabel(this)), m_secondArrow(new QLabel(this))
{
    m_source->cardStyle.flags |= CardStyle::ShowChevron;
    m_sink->cardStyle.flags |= CardStyle::ShowChevron;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_source);
    layout->addWidget(m_firstArrow, 0, Qt::AlignHCenter);
    layout->addWidget(m_transform);
    layout->addWidget(m_error);
    layout->addWidget(m_secondArrow, 0, Qt::AlignHCenter);
    layout->addWidget(m_sink);
    layout->addStretch();
    setFocusProxy(m_source);
    drawArrows();
    connect(m_source, &QAbstractButton::clicked, this, &IntegrationBindingSummaryPage::sourceClicked);
    connect(m_sink, &QAbstractButton::clicked, this, &IntegrationBindingSummaryPage::sinkClicked);
    // A click on the card body asks for a new transform only while there is none. Once one exists,
    // the card's own edit and delete signals take over.
    connect(m_transform, &QAbstractButton::clicked, this, [this] {
        if (!m_editor->binding().transform)
            emit transformClicked();
    });
    connect(m_transform, &IntegrationTransformCardButton::editClicked, this,
            &IntegrationBindingSummaryPage::editTransformClicked);
    connect(m_transform, &IntegrationTransformCardButton::deleteClicked, this,
            &IntegrationBindingSummaryPage::deleteTransformClicked);
    connect(editor, &IntegrationBindingEditor::editStarted, this, &IntegrationBindingSummaryPage::updateTitle);
    // A change at either end can alter which transforms fit, so the transform card is refreshed
    // along with the end's own card. validityChanged comes last, when the page already shows the
    // new state.
    connect(editor, &IntegrationBindingEditor::sourceChanged, this, [this] {
        updateSourceCard();
        updateTransformEnabled();
        updateTransformTexts();
        emit validityChanged();
    });
    connect(editor, &IntegrationBindingEditor::sinkChanged, this, [this] {
        updateSinkCard();
        updateTransformEnabled();
        updateTransformTexts();
        emit validityChanged();
    });
    connect(editor, &IntegrationBindingEditor::transformChanged, this, [this] {
        updateTransformCard();
        emit validityChanged();
    });
    retranslateUi();
}

// Completeness is the editor's verdict, not the page's. The handlers for source, sink and
// transform changes each emit validityChanged so that it is asked for again.
bool IntegrationBindingSummaryPage::isComplete() const
{
    return m_editor->isValid();
}

// Brings the cards in line with the editor each time the page is shown. The title is not part of
// this, since it follows editStarted.
void IntegrationBindingSummaryPage::entered()
{
    updateSourceCard();
    updateTransformEnabled();
    updateTransformCard();
    updateSinkCard();
}

void IntegrationBindingSummaryPage::retranslateUi()
{
    updateTitle();
    updateSourceCard();
    updateTransformTexts();
    updateSinkCard();
}

void IntegrationBindingSummaryPage::updatePalette()
{
    drawArrows();
}

// An object id of -1 means the interaction is being created. Title and finish button are set from
// the same test so that they cannot disagree.
void IntegrationBindingSummaryPage::updateTitle()
{
    const bool creating = m_editor->objectId() == -1;
    m_title->setText(creating ? tr("Create an interaction") : tr("Edit interaction"));
    setFinishButtonText(creating ? tr("Create interaction") : tr("Commit changes"));
}

namespace {

// Uses two different tests on the key. A null key shows the placeholder text, while the value type
// appears only for a valid key, so a key that is neither null nor valid shows its description
// without a type.
void updateEndCard(CardButton *card, const IntegrationPropertyKey &key, const QString &empty,
                   const QString &description)
{
    card->setText(key.isNull() ? empty : description);
    card->setDescription(key.isValid() ? integrationValueTypeName(IntegrationPropertyRegistry::valueTypeOf(key.propertyId))
                                       : QString());
}

} // namespace

void IntegrationBindingSummaryPage::updateSourceCard()
{
    const IntegrationPropertyKey &key = m_editor->binding().source;
    updateEndCard(m_source, key, tr("Select an input..."), key.isNull() ? QString() : m_editor->sourceDescription());
}

void IntegrationBindingSummaryPage::updateSinkCard()
{
    const IntegrationPropertyKey &key = m_editor->binding().target;
    updateEndCard(m_sink, key, tr("Select an output..."), key.isNull() ? QString() : m_editor->sinkDescription());
}

// The card can be used only when both ends are valid and the editor's transform model offers at
// least one row.
void IntegrationBindingSummaryPage::updateTransformEnabled()
{
    const IntegrationBinding &binding = m_editor->binding();
    m_transform->setEnabled(binding.source.isValid() && binding.target.isValid() &&
                            m_editor->transformModel()->rowCount() > 0);
}

// Chooses between four states. A present transform shows its name and returns early. Without one,
// two known types and at least one row offer the card; two known but different types and no rows
// show the error; anything else hides card, error and second arrow. For example, equal types with
// 0 rows give neither offer nor error, so just the first arrow stands between the ends.
void IntegrationBindingSummaryPage::updateTransformTexts()
{
    const IntegrationBinding &binding = m_editor->binding();
    if (binding.transform) {
        m_transform->setText(binding.transform->kind()->name());
        m_transform->setDescription(integrationTransformDescription(binding.transform));
        m_transform->show();
        m_secondArrow->show();
        m_error->hide();
        return;
    }
    const IntegrationValueType s = IntegrationPropertyRegistry::valueTypeOf(binding.source.propertyId);
    const IntegrationValueType t = IntegrationPropertyRegistry::valueTypeOf(binding.target.propertyId);
    const int n = m_editor->transformModel()->rowCount();
    const bool known = s != IntegrationValueType::Unknown && t != IntegrationValueType::Unknown;
    const bool offer = known && n >= 1;
    const bool impossible = known && s != t && n == 0;
    if (offer)
        m_transform->setText(tr("Edit the properties for %1 to %2...")
                                 .arg(integrationValueTypeName(s), integrationValueTypeName(t)));
    // Clears the description left over from a transform that has since been removed, as the card
    // may now be showing the offer instead.
    m_transform->setDescription(QString());
    m_transform->setVisible(offer);
    if (impossible)
        m_error->setText(
            tr("It is not possible to connect %1 to %2").arg(integrationValueTypeName(s), integrationValueTypeName(t)));
    m_error->setVisible(impossible);
    m_secondArrow->setVisible(offer || impossible);
}

// Also hands the transform itself to the card, which updateTransformTexts does not do. With no
// transform set, the card receives the empty pointer and so lets go of the earlier one.
void IntegrationBindingSummaryPage::updateTransformCard()
{
    updateTransformTexts();
    m_transform->setTransform(m_editor->binding().transform);
}

// The arrows are finished pixmaps, made for the current palette, icon size and pixel ratio, so
// they do not follow a style change by themselves. updatePalette calls this again for that reason,
// and the error label's colours are renewed in the same pass.
void IntegrationBindingSummaryPage::drawArrows()
{
    const int size = style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, this);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    const QPixmap arrow = arrowPixmap(Qt::DownArrow, QPalette::Active, size, devicePixelRatioF(), palette());
    for (QLabel *label : {m_firstArrow, m_secondArrow}) {
        label->setPixmap(arrow);
        label->setContentsMargins(0, spacing, 0, spacing);
    }
    QPalette errorPalette = m_error->palette();
    const QColor negative = paletteOf(style()).colour(LumekStyle::Negative);
    // Sets each colour group because a palette keeps separate colours for active, inactive and
    // disabled widgets; the error would otherwise change colour when the window loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        errorPalette.setColor(group, QPalette::Text, negative);
    m_error->setPalette(errorPalette);
    m_error->cardStyle.titleColour = negative;
}
