#pragma once

// Answers the question overlays a wizard shows in its own modal loop: the
// next shown overlay's button of that text is pressed, its title and text
// noted; the look is repeated a bounded number of times.

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QTest>
#include <QTimer>

namespace ShellTest {

inline LumekMessageOverlayDialog *shownOverlay(QWidget *host)
{
    for (auto *overlay : host->window()->findChildren<LumekMessageOverlayDialog *>())
        if (overlay->isVisible())
            return overlay;
    return nullptr;
}

struct OverlayAnswer
{
    QString title;
    QString text;
    bool answered = false;
    void arm(QWidget *host, const QString &button, int tries = 500)
    {
        QTimer::singleShot(10, host, [this, host, button, tries] {
            if (LumekMessageOverlayDialog *overlay = shownOverlay(host)) {
                title = overlay->header()->title();
                text = overlay->header()->subtitle();
                for (QAbstractButton *b : overlay->buttonBox()->buttons())
                    if (b->text() == button || button.isEmpty()) {
                        answered = true;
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
