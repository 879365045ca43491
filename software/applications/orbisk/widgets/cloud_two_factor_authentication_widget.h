#pragma once

// Where the user types the six-digit one-time code of a two-factor login to
// the cloud service.

#include "tarnix_widgets/translatable_widget.h"

#include <QWidget>

class InformationPopupButton;
class QLabel;
class QLineEdit;

class CloudTwoFactorAuthenticationWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    static constexpr int CodeLength = 6;

    explicit CloudTwoFactorAuthenticationWidget(QWidget *parent = nullptr);

    QString pin() const;
    bool isComplete() const;
    void clear();
    void setError(const QString &text);

    QLineEdit *codeField() const { return m_code; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *promptLabel() const { return m_prompt; }
    QLabel *helpLabel() const { return m_help; }
    InformationPopupButton *informationButton() const { return m_information; }

    void retranslateUi() override;

signals:
    void pinChanged();
    void activated();

private:
    QLabel *m_prompt;
    QLineEdit *m_code;
    QLabel *m_help;
    InformationPopupButton *m_information;
    QLabel *m_error;
};
