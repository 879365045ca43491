#include "orbisk/helpers/controller/node_login_page.h"

#include "orbisk/helpers/controller/helper_login_widget.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include <QPointer>
#include <QVBoxLayout>

NodeLoginPage::NodeLoginPage(HelperWidget *wizard, NodeController *controller)
    : HelperPage(wizard), m_controller(controller), m_watcher(controller), m_header(new LumekHeaderLabel(this)),
      m_form(new HelperLoginWidget(this))
{
    setFlags(flags() | NoBackTarget);
    m_header->setFlags(LumekHeaderLabel::HideEmptyTitle | LumekHeaderLabel::HideEmptySubtitle, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_form, 1);
    setFocusProxy(m_form);

    connect(m_form, &HelperLoginWidget::usernameChanged, this, &HelperPage::historyChanged);
    connect(m_form, &HelperLoginWidget::passwordChanged, this, &HelperPage::historyChanged);
    connect(m_form, &HelperLoginWidget::activated, this, [this] { tryLogin(); });
    connect(&m_watcher, &NodeWatcher::nodeChanged, this, [this] {
        updateTexts();
        emit validityChanged();
    });
}

void NodeLoginPage::setPrompt(const QString &prompt)
{
    m_header->setSubtitle(prompt);
}

bool NodeLoginPage::canLogin() const
{
    return m_watcher.isReachable() && !m_form->username().isEmpty() && !m_form->password().isEmpty();
}

bool NodeLoginPage::tryLogin()
{
    if (m_watcher.isUnavailable())
        return true;
    // The login waits in a nested loop, in which the wizard may be closed.
    QPointer<NodeLoginPage> self(this);
    const bool ok = m_controller->login(m_watcher.key(), m_form->username(), m_form->password());
    if (!self)
        return false;
    if (!ok) {
        m_form->focusPassword();
        return false;
    }
    emit authenticated();
    return true;
}

void NodeLoginPage::updateTexts()
{
    if (!m_watcher.key().serial.isEmpty()) {
        const QString name = m_watcher.displayName();
        m_header->setTitle(tr("Security is enabled on %1").arg(name));
        m_form->setMessage(m_watcher.isReachable() ? QString() : tr("%1 is not online.").arg(name));
    } else {
        m_header->setTitle(QString());
        m_form->setMessage(QString());
    }
    setNextButtonText(tr("Log in"));
}

void NodeLoginPage::retranslateUi()
{
    updateTexts();
    setNextButtonText(tr("Log In"));
}

bool NodeLoginPage::isComplete() const
{
    return canLogin();
}

bool NodeLoginPage::hasCustomNext() const
{
    return canLogin();
}

void NodeLoginPage::next()
{
    tryLogin();
}

void NodeLoginPage::entered()
{
    m_form->clear();
}

bool NodeLoginPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Finish && !m_watcher.isUnavailable())
        return tryLogin();
    return true;
}
