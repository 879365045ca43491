#include "orbisk/helpers/controller/security_initialisation_page.h"

#include "orbisk/appengine/edit_validators.h"
#include "orbisk/widgets/account_edit_widgets.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/scaled_spacer.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SecurityInitialisationPage::SecurityInitialisationPage(HelperWidget *wizard, NodeEditor *editor)
    : HelperPage(wizard), m_editor(editor),
      m_usernameValidator(std::make_shared<UsernameEditValidator>(editor)),
      m_passwordValidator(std::make_shared<PasswordEditValidator>()), m_header(new LumekHeaderLabel(this)),
      m_question(new QLabel(this)), m_switch(new SwitchControl(this)),
      m_username(new UsernameEditWidget(m_usernameValidator, this)),
      m_password(new PasswordEditWidget(m_passwordValidator, this))
{
    m_question->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_question);
    layout->addWidget(m_switch);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_username);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_password);
    layout->addStretch(1);
    setTabOrder(m_switch, m_username);
    setTabOrder(m_username, m_password);

    connect(m_editor, &NodeWatcher::nodeKeyChanged, this, &SecurityInitialisationPage::updateTexts);
    connect(m_usernameValidator.get(), &UsernameEditValidator::flagsChanged, this, &HelperPage::validityChanged);
    connect(m_passwordValidator.get(), &PasswordEditValidator::flagsChanged, this, &HelperPage::validityChanged);
    connect(m_switch, &SwitchControl::toggled, this, &SecurityInitialisationPage::onToggled);
    m_username->hide();
    m_password->hide();
}

SecurityInitialisationPage::~SecurityInitialisationPage() = default;

void SecurityInitialisationPage::updateTexts()
{
    const QString name = m_editor->displayName();
    m_header->setTitle(tr("%1 is uninitialised.").arg(name));
    m_question->setText(tr("Do you want to enable security on %1?").arg(name));
}

void SecurityInitialisationPage::retranslateUi()
{
    updateTexts();
    m_header->setSubtitle(tr("The security settings need to be initialised before it can be used."));
    setFinishButtonText(tr("Commit"));
}

void SecurityInitialisationPage::onToggled(bool on)
{
    m_enabled = on;
    m_username->setVisible(on);
    m_password->setVisible(on);
    if (on) {
        m_username->setFocus(Qt::OtherFocusReason);
    } else {
        m_usernameValidator->reset(QString());
        m_username->refresh();
        m_password->clear();
    }
    emit validityChanged();
}

void SecurityInitialisationPage::entered()
{
    m_enabled = false;
    m_usernameValidator->reset(QString());
    m_passwordValidator->reset();
    {
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(false);
    }
    m_username->refresh();
    m_password->clear();
    m_username->hide();
    m_password->hide();
    setFocusProxy(m_switch);
}

bool SecurityInitialisationPage::isComplete() const
{
    if (!m_enabled)
        return true;
    const quint32 user = m_usernameValidator->flags();
    const quint32 password = m_passwordValidator->flags();
    if (!(user & UsernameEditValidator::NotEmpty) || !(password & PasswordEditValidator::NotEmpty))
        return false;
    if ((user & UsernameEditValidator::Validated) && !m_usernameValidator->isAcceptable())
        return false;
    const quint32 passwordRules = PasswordEditValidator::LongEnough | PasswordEditValidator::Confirmed;
    return !(password & PasswordEditValidator::Validated) || (password & passwordRules) == passwordRules;
}

bool SecurityInitialisationPage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Back || reason == HelperLeave::Cancel)
        return true;
    QString user;
    QString password;
    if (m_enabled) {
        m_usernameValidator->validate();
        if (!m_usernameValidator->isAcceptable()) {
            m_username->focusIfInvalid();
            return false;
        }
        m_passwordValidator->validate();
        const quint32 rules = PasswordEditValidator::LongEnough | PasswordEditValidator::Confirmed;
        if ((m_passwordValidator->flags() & rules) != rules) {
            m_password->focusFirstInvalid();
            return false;
        }
        user = m_usernameValidator->userName();
        password = m_passwordValidator->password();
    }
    return m_editor->initialiseSecurity(user, password);
}
