/*
 * Holds the editor by value and hands its address to the pages, which all work on that single
 * binding. Callers reach the pages and the editor through the accessors, while the moves between
 * pages are wired inside the constructor.
 */
#pragma once

// The wizard that lists, creates, edits and deletes the project's
// interactions. Every change is an undo command in the wizard's own scope:
// Finish keeps them as one step, Cancel takes them all back.

#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

class IntegrationBindingSummaryPage;
class IntegrationBindingsListPage;
class IntegrationPropertyPage;
class IntegrationPropertyProviderPage;
class IntegrationTransformPage;
class IntegrationTransformPropertiesPage;
class LumekAppEngine;

class ConfigureIntegrationBindingsHelper : public HelperWidget
{
    Q_OBJECT
public:
    // These numbers are the ids under which the pages are added and later shown, so each must be
    // unique.
    enum Page
    {
        ListPage = 0,
        SummaryPage = 1,
        PropertyPage = 2,
        ProviderPage = 3,
        TransformPage = 4,
        TransformPropertiesPage = 5,
    };

    explicit ConfigureIntegrationBindingsHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~ConfigureIntegrationBindingsHelper() override;

    void retranslateUi() override;

    // Points into the wizard itself: it must not be deleted or kept longer than the wizard.
    IntegrationBindingEditor *editor() { return &m_editor; }
    IntegrationBindingsListPage *listPage() const { return m_listPage; }
    IntegrationBindingSummaryPage *summaryPage() const { return m_summaryPage; }
    IntegrationPropertyPage *propertyPage() const { return m_propertyPage; }
    IntegrationPropertyProviderPage *providerPage() const { return m_providerPage; }
    IntegrationTransformPage *transformPage() const { return m_transformPage; }
    IntegrationTransformPropertiesPage *transformPropertiesPage() const { return m_transformPropertiesPage; }

private:
    // Opens the property page for one end of the binding: 0 is the source, 1 the sink.
    void chooseEnd(int direction);

    // Must stay declared before m_editor, to match the order in the constructor's initialiser
    // list.
    LumekAppEngine *m_engine;
    IntegrationBindingEditor m_editor;
    // The page pointers are null until the constructor body creates the pages.
    IntegrationBindingsListPage *m_listPage = nullptr;
    IntegrationBindingSummaryPage *m_summaryPage = nullptr;
    IntegrationPropertyPage *m_propertyPage = nullptr;
    IntegrationPropertyProviderPage *m_providerPage = nullptr;
    IntegrationTransformPage *m_transformPage = nullptr;
    IntegrationTransformPropertiesPage *m_transformPropertiesPage = nullptr;
};
