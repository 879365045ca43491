#pragma once

// A page that runs one long task on the GUI thread when it is entered and
// shows its progress; leaving the page in any way raises the task's
// cancellation flag.

#include "orbisk/widgets/util/helper/helper_page.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class LumekHeaderLabel;
class LumekProgressBar;
class ProgressHandler;

class AbstractHelperProgressPage : public HelperPage
{
    Q_OBJECT

public:
    explicit AbstractHelperProgressPage(QWidget *wizard);

    virtual void run(ProgressHandler &progress) = 0;

    LumekHeaderLabel *header() const { return m_header; }
    LumekProgressBar *progressBar() const { return m_bar; }
    bool isCancelled() const { return m_cancelled->load(); }

signals:
    // The task finished without being cancelled.
    void complete();

protected:
    // The runner, queued by a page when it is entered.
    void runTask();
    void raiseCancelFlag() { m_cancelled->exchange(true); }
    void resetCancelFlag() { m_cancelled->exchange(false); }

private:
    LumekHeaderLabel *m_header;
    LumekProgressBar *m_bar;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

class HelperProgressPage : public AbstractHelperProgressPage
{
    Q_OBJECT

public:
    using Task = std::function<void(ProgressHandler &progress)>;

    explicit HelperProgressPage(QWidget *wizard);

    void setTask(Task task) { m_task = std::move(task); }
    void entered() override;
    bool canLeave(HelperLeaveReason reason) override;
    void run(ProgressHandler &progress) override;

private:
    Task m_task;
    uint64_t m_entries = 0;
};
