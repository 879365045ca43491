/*
 * Ends a dialog through one path: the Enter keys, Escape and a close of the host window lead to
 * accept or reject, which by default call finish with an invalid result. finish stores the value,
 * announces it and hides the dialog, and it is this hiding that lets a waiting exec return.
 */
#include "orbisk/widgets/lumek_overlay_dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

LumekOverlayDialog::LumekOverlayDialog(QWidget *host) : LumekOverlayWidget(host)
{
    setFrameSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
}

void LumekOverlayDialog::accept() { finish(QVariant()); }

void LumekOverlayDialog::reject() { finish(QVariant()); }

void LumekOverlayDialog::finish(const QVariant &value)
{
    // Stored before the signal, so a slot that reads result() already sees the new value.
    m_result = value;
    emit finished(m_result);
    hide();
}

QVariant LumekOverlayDialog::exec()
{
    // Cleared so that a dialog hidden without finish does not return the answer of an earlier run.
    m_result = QVariant();
    QPointer<LumekOverlayDialog> self(this);
    show();
    while (self && self->isVisible()) {
        // Waits for the next event instead of spinning: no nested loop, the
        // same conditions, and no busy CPU while the user thinks.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return self ? self->m_result : QVariant();
}

void LumekOverlayDialog::keyPressEvent(QKeyEvent *event)
{
    // Unhandled keys stay ignored and travel on to the parent widget.
    event->ignore();
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        event->accept();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        event->accept();
        break;
    default:
        break;
    }
}

bool LumekOverlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hostWindow() && event->type() == QEvent::Close) {
        // Rejecting hides the dialog, which also removes this filter, so a later close reaches the
        // window.
        reject();
        event->ignore();
        return true;
    }
    return LumekOverlayWidget::eventFilter(watched, event);
}
