#include "orbisk/widgets/util/helper/helper_progress_page.h"

#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_progress_overlay_widget.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "tarnix_core/util/progress_handler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

#include <climits>

AbstractHelperProgressPage::AbstractHelperProgressPage(QWidget *wizard)
    : HelperPage(wizard), m_header(new LumekHeaderLabel(this)), m_bar(new LumekProgressBar(this)),
      m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_header, 0);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_bar, 0);
    layout->addStretch(1);
}

void AbstractHelperProgressPage::runTask()
{
    QPointer<AbstractHelperProgressPage> self(this);
    struct Target
    {
        QPointer<AbstractHelperProgressPage> page;
    } target{self};
    ProgressHandler progress(
        [](uint64_t done, uint64_t total, void *user) {
            auto *page = static_cast<Target *>(user)->page.data();
            if (!page)
                return;
            // The bar counts in ints; larger totals are scaled into its range.
            const double scale = total > uint64_t(INT_MAX) ? double(INT_MAX) / double(total) : 1.0;
            page->m_bar->setMaximum(int(double(total) * scale));
            page->m_bar->setValue(int(double(done) * scale));
        },
        [](const QString &text, const QString &detail, void *user) {
            auto *page = static_cast<Target *>(user)->page.data();
            if (!page)
                return;
            page->m_header->setTitle(text);
            page->m_header->setSubtitle(detail);
        },
        &target);
    progress.setCancelFlag(m_cancelled);
    run(progress);
}

HelperProgressPage::HelperProgressPage(QWidget *wizard) : AbstractHelperProgressPage(wizard) {}

void HelperProgressPage::entered()
{
    progressBar()->setValue(0);
    // The flag is cleared on entry, not when the task begins: a page left
    // before its queued task began would otherwise run it unseen, and a
    // waiting task would never end. Only the latest entry's task runs.
    resetCancelFlag();
    const uint64_t entry = ++m_entries;
    // Queued, so the page is painted before the task takes the thread.
    QMetaObject::invokeMethod(
        this,
        [this, entry] {
            if (entry == m_entries)
                runTask();
        },
        Qt::QueuedConnection);
}

bool HelperProgressPage::canLeave(HelperLeaveReason)
{
    raiseCancelFlag();
    return true;
}

void HelperProgressPage::run(ProgressHandler &progress)
{
    QPointer<HelperProgressPage> self(this);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    if (!self)
        return;
    if (m_task)
        m_task(progress);
    if (self && !progress.isCancelled())
        emit complete();
}
