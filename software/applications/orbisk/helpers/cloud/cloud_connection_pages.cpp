#include "orbisk/helpers/cloud/cloud_connection_pages.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/helpers/cloud/cloud_connection_configurator.h"
#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/models/checked_item_delegate.h"
#include "orbisk/models/cloud_site_model.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/cloud_two_factor_authentication_widget.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

// --- Configure page.

ConfigureCloudConnectionPage::ConfigureCloudConnectionPage(CloudConnectionConfigurator *configurator, QWidget *wizard)
    : HelperPage(wizard), m_configurator(configurator), m_title(new LumekTitleLabel)
{
    QAction *actions[6] = {configurator->connectAction(),      configurator->loginAction(),
                           configurator->logoutAction(),       configurator->changePortalAction(),
                           configurator->changeSiteAction(),   configurator->disconnectAction()};
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    for (int index = 0; index < 6; ++index) {
        auto *card = new CardButton(this);
        card->setDefaultAction(actions[index]);
        // Logout and Disconnect act at once; the others lead on.
        if (index != 2 && index != 5)
            card->cardStyle.flags |= CardStyle::ShowChevron;
        m_cards[index] = card;
        if (index == 5)
            layout->addStretch(1);
        layout->addWidget(card);
    }
}

void ConfigureCloudConnectionPage::setDescription(CardButton *card, const QString &text)
{
    card->cardStyle.subtitle = text;
    if (text.isEmpty())
        card->cardStyle.flags &= ~quint32(CardStyle::ShowSubtitle);
    else
        card->cardStyle.flags |= CardStyle::ShowSubtitle;
    card->updateGeometry();
    card->update();
}

void ConfigureCloudConnectionPage::entered()
{
    setDescription(m_cards[3], m_configurator->portalDisplayName());
    const std::shared_ptr<CloudConnection> connection = m_configurator->connection();
    setDescription(m_cards[4], connection ? connection->siteName() : QString());
}

void ConfigureCloudConnectionPage::retranslateUi() { m_title->setText(tr("Configure Remote Site connection")); }

// --- Portal page.

const QString SelectCloudPortalPage::LastOriginDomainKey = QStringLiteral("Cloud/LastOriginDomain");

SelectCloudPortalPage::SelectCloudPortalPage(CloudConnectionConfigurator *configurator, QWidget *wizard)
    : HelperPage(wizard), m_configurator(configurator), m_title(new LumekTitleLabel),
      m_subtitle(new LumekSubtitleLabel), m_domain(new QLineEdit)
{
    setButtonMask(HelperButton::Next | HelperButton::Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_domain);
    layout->addStretch(1);
    setFocusProxy(m_domain);
    connect(m_domain, &QLineEdit::textChanged, this, &HelperPage::validityChanged);
    connect(m_domain, &QLineEdit::returnPressed, this, &SelectCloudPortalPage::activated);
}

void SelectCloudPortalPage::commit() { m_configurator->setPortal(m_domain->text()); }

void SelectCloudPortalPage::entered()
{
    setButtonMask(m_configurator->portalButtonMask());
    const QByteArray origin = m_configurator->originDomain();
    m_domain->setText(!origin.isEmpty()
                          ? QString::fromUtf8(origin)
                          : VersionedSettings::instance().value(LastOriginDomainKey, QString(), true).toString());
    m_domain->selectAll();
}

bool SelectCloudPortalPage::isComplete() const { return m_configurator->isKnownPortal(m_domain->text()); }

bool SelectCloudPortalPage::canLeave(HelperLeaveReason)
{
    VersionedSettings::instance().setValue(LastOriginDomainKey, m_domain->text());
    return true;
}

void SelectCloudPortalPage::retranslateUi()
{
    m_title->setText(tr("Select a Portal"));
    m_subtitle->setText(tr("Enter the domain name of the Portal"));
}

// --- Login page.

const QString CloudLoginPage::LastUsernameKey = QStringLiteral("Cloud/LastUsername");

CloudLoginPage::CloudLoginPage(CloudConnectionConfigurator *configurator, QWidget *wizard)
    : HelperPage(wizard), m_configurator(configurator), m_header(new LumekHeaderLabel),
      m_login(new HelperLoginWidget), m_code(new CloudTwoFactorAuthenticationWidget), m_stack(new QStackedWidget)
{
    m_header->setFlags(LumekHeaderLabel::HideEmptyTitle | LumekHeaderLabel::HideEmptySubtitle, true);
    m_stack->addWidget(m_login);
    m_stack->addWidget(m_code);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addWidget(m_stack, 1);
    setFocusProxy(m_stack);
    connect(m_login, &HelperLoginWidget::activated, this, &CloudLoginPage::activated);
    connect(m_code, &CloudTwoFactorAuthenticationWidget::activated, this, &CloudLoginPage::activated);
    connect(m_code, &CloudTwoFactorAuthenticationWidget::pinChanged, this, &HelperPage::validityChanged);
}

void CloudLoginPage::setStep(Step step)
{
    m_step = step;
    updateHeader();
}

