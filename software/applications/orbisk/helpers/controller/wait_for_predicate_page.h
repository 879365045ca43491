#pragma once

// A progress page that waits, with the event loop running, until a
// condition on the controller network holds: a controller that re-announced
// itself, initialised its security or came back after a reboot.

#include "orbisk/widgets/util/helper/helper_progress_page.h"

#include <memory>
#include <utility>

namespace Predicate {

struct AbstractPredicate
{
    virtual ~AbstractPredicate() = default;
    virtual bool evaluate() = 0;
};

template <class F>
class WrappedPredicate : public AbstractPredicate
{
public:
    explicit WrappedPredicate(F function) : m_function(std::move(function)) {}
    bool evaluate() override { return m_function(); }

private:
    F m_function;
};

template <class F>
std::unique_ptr<AbstractPredicate> wrap(F function)
{
    return std::make_unique<WrappedPredicate<F>>(std::move(function));
}

} // namespace Predicate

class WaitForPredicatePage : public HelperProgressPage
{
    Q_OBJECT

public:
    explicit WaitForPredicatePage(QWidget *wizard);
    ~WaitForPredicatePage() override;

    // Written by the owner before the page is shown; the page has no texts
    // of its own.
    QString text;
    QString detailText;

    // Without a condition the page completes at once.
    void setPredicate(std::unique_ptr<Predicate::AbstractPredicate> predicate);
    Predicate::AbstractPredicate *predicate() const { return m_predicate.get(); }

    // The polling interval, in milliseconds.
    static constexpr int Interval = 10;

private:
    void waitForPredicate(ProgressHandler &progress);

    std::unique_ptr<Predicate::AbstractPredicate> m_predicate;
};
