#include "orbisk/helpers/controller/helper_login_widget.h"

#include "orbisk/widgets/password_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

HelperLoginWidget::HelperLoginWidget(QWidget *parent)
    : TranslatableWidget(parent), m_usernameLabel(new QLabel(this)), m_passwordLabel(new QLabel(this)),
      m_message(new QLabel(this)), m_username(new QLineEdit(this)), m_password(new PasswordWidget(this))
{
    m_message->setWordWrap(true);
    m_message->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_usernameLabel);
    layout->addWidget(m_username);
    layout->addWidget(m_passwordLabel);
    layout->addWidget(m_password);
    layout->addWidget(m_message);
    layout->addStretch(1);

    setTabOrder(m_username, m_password->lineEdit());
    setFocusProxy(m_username);

    connect(m_username, &QLineEdit::textChanged, this, &HelperLoginWidget::usernameChanged);
    connect(m_password, &PasswordWidget::textChanged, this, &HelperLoginWidget::passwordChanged);
    connect(m_password, &PasswordWidget::returnPressed, this, &HelperLoginWidget::activated);
}

QString HelperLoginWidget::username() const
{
    return m_username->text();
}

QString HelperLoginWidget::password() const
{
    return m_password->text();
}

void HelperLoginWidget::setUsername(const QString &name)
{
    m_username->setText(name);
}

void HelperLoginWidget::clear()
{
    m_username->clear();
    m_password->clear();
}

void HelperLoginWidget::setMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void HelperLoginWidget::focusPassword()
{
    m_password->selectAll();
    m_password->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void HelperLoginWidget::retranslateUi()
{
    m_usernameLabel->setText(tr("Username"));
    m_passwordLabel->setText(tr("Password"));
}
