#pragma once

// The user name and password form of the login pages. It only collects the
// credentials: whoever logs in hands them straight to the controller network
// or the cloud client, so nothing here keeps or logs the password.

#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

class PasswordWidget;
class QLabel;
class QLineEdit;

class HelperLoginWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit HelperLoginWidget(QWidget *parent = nullptr);

    QString username() const;
    QString password() const;
    void setUsername(const QString &name);
    void clear();
    // The message line is shown only while it has a text.
    void setMessage(const QString &text);
    void focusPassword();

    void retranslateUi() override;

    QLineEdit *usernameField() const { return m_username; }
    PasswordWidget *passwordField() const { return m_password; }
    QLabel *messageLabel() const { return m_message; }

signals:
    void usernameChanged();
    void passwordChanged();
    // Return in the password field.
    void activated();

private:
    QLabel *m_usernameLabel;
    QLabel *m_passwordLabel;
    QLabel *m_message;
    QLineEdit *m_username;
    PasswordWidget *m_password;
};
