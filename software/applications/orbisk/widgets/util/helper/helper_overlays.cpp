/*
 * Builds message overlays and turns the way they end into a plain QVariant. Each button value is
 * wrapped on the way in by buildMessageOverlay() and unwrapped before a caller sees it. The
 * blocking functions go through runAndDelete(), which also cleans up and restores the focus, while
 * the asynchronous one delivers the same unwrapped value through a promise.
 */
#include "orbisk/widgets/util/helper/helper_overlays.h"

#include "orbisk/shell/future_variant.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"

#include <QApplication>
#include <QPointer>

namespace {

QDialogButtonBox::ButtonRole buttonRole(int role)
{
    switch (role) {
    case 2:
        return QDialogButtonBox::AcceptRole;
    case 3:
        return QDialogButtonBox::RejectRole;
    case 4:
        return QDialogButtonBox::DestructiveRole;
    default:
        return QDialogButtonBox::YesRole;
    }
}

// The overlay answers a button's value wrapped in a one-element list, so a
// button whose value is invalid answers invalid rather than itself.
QVariant wrapped(const QVariant &value)
{
    return QVariantList{value};
}

// Undoes wrapped(): [false] becomes false, while a bare value or a list of any other length
// becomes invalid.
QVariant unwrapped(const QVariant &result)
{
    if (result.userType() != QMetaType::QVariantList)
        return QVariant();
    const QVariantList list = result.toList();
    return list.size() == 1 ? list.front() : QVariant();
}

// Takes over the overlay, which must come from new; the caller must not use it afterwards.
QVariant runAndDelete(LumekMessageOverlayDialog *overlay)
{
    // Recorded before exec(), since the overlay may take the focus; QPointer turns null if a
    // widget is destroyed during the wait.
    QPointer<QWidget> focus(QApplication::focusWidget());
    QPointer<QWidget> host(overlay->parentWidget());
    QPointer<LumekMessageOverlayDialog> guard(overlay);
    const QVariant result = unwrapped(overlay->exec());
    // The overlay may have gone with its host while it waited.
    delete guard.data();
    // The keys go back to where they went before, not to nowhere.
    if (!QApplication::focusWidget()) {
        // Reached only when nothing has the focus, so a widget that gained it meanwhile keeps it.
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        else if (host)
            host->setFocus(Qt::OtherFocusReason);
    }
    return result;
}

} // namespace

LumekMessageOverlayDialog *buildMessageOverlay(QWidget *parent, const QString &title, const QString &message,
                                               const QList<OverlayButton> &buttons)
{
    auto *overlay = new LumekMessageOverlayDialog(parent);
    // An explicit hide() keeps Qt from showing this child together with its parent.
    overlay->hide();
    overlay->setTitle(title);
    overlay->setText(message);
    for (const OverlayButton &button : buttons)
        overlay->addButton(button.text, buttonRole(button.role), wrapped(button.value));
    return overlay;
}

void showMessageOverlay(QWidget *parent, const QString &title, const QString &message,
                        const QString &buttonText)
{
    runAndDelete(buildMessageOverlay(parent, title, message, {OverlayButton{buttonText, 2, QVariant()}}));
}

QVariant showQuestionOverlay(QWidget *parent, const QString &title, const QString &message,
                             const QList<OverlayButton> &buttons)
{
    return runAndDelete(buildMessageOverlay(parent, title, message, buttons));
}

std::unique_ptr<FutureVariant> showMessageOverlayAsync(QWidget *parent, const QString &title,
                                                       const QString &message, const QString &buttonText)
{
    LumekMessageOverlayDialog *overlay =
        buildMessageOverlay(parent, title, message, {OverlayButton{buttonText, 2, QVariant()}});
    auto promise = std::make_shared<OverlayDialogVariantPromise>(overlay);
    // Drops the promise's existing connections to finished, so that the wrapped list does not
    // reach it; the lambda below passes on the unwrapped value instead.
    QObject::disconnect(overlay, &LumekOverlayDialog::finished, promise.get(), nullptr);
    OverlayDialogVariantPromise *receiver = promise.get();
    // With the promise as context object the connection ends when it is destroyed, so the raw
    // pointer is not used after that. Connecting before show() means no result is missed.
    QObject::connect(overlay, &LumekOverlayDialog::finished, receiver,
                     [receiver](const QVariant &result) { receiver->setResult(unwrapped(result)); });
    overlay->show();
    return std::unique_ptr<FutureVariant>(promise->future());
}

bool confirmDiscardChanges(QWidget *parent)
{
    // The values decide, not the roles: Cancel gives false, Discard gives true, and an overlay
    // ended without a button gives an invalid answer, which counts as false.
    const QVariant answer =
        showQuestionOverlay(parent, QCoreApplication::translate("HelperWidget", "Discard all changes made?"),
                            QCoreApplication::translate("HelperWidget", "This cannot be undone."),
                            {OverlayButton{QCoreApplication::translate("HelperWidget", "Cancel"), 3, false},
                             OverlayButton{QCoreApplication::translate("HelperWidget", "Discard"), 4, true}});
    return answer.isValid() && answer.toBool();
}
