#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Folds nested, optionally weighted stages of a long operation into one
// (done, total) pair for a progress bar, and carries the operation's texts
// and a cancel flag shared with the user interface.
class ProgressHandler
{
public:
    using ProgressCallback = void (*)(uint64_t done, uint64_t total, void *user);
    using TextCallback = void (*)(const QString &text, const QString &detail, void *user);

    struct Stage
    {
        uint64_t position = 0;
        uint64_t steps = 0;
        std::vector<uint64_t> weights;
        std::vector<uint64_t> offsets;
        uint64_t total = 0;
        // Indeterminate stages: 1 plus the stages begun and not ended inside.
        int32_t nesting = 0;
    };

    ProgressHandler(ProgressCallback progress, TextCallback text, void *user);
    ~ProgressHandler();
    ProgressHandler(const ProgressHandler &) = delete;
    ProgressHandler &operator=(const ProgressHandler &) = delete;

    void beginStage(uint64_t steps, uint32_t delayMs = 0);
    void beginStage(const std::vector<uint64_t> &weights, uint32_t delayMs = 0);
    void beginIndeterminateStage(uint32_t delayMs = 0);
    void endStage();
    void advance(uint64_t n = 1);
    void setProgress(uint64_t position);

    void setText(const QString &text);
    void setDetailText(const QString &detail);
    // While muted the text callback is never called.
    void setTextMuted(bool muted) { m_textMuted = muted; }

    void cancel();
    void setCancelFlag(std::shared_ptr<std::atomic<bool>> flag);
    bool isCancelled() const;

    // Runs the functions in order as one stage of the handler (which may be null).
    static void runSteps(ProgressHandler *handler, const std::vector<std::function<void()>> &steps);

private:
    void openStage(Stage stage, uint32_t delayMs);
    void startTiming(uint32_t delayMs);
    bool delayRunning() const;
    void report();
    void deliverTexts();
    void textChanged();

    ProgressCallback m_progress;
    TextCallback m_textCallback;
    void *m_user;
    std::vector<Stage> m_stages;
    QString m_text;
    QString m_detail;
    bool m_textMuted = false;
    int64_t m_startNs = 0;
    int64_t m_delayMs = 0;
    bool m_textPending = false;
    std::shared_ptr<std::atomic<bool>> m_cancelFlag;
};
