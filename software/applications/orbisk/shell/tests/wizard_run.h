#pragma once

// Runs a wizard as the program opens it (an action, a page's button) and
// drives it inside its modal loop once it shows; the wizard is rejected if
// the steps leave it open, and the run waits until it is destroyed.

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDeadlineTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "overlay_answer.h"

namespace ShellTest {

template <class Wizard>
bool runWizardWhenShown(QWidget *window, const std::function<void()> &open, const std::function<void(Wizard *)> &steps)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        Wizard *wizard = window->findChild<Wizard *>();
        if (!wizard || !wizard->isVisible() || ran)
            return;
        poll.stop();
        ran = true;
        const QPointer<Wizard> guard(wizard);
        steps(wizard);
        if (guard && guard->isVisible())
            guard->reject();
    });
    poll.start();
    open();
    for (QDeadlineTimer until(30000); !ran && !until.hasExpired();)
        QTest::qWait(20);
    for (QDeadlineTimer until(20000); window->findChild<Wizard *>() && !until.hasExpired();)
        QTest::qWait(20);
    EXPECT_EQ(window->findChild<Wizard *>(), nullptr) << "destroyed after its loop";
    return ran;
}

inline QPushButton *frameButton(QWidget *wizard, const char *name)
{
    return wizard->findChild<QPushButton *>(QLatin1String(name));
}

// A click on a frame button, as a person makes it, when it is shown and enabled.
inline bool pressFrameButton(QWidget *wizard, const char *name)
{
    QPushButton *button = frameButton(wizard, name);
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// The name these tests first had for it.
using OverlayReply = OverlayAnswer;

} // namespace ShellTest
