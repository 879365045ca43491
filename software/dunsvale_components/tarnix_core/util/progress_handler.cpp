/*
 * Keeps a stack of open stages and reduces it to one done and total pair for the progress
 * callback. Beginning a stage pushes it, advance and setProgress move the innermost one, and
 * endStage completes and pops it. Texts take their own way through textChanged but share the start
 * delay; those held back wait for a report after it. Without a progress callback no stage is
 * recorded.
 */
#include "tarnix_core/util/progress_handler.h"

#include "tarnix_core/util/debug.h"

#include <chrono>

// The storage tool's build also refuses stages without steps. Its reports name
// this file as the desktop's do, whatever the path of the build.
#ifdef TARNIX_PROGRESS_CHECK_PRECONDITIONS
#define PROGRESS_PRECONDITION(expression)                                                                    \
    do {                                                                                                     \
        if (!(expression)) {                                                                                 \
            ::Tarnix::abortWithError("Assert: '" #expression "' is FALSE", __LINE__,                         \
                                     "tarnix_core/util/progress_handler");                                   \
        }                                                                                                    \
    } while (0)
#else
// The expression is not evaluated here, so it must have no side effects.
#define PROGRESS_PRECONDITION(expression) ((void)0)
#endif

namespace {

constexpr int64_t kNanosecondsPerMillisecond = 1000000;

// Read only while a delay is set and when the outermost stage opens.
int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Callers open and close stages in pairs, innermost last. An unweighted stage
// of n steps reports the positions 0 to n, the last one only when the stage
// ends.
void ProgressHandler::beginStage(uint64_t steps, uint32_t delayMs)
{
    PROGRESS_PRECONDITION(steps > 0);
    Stage stage;
    stage.steps = steps;
    stage.total = steps;
    openStage(std::move(stage), delayMs);
}

ProgressHandler::ProgressHandler(ProgressCallback progress, TextCallback text, void *user)
    : m_progress(progress), m_textCallback(text), m_user(user),
      m_cancelFlag(std::make_shared<std::atomic<bool>>(false))
{}

// A stage still open, for instance after an exception, would leave the bar part way, so it is
// reported as full.
ProgressHandler::~ProgressHandler()
{
    if (m_progress && !m_stages.empty()) {
        m_progress(1, 1, m_user);
    }
}

// One step per weight: a step's share of its stage is its weight over the
// sum of the weights.
void ProgressHandler::beginStage(const std::vector<uint64_t> &weights, uint32_t delayMs)
{
    PROGRESS_PRECONDITION(weights.size() > 0);
    Stage stage;
    stage.steps = weights.size();
    stage.weights = weights;
    stage.offsets.reserve(weights.size());
    // Each offset is the sum of the weights before it: 2, 3, 5 give offsets 0, 2, 5 and a total of
    // 10.
    for (uint64_t weight : weights) {
        stage.offsets.push_back(stage.total);
        stage.total += weight;
    }
    openStage(std::move(stage), delayMs);
}

void ProgressHandler::beginIndeterminateStage(uint32_t delayMs)
{
    Stage stage;
    stage.nesting = 1;
    openStage(std::move(stage), delayMs);
}

void ProgressHandler::openStage(Stage stage, uint32_t delayMs)
{
    if (!m_progress) {
        return;
    }
    // Inside an indeterminate stage a new stage is only counted, not stored, so advance and
    // setProgress then move the indeterminate stage itself.
    if (!m_stages.empty() && m_stages.back().nesting > 0) {
        ++m_stages.back().nesting;
    } else {
        m_stages.push_back(std::move(stage));
    }
    if (m_stages.size() == 1) {
        startTiming(delayMs);
    } else {
        report();
    }
}

void ProgressHandler::startTiming(uint32_t delayMs)
{
    // Set first, because report and textChanged both consult the delay.
    m_delayMs = delayMs;
    m_startNs = monotonicNs();
    report();
    textChanged();
}

bool ProgressHandler::delayRunning() const
{
    return m_delayMs > 0 && monotonicNs() - m_startNs < m_delayMs * kNanosecondsPerMillisecond;
}

void ProgressHandler::report()
{
    if (!m_stages.empty() && delayRunning()) {
        return;
    }
    if (m_textPending && !m_textMuted) {
        deliverTexts();
    }
    uint64_t done = 0;
    uint64_t total = 1;
    uint64_t scale = 1;
    // Goes from the outermost stage inwards, multiplying the pair by each total to stay in whole
    // numbers. Take weights 1 and 3 at position 1 with an inner stage at 1 of 2: the outer stage
    // gives 1 of 4 and scale 3, the inner one 1 * 2 + 3 * 1 = 5 of 8.
    for (const Stage &stage : m_stages) {
        // The length of an indeterminate stage is unknown, so its bare position goes out with a
        // total of 0.
        if (stage.nesting > 0) {
            done = stage.position;
            total = 0;
            break;
        }
        done *= stage.total;
        total *= stage.total;
        // A finished stage counts in full. Stopping here also keeps position from indexing past
        // the end of weights and offsets.
        if (stage.position == stage.steps) {
            done += scale * stage.total;
            break;
        }
        const bool weighted = !stage.weights.empty();
        if (stage.position != 0) {
            done += scale * (weighted ? stage.offsets[stage.position] : stage.position);
        }
        if (weighted) {
            scale *= stage.weights[stage.position];
        }
    }
    // With inner stages open, an empty or full bar only means that an inner
    // stage began or ended: leave it out rather than make the bar jump.
    if ((done != 0 && done != total) || m_stages.size() <= 1) {
        m_progress(done, total, m_user);
    }
}

void ProgressHandler::deliverTexts()
{
    if (delayRunning()) {
        return;
    }
    m_textPending = false;
    if (m_textCallback) {
        m_textCallback(m_text, m_detail, m_user);
    }
}

void ProgressHandler::endStage()
{
    if (!m_progress || m_stages.empty()) {
        return;
    }
    Stage &stage = m_stages.back();
    if (stage.nesting > 1) {
        --stage.nesting;
        return;
    }
    // Taking the position as the step count makes report treat the stage as finished: one at 7
    // becomes 7 of 7.
    if (stage.nesting == 1) {
        stage.nesting = 0;
        stage.steps = stage.position;
        stage.total = stage.position;
    } else {
        stage.position = stage.steps;
    }
    // Reported before the pop, since afterwards the stage's share would be missing until the
    // parent advances.
    report();
    m_stages.pop_back();
}

void ProgressHandler::advance(uint64_t n)
{
    if (!m_progress || n == 0 || m_stages.empty()) {
        return;
    }
    Stage &stage = m_stages.back();
    uint64_t next = stage.position + n;
    if (stage.nesting == 0) {
        // Only endStage completes an ordinary stage.
        if (stage.steps == 0) {
            return;
        }
        // With 10 steps, position 7 and n = 5, the sum 12 is held to 9. The second test catches a
        // sum that wrapped around.
        if (next > stage.steps - 1 || next < stage.position) {
            next = stage.steps - 1;
        }
        if (next == stage.position) {
            return;
        }
    }
    stage.position = next;
    report();
}

void ProgressHandler::setProgress(uint64_t position)
{
    if (!m_progress || position == 0 || m_stages.empty()) {
        return;
    }
    Stage &stage = m_stages.back();
    // Dropped, not held to the last step as in advance.
    if (stage.nesting == 0 && position >= stage.steps) {
        return;
    }
    stage.position = position;
    report();
}

void ProgressHandler::setText(const QString &text)
{
    m_text = text;
    textChanged();
}

void ProgressHandler::setDetailText(const QString &detail)
{
    m_detail = detail;
    textChanged();
}

void ProgressHandler::textChanged()
{
    if (m_textCallback && !m_textMuted) {
        if (delayRunning()) {
            m_textPending = true;
        } else {
            m_textCallback(m_text, m_detail, m_user);
        }
    }
}

void ProgressHandler::cancel()
{
    if (m_cancelFlag) {
        m_cancelFlag->exchange(true);
    }
}

void ProgressHandler::setCancelFlag(std::shared_ptr<std::atomic<bool>> flag)
{
    // A null flag makes cancel do nothing and isCancelled return false. Only the flag is atomic,
    // not this pointer.
    m_cancelFlag = std::move(flag);
}

bool ProgressHandler::isCancelled() const
{
    return m_cancelFlag && m_cancelFlag->load();
}

// Runs the steps even without a handler. The advance after the last step changes nothing, as
// endStage reports completion: three steps give 0, 1, 2 and then 3 of 3. Checking for cancellation
// is left to the steps.
void ProgressHandler::runSteps(ProgressHandler *handler, const std::vector<std::function<void()>> &steps)
{
    const bool tracked = handler && handler->m_progress;
    if (tracked) {
        handler->beginStage(steps.size(), 0);
    }
    for (const auto &step : steps) {
        step();
        if (tracked) {
            handler->advance(1);
        }
    }
    if (tracked) {
        handler->endStage();
    }
}

#undef PROGRESS_PRECONDITION
