#pragma once

#include "app_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace ShellTest {

// A modal window that no script answers within its time fails the test and
// is closed, so that a missed question never hangs the run.
class UnansweredModals
{
public:
    UnansweredModals()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal != m_seen) {
                m_seen = modal;
                m_since.start();
                return;
            }
            if (modal && m_since.elapsed() > 15000) {
                const AppTestSupport::SeenDialog seen = AppTestSupport::describeModal(modal);
                ADD_FAILURE() << "unanswered: " << modal->windowTitle().toStdString() << ": "
                              << seen.text.toStdString() << " (" << seen.informative.toStdString() << ")";
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        m_timer.start(100);
    }

private:
    QTimer m_timer;
    QPointer<QWidget> m_seen;
    QElapsedTimer m_since;
};

} // namespace ShellTest
