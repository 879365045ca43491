/*
 * Polls a replaceable condition as the task of a progress page. The constructor hands
 * waitForPredicate to setTask; it sleeps in steps of Interval, runs pending events and evaluates
 * the predicate until that is true or the progress is cancelled. The texts and the predicate have
 * to be set before the task runs, since the texts are copied once at its start.
 */
#include "orbisk/helpers/controller/wait_for_predicate_page.h"

#include "tarnix_core/util/progress_handler.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>
#include <thread>

WaitForPredicatePage::WaitForPredicatePage(QWidget *wizard) : HelperProgressPage(wizard)
{
    setTask([this](ProgressHandler &progress) { waitForPredicate(progress); });
}

WaitForPredicatePage::~WaitForPredicatePage() = default;

void WaitForPredicatePage::setPredicate(std::unique_ptr<Predicate::AbstractPredicate> predicate)
{
    m_predicate = std::move(predicate);
}

void WaitForPredicatePage::waitForPredicate(ProgressHandler &progress)
{
    if (!m_predicate)
        return;
    progress.setText(text);
    progress.setDetailText(detailText);
    progress.beginIndeterminateStage();
    QPointer<WaitForPredicatePage> self(this);
    // A fixed cadence from the start, so slow passes do not stretch the wait.
    auto deadline = std::chrono::steady_clock::now();
    while (!progress.isCancelled()) {
        // After a pass of 25 ms the next two deadlines are already past, so sleep_until returns at
        // once and the loop catches up.
        deadline += std::chrono::milliseconds(Interval);
        std::this_thread::sleep_until(deadline);
        progress.advance(5);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The wizard may have been closed and destroyed meanwhile.
        if (!self) {
            progress.cancel();
            return;
        }
        // Events handled above may call setPredicate, so the pointer is tested again on each pass.
        if (m_predicate && m_predicate->evaluate())
            break;
    }
    progress.endStage();
}
