#pragma once

#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

#include <memory>

class PasswordEditValidator;
class PasswordWidget;
class QLabel;
class QLineEdit;
class UsernameEditValidator;

// A new password and its confirmation, with the rule and the validator's
// verdict; the errors show only once validation was asked for.
class PasswordEditWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    PasswordEditWidget(std::shared_ptr<PasswordEditValidator> validator, QWidget *parent = nullptr);

    void clear();
    void focusFirstInvalid();
    void retranslateUi() override;

    PasswordWidget *passwordField() const { return m_password; }
    PasswordWidget *confirmationField() const { return m_confirmation; }
    QLabel *ruleErrorLabel() const { return m_ruleError; }
    QLabel *matchErrorLabel() const { return m_matchError; }

private:
    void updateErrors(quint32 flags);

    std::shared_ptr<PasswordEditValidator> m_validator;
    PasswordWidget *m_password;
    PasswordWidget *m_confirmation;
    QLabel *m_caption;
    QLabel *m_confirmCaption;
    QLabel *m_rule;
    QLabel *m_ruleError;
    QLabel *m_matchError;
};

// A user name with the validator's verdict.
class UsernameEditWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT
public:
    UsernameEditWidget(std::shared_ptr<UsernameEditValidator> validator, QWidget *parent = nullptr);

    void refresh();
    void focusIfInvalid();
    void retranslateUi() override;
    void updateErrorText(quint32 flags);

    QLineEdit *lineEdit() const { return m_edit; }
    QLabel *errorLabel() const { return m_error; }

private:
    void updateErrors(quint32 flags);

    std::shared_ptr<UsernameEditValidator> m_validator;
    QLabel *m_caption;
    QLabel *m_error;
    QLineEdit *m_edit;
};

// The error labels' palette: the theme's Negative colour for their text.
void setNegativeText(QWidget &label);
