#include "orbisk/helpers/cloud/cloud_connection_helper_module.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/helpers/cloud/cloud_connection_configurator.h"
#include "orbisk/helpers/cloud/cloud_connection_pages.h"
#include "orbisk/helpers/controller/wait_for_predicate_page.h"

CloudConnectionHelperModule::CloudConnectionHelperModule(HelperWidget *wizard, LumekAppEngine *engine)
    : CloudConnectionHelperModule(wizard, engine ? engine->onlineCloudProviderLibrary() : nullptr)
{
}

CloudConnectionHelperModule::CloudConnectionHelperModule(HelperWidget *wizard, OnlineCloudProviderLibrary *providers)
    : HelperModule(wizard), m_configurator(new CloudConnectionConfigurator(providers, this))
{
    build();
    connect(m_configurator, &CloudConnectionConfigurator::stateChanged, this,
            [this](CloudConnectionConfigurator::State state) { onStateChanged(int(state)); });
}

void CloudConnectionHelperModule::build()
{
    HelperWidget *host = wizard();
    CloudConnectionConfigurator *configurator = m_configurator;
    const auto dropEdit = [configurator] {
        configurator->cancelEdit();
        return false;
    };

    m_configurePage = new ConfigureCloudConnectionPage(configurator, host);
    host->addPage(allocatePageId(0), m_configurePage);
    m_configurePage->setButtonMask(HelperButton::Finish | HelperButton::Cancel);
    m_configurePage->setFinishHandler([this] { return m_commit ? m_commit() : true; });
    m_configurePage->setCancelHandler([this] { return m_cancel ? m_cancel() : true; });

    m_portalPage = new SelectCloudPortalPage(configurator, host);
    host->addPage(allocatePageId(1), m_portalPage);
    m_portalPage->setNextHandler([this] { m_portalPage->commit(); });
    m_portalPage->setCancelHandler(dropEdit);
    connect(m_portalPage, &SelectCloudPortalPage::activated, this, [this] { m_portalPage->commit(); });

    m_loginPage = new CloudLoginPage(configurator, host);
    host->addPage(allocatePageId(2), m_loginPage);
    m_loginPage->setNextHandler([this] { m_loginPage->login(); });
    m_loginPage->setFinishHandler([this] {
        m_loginPage->login();
        return false;
    });
    m_loginPage->setCancelHandler(dropEdit);
    connect(m_loginPage, &CloudLoginPage::activated, this, [this] { m_loginPage->login(); });

    // Only the configurator's state leaves this page: its site list arriving
    // or the user cancelling.
    m_waitPage = addWaitPage(3);
    m_waitPage->setPredicate(Predicate::wrap([] { return false; }));
    m_waitPage->setFlags(m_waitPage->flags() | HelperPage::NoBackTarget);
    m_waitPage->setButtonMask(HelperButton::Cancel);
    m_waitPage->setCancelHandler(dropEdit);

    m_sitePage = new SelectCloudSitePage(configurator, host);
    host->addPage(allocatePageId(4), m_sitePage);
    m_sitePage->setFinishHandler([this] {
        m_sitePage->commit();
        returnToPage(0);
        return false;
    });
    m_sitePage->setCancelHandler(dropEdit);
}

void CloudConnectionHelperModule::onStateChanged(int state)
{
    if (state == int(CloudConnectionConfigurator::State::Idle))
        returnToPage(0);
    else if (state >= 1 && state <= 4)
        setCurrentPage(state);
}

bool CloudConnectionHelperModule::start(const std::shared_ptr<const CloudConnection> &connection)
{
    m_configurator->setConnection(connection);
    return setCurrentPage(0);
}

std::shared_ptr<CloudConnection> CloudConnectionHelperModule::connection() const
{
    return m_configurator->connection();
}

void CloudConnectionHelperModule::retranslate()
{
    m_configurator->retranslate();
    m_waitPage->text = tr("Getting sites...");
    m_configurePage->setFinishButtonText(tr("Commit"));
}
