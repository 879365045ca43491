/*
 * Common behaviour of a wizard page: it keeps the navigation buttons' state and texts, signalling
 * only real changes, and ties an optional undo manager to the page's visits. enter() and leave()
 * bracket a visit, opening and closing the undo scope. Messages and questions go to overlays on
 * the wizard, if there is one.
 */
#include "orbisk/widgets/util/helper/helper_page.h"

#include "orbisk/shell/future_variant.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

HelperPage::HelperPage(QWidget *wizard) : HelperPage(nullptr, wizard) {}

HelperPage::HelperPage(std::unique_ptr<HelperUndoManager> undo, QWidget *wizard)
    : TranslatableWidget(wizard), m_undo(std::move(undo)), m_wizard(wizard)
{}

// Defined here, where HelperUndoManager is a complete type, as unique_ptr needs that to delete it.
HelperPage::~HelperPage() = default;

bool HelperPage::canLeave(HelperLeaveReason)
{
    return true;
}

void HelperPage::setButtonMask(HelperNavigationMask buttons)
{
    if (buttons == m_buttonMask)
        return;
    m_buttonMask = buttons;
    // Carries only the mask set here; buttonMask() also adds the custom buttons.
    emit buttonMaskChanged(m_buttonMask);
}

HelperNavigationMask HelperPage::buttonMask() const
{
    // customButtons() can contribute Back and Next only, its other bits are dropped. Custom Back
    // with a set mask of Next yields both.
    return (customButtons() & (HelperButton::Back | HelperButton::Next)) | m_buttonMask;
}

void HelperPage::setBackButtonText(const QString &text)
{
    if (text == m_backText)
        return;
    m_backText = text;
    emit backButtonTextChanged(m_backText);
}

void HelperPage::setNextButtonText(const QString &text)
{
    if (text == m_nextText)
        return;
    m_nextText = text;
    emit nextButtonTextChanged(m_nextText);
}

void HelperPage::setFinishButtonText(const QString &text)
{
    if (text == m_finishText)
        return;
    m_finishText = text;
    emit finishButtonTextChanged(m_finishText);
}

void HelperPage::enter()
{
    // The scope opens first, so entered() already runs inside it.
    if (m_undo)
        m_undo->open();
    entered();
}

bool HelperPage::leave(HelperLeaveReason reason)
{
    // A refusal returns before the undo scope is touched, so the page stays usable with its scope
    // still open.
    if (!canLeave(reason))
        return false;
    if (m_undo) {
        // Home takes the page's edits back as Back does: a scope left open
        // would be opened a second time when the page is entered again.
        m_undo->close(reason == HelperLeave::Home ? HelperLeave::Back : reason);
    }
    return true;
}

void HelperPage::setUndoPaused(bool paused)
{
    if (m_undo)
        m_undo->setPaused(paused);
}

HelperWidget *HelperPage::wizard() const
{
    // Null when the wizard is gone or is not a HelperWidget, so callers must check.
    return qobject_cast<HelperWidget *>(m_wizard.data());
}

bool HelperPage::isCurrentPage() const
{
    HelperWidget *frame = wizard();
    return frame && frame->currentPage() == this;
}

void HelperPage::showMessage(const QString &title, const QString &text, const QString &buttonText)
{
    if (m_wizard)
        showMessageOverlay(m_wizard, title, text, buttonText);
}

std::unique_ptr<FutureVariant> HelperPage::showMessageAsync(const QString &title, const QString &text,
                                                            const QString &buttonText)
{
    // Callers must expect a null future here.
    if (!m_wizard)
        return nullptr;
    return showMessageOverlayAsync(m_wizard, title, text, buttonText);
}

QVariant HelperPage::askQuestion(const QString &title, const QString &text,
                                 const QList<OverlayButton> &buttons)
{
    if (!m_wizard)
        return QVariant();
    return showQuestionOverlay(m_wizard, title, text, buttons);
}

bool HelperPage::confirmDiscardChanges()
{
    // With no wizard there is nowhere to ask, and the answer is yes.
    if (!m_wizard)
        return true;
    // The leading :: is needed because this member hides the free function of the same name.
    return ::confirmDiscardChanges(m_wizard);
}
