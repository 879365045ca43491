#pragma once

// The outcome of a transfer to a controller or device, with Retry while it
// can be reached.

#include "orbisk/widgets/util/helper/helper_page.h"

class HelperWidget;
class LumekHeaderLabel;
class NodeWatcher;

class UploadFinishedPage : public HelperPage
{
    Q_OBJECT

public:
    UploadFinishedPage(HelperWidget *wizard, NodeWatcher *watcher);

    // 0 success, 1 timed out, 2 connection failed, 3 remote error, other
    // codes other failures.
    void setResult(int code);
    int result() const { return m_result; }

    void retranslateUi() override;
    bool isComplete() const override;

    // The subtitle of a failed transfer's code; empty for codes without one.
    static QString failureText(int code);

    LumekHeaderLabel *header() const { return m_header; }

private:
    void updateTexts();

    NodeWatcher *m_watcher;
    LumekHeaderLabel *m_header;
    int m_result = 3;
};
