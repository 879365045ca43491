#pragma once

// Sends one firmware file to one controller or station and waits, inside
// the page, for the transfer's result; the owner shows the outcome.

#include "orbisk/widgets/util/helper/helper_progress_page.h"

#include "lx_objects/value_records.h"

#include <QEventLoop>

class HelperWidget;
class NodeController;

class ReloadFirmwarePage : public HelperProgressPage
{
    Q_OBJECT

public:
    // A relative path is looked up among the installed files.
    ReloadFirmwarePage(HelperWidget *wizard, NodeController *controller, const QString &firmwareFilePath);

    bool canLeave(HelperLeaveReason reason) override;

    NodeKey nodeKey;
    // 0 success, 1 timed out, 2 connection failed, 3 remote error, 5 file
    // missing or transfer cancelled.
    int result = 2;

    QString firmwareFilePath() const { return m_path; }

private:
    void sendFirmware(ProgressHandler &progress);
    void onUploadProgress(const NodeKey &key, int progress, int total);
    void onUploadResult(const NodeKey &key, int code);
    QString resolvedPath() const;

    NodeController *m_controller;
    QString m_path;
    ProgressHandler *m_progress = nullptr;
    QEventLoop m_loop;
};
