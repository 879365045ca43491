#pragma once

// Answers the message overlays a wizard asks while the test waits inside
// the wizard's own loop.

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace ShellTest {

inline LumekMessageOverlayDialog *shownOverlay(QWidget *host)
{
    for (auto *overlay : host->window()->findChildren<LumekMessageOverlayDialog *>())
        if (overlay->isVisible())
            return overlay;
    return nullptr;
}

// Presses the button of the next overlay whose text is given, noting the
// overlay's title; gives up after a bounded number of looks.
struct OverlayAnswer
{
    QString title;
    QString text;
    void arm(QWidget *host, const QString &button, int tries = 500)
    {
        QTimer::singleShot(10, host, [this, host, button, tries] {
            if (LumekMessageOverlayDialog *overlay = shownOverlay(host)) {
                title = overlay->header()->title();
                text = overlay->header()->subtitle();
                for (QAbstractButton *b : overlay->buttonBox()->buttons())
                    if (b->text() == button || button.isEmpty()) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
            } else if (tries > 0) {
                arm(host, button, tries - 1);
            }
        });
    }
};

} // namespace ShellTest
