/*
 * Wires six pages around one shared binding editor and decides which page follows which. The list
 * starts an edit in the editor, whose editStarted signal opens the summary; from there the user
 * goes off to choose a property and provider or a transform, and comes back. Finish on the summary
 * commits the editor's binding, and Cancel resets it. Handlers that return false keep the wizard
 * open, so only the list page can close it.
 */
#include "orbisk/helpers/configure_integrations/configure_integration_bindings_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/configure_integrations/integration_binding_pages.h"
#include "orbisk/helpers/configure_integrations/integration_property_pages.h"
#include "orbisk/helpers/configure_integrations/integration_transform_pages.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_gui/models/integration_transform_library_model.h"

#include "lx_objects/integrations/integration_transform_library.h"

#include <QCoreApplication>

namespace {

// Looks the text up under the HelperWidget context instead of this class's own, so translations
// have to be filed there.
QString helperTr(const char *text)
{
    return QCoreApplication::translate("HelperWidget", text);
}

constexpr HelperNavigationMask FinishAndCancel = HelperButton::Finish | HelperButton::Cancel;

} // namespace

// The base class gets its undo manager before the members are built. m_engine is declared ahead of
// m_editor, so both follow the order written here.
ConfigureIntegrationBindingsHelper::ConfigureIntegrationBindingsHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent), m_engine(engine), m_editor(engine)
{
    m_listPage = new IntegrationBindingsListPage(this, engine, &m_editor);
    addPage(ListPage, m_listPage);
    m_listPage->setButtonMask(FinishAndCancel);
    m_listPage->setCancelHandler([this] {
        // Declining keeps the wizard open; otherwise the frame rolls back.
        if (undoManager()->hasUndoableChanges() && !m_listPage->confirmDiscardChanges())
            return false;
        return true;
    });

    m_summaryPage = new IntegrationBindingSummaryPage(this, &m_editor);
    addPage(SummaryPage, m_summaryPage);
    m_summaryPage->setButtonMask(FinishAndCancel);
    // Finish ends only this one edit, hence the false.
    m_summaryPage->setFinishHandler([this] {
        // A refused push keeps the edit in the editor; the list shows again either way.
        m_editor.commit();
        returnToPage(ListPage);
        return false;
    });
    m_summaryPage->setCancelHandler([this] {
        // An untouched edit is dropped without a question. If the user declines, the editor keeps
        // its content and the page stays.
        if (m_editor.isModified() && !m_summaryPage->confirmDiscardChanges())
            return false;
        // Resets before the list returns, so the next new interaction starts empty.
        m_editor.reset();
        returnToPage(ListPage);
        return false;
    });

    m_propertyPage = new IntegrationPropertyPage(this, &m_editor);
    addPage(PropertyPage, m_propertyPage);
    m_propertyPage->setButtonMask(HelperButton::Back);

    m_providerPage = new IntegrationPropertyProviderPage(this, engine->flavour(), &m_editor);
    addPage(ProviderPage, m_providerPage);
    m_providerPage->setButtonMask(HelperButton::Back);

    m_transformPage = new IntegrationTransformPage(this, &m_editor);
    addPage(TransformPage, m_transformPage);
    m_transformPage->setButtonMask(HelperButton::Back);
    m_transformPage->setModel(m_editor.transformModel());

    m_transformPropertiesPage = new IntegrationTransformPropertiesPage(this, engine, &m_editor);
    addPage(TransformPropertiesPage, m_transformPropertiesPage);
    m_transformPropertiesPage->setButtonMask(FinishAndCancel);
    // Finish and Cancel here only lead back to the summary; these handlers do not touch the
    // editor's working copy.
    m_transformPropertiesPage->setFinishHandler([this] {
        returnToPage(SummaryPage);
        return false;
    });
    m_transformPropertiesPage->setCancelHandler([this] {
        returnToPage(SummaryPage);
        return false;
    });

    // Serves both a new and an existing interaction, as the editor emits the same signal for each.
    connect(&m_editor, &IntegrationBindingEditor::editStarted, this, [this] { setCurrentPage(SummaryPage); });
    connect(&m_editor, &IntegrationBindingEditor::error, this,
            [this](const QString &message) { showMessageOverlay(this, message, QString(), helperTr("Ok")); });
    // The number is the direction given to the property and provider pages: 0 for the source, 1
    // for the sink.
    connect(m_summaryPage, &IntegrationBindingSummaryPage::sourceClicked, this, [this] { chooseEnd(0); });
    connect(m_summaryPage, &IntegrationBindingSummaryPage::sinkClicked, this, [this] { chooseEnd(1); });
    connect(m_summaryPage, &IntegrationBindingSummaryPage::transformClicked, this,
            [this] { setCurrentPage(TransformPage); });
    connect(m_summaryPage, &IntegrationBindingSummaryPage::editTransformClicked, this,
            [this] { setCurrentPage(TransformPropertiesPage); });
    // A null definition removes the transform from the binding.
    connect(m_summaryPage, &IntegrationBindingSummaryPage::deleteTransformClicked, this,
            [this] { m_editor.setTransform(nullptr); });
    // The provider page has to know the property before it is shown.
    connect(m_propertyPage, &IntegrationPropertyPage::propertyActivated, this, [this](const QUuid &property) {
        m_providerPage->setProperty(property);
        setCurrentPage(ProviderPage);
    });
    // Goes straight to the summary, passing over the property page.
    connect(m_providerPage, &IntegrationPropertyProviderPage::propertyProviderSelected, this,
            [this] { returnToPage(SummaryPage); });
    connect(m_transformPage, &IntegrationTransformPage::transformActivated, this, [this](qint64 id) {
        // The transform is set before its page opens. Picking the kind already in use changes
        // nothing in the editor, so the settings made so far survive.
        m_editor.setTransform(m_engine->integrationTransformLibrary()->create(int(id)));
        setCurrentPage(TransformPropertiesPage);
    });
    retranslateUi();
}

ConfigureIntegrationBindingsHelper::~ConfigureIntegrationBindingsHelper() = default;

void ConfigureIntegrationBindingsHelper::chooseEnd(int direction)
{
    // Both pages get the direction now, because the provider page follows the property page
    // without passing through here again.
    m_propertyPage->setDirection(direction);
    m_providerPage->setDirection(direction);
    setCurrentPage(PropertyPage);
}

void ConfigureIntegrationBindingsHelper::retranslateUi()
{
    const QString text = helperTr("Configure Interactions");
    setHeaderText(text);
    // The same text names the wizard's changes in the undo history.
    undoManager()->undoText = text;
    HelperWidget::retranslateUi();
}
