#pragma once

// The upload wizard's long step: wait for the programming build, ask the
// controller which resources it holds, pack the project into a temporary
// file and send it, directly or through the cloud. A retry sends the same
// package again.

#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"

#include "lx_objects/value_records.h"

#include <QEventLoop>
#include <QSharedPointer>
#include <QTemporaryFile>

class CloudUploadManager;
class HelperWidget;
class LumekCloudFacade;
class NodeController;

class UploadProjectProgressPage : public HelperProgressPage
{
    Q_OBJECT

public:
    UploadProjectProgressPage(HelperWidget *wizard, NodeController *controller, LumekCloudFacade *cloud,
                              const NodeKey &key);
    ~UploadProjectProgressPage() override;

    // The task.
    void operator()(ProgressHandler &progress);

    int result() const { return m_result; }
    const SaveOptions &options() const { return m_options; }
    QSharedPointer<QTemporaryFile> packedFile() const { return m_file; }
    // The writer's message when packing failed.
    QString detail() const { return m_detail; }
    // How long the resource list is waited for after the controller's last
    // reply, in milliseconds.
    static constexpr int ResourceListQuiet = 2000;

    // Where the package is written; the system's temporary folder unless set.
    void setTemporaryFolder(const QString &folder) { m_temporaryFolder = folder; }

    // The cloud road's file name for the open project.
    static QString cloudFileName();

private:
    void fetchResourceList(ProgressHandler &progress);
    bool packProject(ProgressHandler &progress);
    void upload(ProgressHandler &progress);
    void uploadDirect(ProgressHandler &progress);
    void uploadThroughCloud(ProgressHandler &progress);
    void reportProgress(qint64 done, qint64 total);
    void finishTransfer(int code);

    NodeController *m_controller;
    LumekCloudFacade *m_cloud;
    const NodeKey &m_key;
    SaveOptions m_options;
    QSharedPointer<QTemporaryFile> m_file;
    int m_result = 2;
    QString m_detail;
    QString m_temporaryFolder;
    ProgressHandler *m_progress = nullptr;
    bool m_stageOpen = false;
    QEventLoop m_loop;
};