void CloudLoginPage::updateHeader()
{
    const QString portal = m_configurator->portalDisplayName();
    m_header->setTitle(tr("Login to %1").arg(portal));
    const bool code = m_step == Step::CodeRequired || m_step == Step::VerifyingCode;
    m_header->setSubtitle(code ? tr("%1 requires two-factor authentication.").arg(portal) : QString());
}

void CloudLoginPage::entered()
{
    setButtonMask(m_configurator->loginButtonMask());
    m_login->clear();
    m_login->setMessage(QString());
    m_code->clear();
    m_code->setError(QString());
    m_login->setUsername(VersionedSettings::instance().value(LastUsernameKey, QString(), true).toString());
    setStep(Step::Ready);
    emit validityChanged();
    m_stack->setCurrentWidget(m_login);
    setFocusProxy(m_login);
}

void CloudLoginPage::storeUsername()
{
    VersionedSettings::instance().setValue(LastUsernameKey, m_login->username());
}

void CloudLoginPage::login()
{
    const std::shared_ptr<CloudConnection> connection = m_configurator->connection();
    const uint64_t request = ++m_request;
    if (m_step == Step::Ready && connection) {
        setStep(Step::LoggingIn);
        emit validityChanged();
        auto promise = connection->login(m_login->username(), m_login->password());
        promise->then(this, [this, request](const Cloud::LoginState &state, const QString &error) {
            onLoginResult(request, state, error);
        });
    } else if (m_step == Step::CodeRequired && connection) {
        setStep(Step::VerifyingCode);
        emit validityChanged();
        auto promise = connection->authenticateTwoFactor(m_code->pin());
        promise->then(this, [this, request](const bool &accepted, const QString &error) {
            onCodeResult(request, accepted, error);
        });
    } else {
        setStep(Step::Idle);
        emit validityChanged();
    }
}

void CloudLoginPage::onLoginResult(uint64_t request, Cloud::LoginState state, const QString &error)
{
    if (m_step != Step::LoggingIn || request != m_request)
        return;
    switch (state) {
    case Cloud::LoggedIn:
        m_login->setMessage(QString());
        storeUsername();
        setStep(Step::LoggedIn);
        break;
    case Cloud::TwoFactorRequired:
        m_login->setMessage(QString());
        storeUsername();
        setStep(Step::CodeRequired);
        m_code->clear();
        m_stack->setCurrentWidget(m_code);
        setFocusProxy(m_code);
        m_code->setFocus(Qt::OtherFocusReason);
        break;
    case Cloud::TwoFactorSetupRequired:
        m_login->setMessage(tr("This account requires two factor authentication. Please set this up on the Remote "
                             "Site then try to login again."));
        setStep(Step::Idle);
        break;
    default:
        m_login->setMessage(error);
        m_login->focusPassword();
        setStep(Step::Ready);
        break;
    }
    emit validityChanged();
}

void CloudLoginPage::onCodeResult(uint64_t request, bool accepted, const QString &error)
{
    if (m_step != Step::VerifyingCode || request != m_request)
        return;
    if (accepted) {
        m_code->setError(QString());
        setStep(Step::LoggedIn);
    } else {
        m_code->setError(error);
        m_code->clear();
        m_code->setFocus(Qt::OtherFocusReason);
        setStep(Step::CodeRequired);
    }
    emit validityChanged();
}

bool CloudLoginPage::isComplete() const
{
    switch (m_step) {
    case Step::Ready:
    case Step::LoggedIn: return true;
    case Step::CodeRequired: return m_code->isComplete();
    default: return false;
    }
}

bool CloudLoginPage::canLeave(HelperLeaveReason)
{
    setStep(Step::Idle);
    return true;
}

void CloudLoginPage::retranslateUi()
{
    updateHeader();
    setNextButtonText(tr("Login"));
    setFinishButtonText(tr("Login"));
}

// --- Site page.

SelectCloudSitePage::SelectCloudSitePage(CloudConnectionConfigurator *configurator, QWidget *wizard)
    : HelperListPage(wizard), m_configurator(configurator)
{
    setModel(configurator->siteModel());
    setItemDelegate(new CheckedItemDelegate(this));
    header()->setFlags(LumekHeaderLabel::HideEmptySubtitle, true);
    connect(configurator->siteModel(), &CloudSiteModel::currentSiteChanged, this, &HelperPage::validityChanged);
    connect(configurator->siteModel(), &QAbstractItemModel::modelReset, this, &SelectCloudSitePage::updateSubtitle);
}

void SelectCloudSitePage::commit() { m_configurator->selectSite(m_configurator->siteModel()->currentSite()); }

void SelectCloudSitePage::updateSubtitle()
{
    // A failed request reads as its error, not as an account without sites.
    const bool failed = m_configurator->siteModel()->rowCount() == 0;
    setSubtitle(failed ? m_configurator->siteError() : QString());
}

void SelectCloudSitePage::entered()
{
    setButtonMask(m_configurator->siteButtonMask());
    updateSubtitle();
}

bool SelectCloudSitePage::isComplete() const { return !m_configurator->siteModel()->currentSite().isEmpty(); }

void SelectCloudSitePage::retranslateUi()
{
    setTitle(tr("Select a Site"));
    setFinishButtonText(tr("Select Site"));
}
