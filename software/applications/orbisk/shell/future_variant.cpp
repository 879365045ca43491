/*
 * Carries a dialog's finished value to the stored result and on to each future connected by then.
 */
#include "orbisk/shell/future_variant.h"

#include "orbisk/widgets/lumek_overlay_dialog.h"

OverlayDialogVariantPromise::OverlayDialogVariantPromise(LumekOverlayDialog *dialog) : m_dialog(dialog)
{
    if (dialog)
        connect(dialog, &LumekOverlayDialog::finished, this, &OverlayDialogVariantPromise::setResult);
}

OverlayDialogVariantPromise::~OverlayDialogVariantPromise()
{
    // The QPointer is null if the dialog was already destroyed, making this delete harmless.
    delete m_dialog.data();
}

FutureVariant *OverlayDialogVariantPromise::future()
{
    const std::shared_ptr<FutureVariantPromise> self = weak_from_this().lock();
    if (!self)
        return nullptr;
    // It has no parent, so the caller must delete it.
    auto *future = new FutureVariant(self);
    connect(this, &FutureVariantPromise::variantReady, future, &FutureVariant::variantReady);
    return future;
}

void OverlayDialogVariantPromise::setResult(const QVariant &value)
{
    m_result = value;
    m_hasResult = true;
    emit variantReady(value);
}
