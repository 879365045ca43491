/*
 * Wraps a line edit and gives it a checkable action that switches between masked and plain text.
 * The action's toggled signal sets the echo mode, and the action's text and icon are then read
 * back from that mode. Losing the focus unchecks the action, which masks the password again by the
 * same path.
 */
#include "orbisk/widgets/password_widget.h"

#include "orbisk/models/action_helpers.h"

#include <QAction>
#include <QKeyEvent>

PasswordWidget::PasswordWidget(QWidget *parent) : TranslatableWidget(parent), m_toggle(new QAction(this))
{
    auto *edit = new QLineEdit;
    setWidget(edit);
    connect(edit, &QLineEdit::textChanged, this, &PasswordWidget::textChanged);
    connect(edit, &QLineEdit::editingFinished, this, &PasswordWidget::editingFinished);
    edit->setEchoMode(QLineEdit::Password);
    m_toggle->setCheckable(true);
    edit->addAction(m_toggle, QLineEdit::TrailingPosition);
    connect(m_toggle, &QAction::toggled, this, &PasswordWidget::onToggled);
    edit->installEventFilter(this);
    setFocusProxy(edit);
    updateToggleText();
    updateToggleIcon();
}

PasswordWidget::~PasswordWidget()
{
    // The base deletes the edit only after this part is gone: its last focus
    // change must reach neither our signals nor our event filter.
    if (QLineEdit *edit = widget()) {
        edit->removeEventFilter(this);
        edit->disconnect(this);
    }
}

void PasswordWidget::onToggled(bool checked)
{
    // The mode is set before the two updates, as both read it from the edit.
    widget()->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
    updateToggleText();
    updateToggleIcon();
}

void PasswordWidget::updateToggleText()
{
    m_toggle->setText(widget()->echoMode() == QLineEdit::Normal ? tr("Hide password") : tr("Show password"));
}

void PasswordWidget::updateToggleIcon()
{
    m_toggle->setIcon(themeIcon(widget()->echoMode() == QLineEdit::Normal ? QStringLiteral("show_password_active")
                                                                          : QStringLiteral("show_password")));
}

bool PasswordWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget()) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Return and the keypad's Enter stop here. The edit never sees them, so it does
                // not emit editingFinished() for them, only when it loses the focus.
                emit returnPressed();
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // This emits toggled() only if the password was being shown.
            m_toggle->setChecked(false);
        }
    }
    return TranslatableWidget::eventFilter(watched, event);
}

void PasswordWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange)
        updateToggleIcon();
    TranslatableWidget::changeEvent(event);
}
