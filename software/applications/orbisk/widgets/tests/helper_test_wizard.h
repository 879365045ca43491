/*
 * Builds a wizard whose pages and wizard-level hooks write to one shared log, so a test can check
 * the order of calls across both. Behaviour is set through public fields and callbacks that are
 * read at each call, so a test may change them while the wizard runs. Undo scopes are fixed at
 * construction: an optional one for the wizard and one for each chosen page. A test sets the
 * fields, then hands its steps to execWith, which queues them for the dialog's event loop and
 * returns the dialog's result.
 */
#pragma once

// A wizard of numbered pages for the frame's tests: each page logs what the
// frame asks of it and answers as the test sets; the wizard's Next moves to
// the following number.

#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace HelperTest {

class NumberedPage : public HelperPage
{
public:
    // The log is kept by reference, so it must outlive every call that writes to it.
    NumberedPage(int number, QStringList &log, std::unique_ptr<HelperUndoManager> undo, QWidget *wizard)
        : HelperPage(std::move(undo), wizard), number(number), m_log(log)
    {
        setButtonMask(HelperButton::Back | HelperButton::Next | HelperButton::Finish | HelperButton::Cancel);
    }

    bool isComplete() const override { return complete; }
    bool hasCustomNext() const override { return customNext; }
    // Setting customBackAction is enough to switch this on; there is no separate flag to keep in
    // step.
    bool hasCustomBack() const override { return customBackAction != nullptr; }
    // Changes no page by itself, unlike the wizard's nextPage.
    void next() override { m_log << QStringLiteral("next %1").arg(number); }
    void back() override
    {
        m_log << QStringLiteral("back %1").arg(number);
        if (customBackAction)
            customBackAction();
    }
    bool showHelp() override
    {
        m_log << QStringLiteral("help %1").arg(number);
        return helps;
    }
    void entered() override
    {
        m_log << QStringLiteral("enter %1").arg(number);
        if (onEntered)
            onEntered();
    }
    // Logs before answering, so a refused leave shows up in the log too. Without leaveAnswer the
    // page lets go.
    bool canLeave(HelperLeaveReason reason) override
    {
        m_log << QStringLiteral("leave %1 %2").arg(number).arg(reason);
        return leaveAnswer ? leaveAnswer(reason) : true;
    }
    HelperNavigationMask customButtons() const override { return custom; }

    int number;
    bool complete = true;
    bool customNext = false;
    bool helps = false;
    HelperNavigationMask custom = 0;
    std::function<void()> customBackAction;
    std::function<void()> onEntered;
    std::function<bool(HelperLeaveReason)> leaveAnswer;

private:
    QStringList &m_log;
};

class TestWizard : public HelperWidget
{
public:
    // Pages 0 to count - 1; the numbers in scoped get a scope of their own.
    TestWizard(LumekAppEngine *engine, int count, std::vector<int> scoped = {}, bool ownScope = true,
               QWidget *parent = nullptr)
        : HelperWidget(ownScope ? std::make_unique<HelperUndoManager>(engine) : nullptr, parent)
    {
        for (int number = 0; number < count; ++number) {
            // Numbers in scoped outside 0 to count - 1 match no page and have no effect.
            const bool withScope = std::find(scoped.begin(), scoped.end(), number) != scoped.end();
            auto *page = new NumberedPage(
                number, log, withScope ? std::make_unique<HelperUndoManager>(engine) : nullptr, this);
            pages[number] = page;
            addPage(number, page);
        }
        // There is no undo manager to name when ownScope is false.
        if (undoManager())
            undoManager()->undoText = QStringLiteral("Run the test wizard");
    }

    void nextPage(HelperPageId current) override
    {
        log << QStringLiteral("nextPage %1").arg(current);
        // From page 1 this asks for page 2. The result is dropped; a test that needs it calls
        // setCurrentPage itself.
        setCurrentPage(current + 1);
    }
    QString checkpointTitle(HelperPageId id) const override { return QStringLiteral("Step %1").arg(id); }
    QString checkpointDescription(HelperPageId id) const override
    {
        return descriptions ? QStringLiteral("What happens in step %1").arg(id) : QString();
    }
    bool start() override
    {
        log << QStringLiteral("start");
        return startAnswer;
    }
    HelperNavigationMask navigationMask() const override { return mask; }
    bool finish() override
    {
        log << QStringLiteral("finish");
        return onFinish ? onFinish() : true;
    }
    bool cancel() override
    {
        log << QStringLiteral("cancel");
        return onCancel ? onCancel() : true;
    }
    bool showHelp() override
    {
        log << QStringLiteral("wizard help");
        return helps;
    }
    QSize defaultSize() const override { return preferredSize; }

    // The history as "0 1* 2": a star marks an entry not shown yet.
    QString history() const
    {
        QStringList entries;
        for (const HistoryEntry &entry : pageHistory())
            entries << QString::number(entry.id) + (entry.shown ? QString() : QStringLiteral("*"));
        return entries.join(QLatin1Char(' '));
    }
    int current() const
    {
        // The cast also gives null when there is no current page, so both cases end as -1.
        const auto *page = dynamic_cast<const NumberedPage *>(currentPage());
        return page ? page->number : -1;
    }

    // Every page writes here through its reference.
    QStringList log;
    std::map<int, NumberedPage *> pages;
    bool startAnswer = true;
    bool helps = false;
    bool descriptions = false;
    HelperNavigationMask mask = HelperButton::Next | HelperButton::Finish;
    QSize preferredSize;
    std::function<bool()> onFinish;
    std::function<bool()> onCancel;
};

// Runs exec with the steps called from inside its loop; a wizard still open
// after them is cancelled after a bounded wait, so no test hangs.
inline int execWith(HelperWidget &wizard, const std::function<void()> &steps, int limitMs = 10000)
{
    QPointer<HelperWidget> guard(&wizard);
    // The zero timer fires only once an event loop runs, which puts the steps inside exec. With
    // the wizard as context, they are dropped if it is destroyed first.
    QTimer::singleShot(0, &wizard, steps);
    // A local timer, so returning from exec stops it.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &wizard, [guard] {
        // The qualified call skips any override of reject, so one that refuses to close cannot
        // keep the loop running.
        if (guard && !guard->isHidden())
            guard->QDialog::reject();
    });
    limit.start(limitMs);
    return wizard.exec();
}

} // namespace HelperTest
