/*
 * Two account form widgets, one for a new password typed twice and one for a username, plus a
 * helper that colours their error labels. Each widget sends typed text to its validator through
 * signals, and the validator's flagsChanged signal comes back to decide which error labels show.
 * The validator holds the state, so the widgets read its flags again when deciding where the focus
 * goes. Where code rather than the user changes a field, the field's signals are blocked so that
 * the change is not taken for typing.
 */
#include "orbisk/widgets/account_edit_widgets.h"

#include "orbisk/appengine/edit_validators.h"
#include "orbisk/widgets/password_widget.h"

#include "lumek_style/lumek_style.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

void setNegativeText(QWidget &label)
{
    QColor colour;
    if (const auto *style = qobject_cast<const LumekStyle *>(QApplication::style()))
        colour = style->palette().colour(LumekStyle::Negative);
    QPalette palette = label.palette();
    palette.setBrush(QPalette::WindowText, QBrush(colour));
    label.setPalette(palette);
}

// The body works with m_validator because the parameter has already been moved from. The validator
// must not be null: clear() and focusFirstInvalid() use it unchecked.
PasswordEditWidget::PasswordEditWidget(std::shared_ptr<PasswordEditValidator> validator, QWidget *parent)
    : TranslatableWidget(parent), m_validator(std::move(validator)), m_password(new PasswordWidget(this)),
      m_confirmation(new PasswordWidget(this)), m_caption(new QLabel(this)), m_confirmCaption(new QLabel(this)),
      m_rule(new QLabel(this)), m_ruleError(new QLabel(this)), m_matchError(new QLabel(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_caption, 0, 0, 1, 2);
    grid->addWidget(m_rule, 1, 0);
    grid->addWidget(m_ruleError, 1, 1, Qt::AlignRight);
    grid->addWidget(m_password, 2, 0, 1, 2);
    grid->addWidget(m_confirmCaption, 3, 0);
    grid->addWidget(m_matchError, 3, 1, Qt::AlignRight);
    grid->addWidget(m_confirmation, 4, 0, 1, 2);
    setTabOrder(m_password, m_confirmation);
    setFocusProxy(m_password);
    // Both errors start hidden and wait for updateErrors() to show them.
    for (QLabel *label : {m_ruleError, m_matchError}) {
        setNegativeText(*label);
        label->hide();
    }
    connect(m_password, &PasswordWidget::textChanged, m_validator.get(), &PasswordEditValidator::setPassword);
    connect(m_confirmation, &PasswordWidget::textChanged, m_validator.get(),
            &PasswordEditValidator::setConfirmation);
    connect(m_validator.get(), &PasswordEditValidator::flagsChanged, this, &PasswordEditWidget::updateErrors);
    retranslateUi();
}

void PasswordEditWidget::clear()
{
    for (PasswordWidget *field : {m_password, m_confirmation}) {
        // Lasts for one pass of the loop and keeps the emptied text from reaching the validator as
        // an edit.
        const QSignalBlocker blocker(field);
        field->clear();
    }
    // The validator would otherwise keep, and later accept, a password the
    // fields no longer show.
    m_validator->reset();
}

void PasswordEditWidget::focusFirstInvalid()
{
    const quint32 flags = m_validator->flags();
    const quint32 both = PasswordEditValidator::LongEnough | PasswordEditValidator::Confirmed;
    if ((flags & both) == both)
        return;
    // The password takes precedence: without LongEnough it gets the focus even if the confirmation
    // is wrong too. With LongEnough set and Confirmed missing, the confirmation gets it.
    PasswordWidget *field = flags & PasswordEditValidator::LongEnough ? m_confirmation : m_password;
    field->selectAll();
    field->setFocus(Qt::OtherFocusReason);
}

void PasswordEditWidget::retranslateUi()
{
    m_caption->setText(tr("Enter a new password"));
    m_confirmCaption->setText(tr("Confirm the new password"));
    m_rule->setText(PasswordEditValidator::ruleText());
    m_ruleError->setText(tr("The password doesn't meet the minimum requirements."));
    m_matchError->setText(tr("The passwords do not match."));
}

void PasswordEditWidget::updateErrors(quint32 flags)
{
    // Without Validated both expressions below are false, so the errors stay hidden whatever the
    // other flags say.
    const bool validated = flags & PasswordEditValidator::Validated;
    m_ruleError->setVisible(validated && !(flags & PasswordEditValidator::LongEnough));
    m_matchError->setVisible(validated && !(flags & PasswordEditValidator::Confirmed));
}

UsernameEditWidget::UsernameEditWidget(std::shared_ptr<UsernameEditValidator> validator, QWidget *parent)
    : TranslatableWidget(parent), m_validator(std::move(validator)), m_caption(new QLabel(this)),
      m_error(new QLabel(this)), m_edit(new QLineEdit(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_caption, 0, 0);
    grid->addWidget(m_error, 0, 1, Qt::AlignRight);
    grid->addWidget(m_edit, 1, 0, 1, 2);
    setFocusProxy(m_edit);
    setNegativeText(*m_error);
    m_error->hide();
    connect(m_edit, &QLineEdit::textChanged, m_validator.get(), &UsernameEditValidator::setUserName);
    connect(m_validator.get(), &UsernameEditValidator::flagsChanged, this, &UsernameEditWidget::updateErrors);
    // Picks the error text from the validator's flags, so m_validator must be set and not null by
    // this point.
    retranslateUi();
}

void UsernameEditWidget::refresh()
{
    // Without the blocker, setText() would emit textChanged and send the validator's own name back
    // to setUserName().
    const QSignalBlocker blocker(m_edit);
    m_edit->setText(m_validator->userName());
}

namespace {

constexpr quint32 usernameAccepted =
    UsernameEditValidator::NotEmpty | UsernameEditValidator::Valid | UsernameEditValidator::Free;

} // namespace

void UsernameEditWidget::focusIfInvalid()
{
    // Validated is required here as well, unlike in focusFirstInvalid(): a name with the three
    // accepted flags that has not been validated still gets the focus.
    if ((m_validator->flags() & (usernameAccepted | UsernameEditValidator::Validated)) ==
        (usernameAccepted | UsernameEditValidator::Validated))
        return;
    m_edit->selectAll();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void UsernameEditWidget::retranslateUi()
{
    m_caption->setText(tr("Enter a username"));
    // The error wording depends on the flags, so it is chosen afresh in the new language; whether
    // the label shows is left as it was.
    updateErrorText(m_validator->flags());
}

void UsernameEditWidget::updateErrorText(quint32 flags)
{
    // The order of the tests sets which message wins. Free matters only once Valid is set, so
    // NotEmpty and Free without Valid reads as too long, not as already used.
    if (!(flags & UsernameEditValidator::NotEmpty))
        m_error->setText(tr("The username cannot be blank."));
    else if ((flags & UsernameEditValidator::Valid) && (flags & UsernameEditValidator::Free))
        m_error->clear();
    else if (flags & UsernameEditValidator::Valid)
        m_error->setText(tr("The username is already used."));
    else
        m_error->setText(tr("The username is too long."));
}

void UsernameEditWidget::updateErrors(quint32 flags)
{
    updateErrorText(flags);
    m_error->setVisible((flags & UsernameEditValidator::Validated) && (flags & usernameAccepted) != usernameAccepted);
}
