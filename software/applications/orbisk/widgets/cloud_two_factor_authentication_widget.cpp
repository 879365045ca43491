#include "orbisk/widgets/cloud_two_factor_authentication_widget.h"

#include "orbisk/widgets/information_popup_button.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lumek_style/lumek_style.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CloudTwoFactorAuthenticationWidget::CloudTwoFactorAuthenticationWidget(QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_prompt(new QLabel), m_code(new QLineEdit),
      m_help(new QLabel), m_information(new InformationPopupButton), m_error(new QLabel)
{
    m_code->setValidator(new QIntValidator(m_code));
    m_code->setMaxLength(CodeLength);
    m_code->setAlignment(Qt::AlignCenter);
    QFont font;
    font.setWeight(QFont::Light);
    font.setPointSize(18);
    m_code->setFont(font);

    m_error->hide();
    m_error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = m_error->palette();
    const QColor negative = LumekStyle::installedPalette().colour(LumekStyle::Negative);
    if (negative.isValid())
        palette.setColor(QPalette::All, QPalette::WindowText, negative);
    m_error->setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_prompt);
    top->addWidget(m_error);
    layout->addLayout(top);
    layout->addWidget(m_code);
    layout->addSpacerItem(createScaledSpacer());
    auto *help = new QHBoxLayout;
    help->setContentsMargins(0, 0, 0, 0);
    help->addWidget(m_help);
    help->addWidget(m_information);
    help->addStretch(1);
    layout->addLayout(help);
    layout->addStretch(1);
    setTabOrder(m_code, m_information);
    setFocusProxy(m_code);

    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            setError(QString());
        emit pinChanged();
    });
    connect(m_code, &QLineEdit::returnPressed, this, &CloudTwoFactorAuthenticationWidget::activated);
}

QString CloudTwoFactorAuthenticationWidget::pin() const { return m_code->text(); }

bool CloudTwoFactorAuthenticationWidget::isComplete() const { return m_code->text().size() == CodeLength; }

void CloudTwoFactorAuthenticationWidget::clear() { m_code->clear(); }

void CloudTwoFactorAuthenticationWidget::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void CloudTwoFactorAuthenticationWidget::retranslateUi()
{
    m_prompt->setText(tr("Enter a 6-digit code"));
    m_help->setText(tr("I can't enter a code"));
    m_information->setText(tr("If you have lost access to the device you use to generate one-time passwords, you "
                              "should contact the Portal administrator to recover your account."));
}
