#pragma once

// The wizard pages that connect a project or a controller to a cloud portal,
// log in and choose a remote site, for a host wizard to embed. The host
// starts it with a connection and reads the edited one back when the user
// commits on its first page.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include <functional>
#include <memory>

class CloudConnection;
class CloudConnectionConfigurator;
class CloudLoginPage;
class ConfigureCloudConnectionPage;
class LumekAppEngine;
class OnlineCloudProviderLibrary;
class SelectCloudPortalPage;
class SelectCloudSitePage;
class WaitForPredicatePage;

class CloudConnectionHelperModule : public HelperModule
{
    Q_OBJECT

public:
    using Handler = std::function<bool()>;

    CloudConnectionHelperModule(HelperWidget *wizard, LumekAppEngine *engine);
    // For wizards (and tests) that hold a provider list of their own.
    CloudConnectionHelperModule(HelperWidget *wizard, OnlineCloudProviderLibrary *providers);

    bool start(const std::shared_ptr<const CloudConnection> &connection);
    std::shared_ptr<CloudConnection> connection() const;
    void setCommitHandler(Handler handler) { m_commit = std::move(handler); }
    void setCancelHandler(Handler handler) { m_cancel = std::move(handler); }
    void retranslate();

    CloudConnectionConfigurator *configurator() const { return m_configurator; }
    ConfigureCloudConnectionPage *configurePage() const { return m_configurePage; }
    SelectCloudPortalPage *portalPage() const { return m_portalPage; }
    CloudLoginPage *loginPage() const { return m_loginPage; }
    WaitForPredicatePage *waitPage() const { return m_waitPage; }
    SelectCloudSitePage *sitePage() const { return m_sitePage; }

private:
    void build();
    void onStateChanged(int state);

    CloudConnectionConfigurator *m_configurator;
    ConfigureCloudConnectionPage *m_configurePage = nullptr;
    SelectCloudPortalPage *m_portalPage = nullptr;
    CloudLoginPage *m_loginPage = nullptr;
    WaitForPredicatePage *m_waitPage = nullptr;
    SelectCloudSitePage *m_sitePage = nullptr;
    Handler m_commit;
    Handler m_cancel;
};
