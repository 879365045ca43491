#pragma once

// Messages and questions of a wizard, shown as overlays inside its frame
// rather than as separate windows.

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class FutureVariant;
class LumekMessageOverlayDialog;
class QWidget;

struct OverlayButton
{
    QString text;
    // 2 accept, 3 reject, 4 destructive; anything else a plain button.
    int role = 0;
    QVariant value;
};

// Hidden until shown; the caller owns it.
LumekMessageOverlayDialog *buildMessageOverlay(QWidget *parent, const QString &title, const QString &message,
                                               const QList<OverlayButton> &buttons);
void showMessageOverlay(QWidget *parent, const QString &title, const QString &message,
                        const QString &buttonText);
// Invalid when the overlay ended without a button or was destroyed.
QVariant showQuestionOverlay(QWidget *parent, const QString &title, const QString &message,
                             const QList<OverlayButton> &buttons);
// Returns at once; the overlay lives as long as the future.
std::unique_ptr<FutureVariant> showMessageOverlayAsync(QWidget *parent, const QString &title,
                                                       const QString &message, const QString &buttonText);
// True only when the user chose to discard.
bool confirmDiscardChanges(QWidget *parent);
