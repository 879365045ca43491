/*
 * Packs the project and sends it as one task that keeps events running while it waits. The first
 * run waits for the build, fetches the resource list and packs; once m_file is set, later runs go
 * straight to the transfer. The transfer waits in m_loop until a signal handler calls
 * finishTransfer(), which records the result and ends the loop. m_stageOpen marks the time in
 * which progress and a result are accepted. The page can be destroyed during a wait, so a QPointer
 * is tested before members are used again.
 */
#include "orbisk/helpers/upload_project/upload_project_progress_page.h"

#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/cloud/aws/http_request_executor.h"
#include "orbisk/cloud/cloud_upload_manager.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_controller.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_objects/display_names.h"

#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/util/progress_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <chrono>
#include <future>

UploadProjectProgressPage::UploadProjectProgressPage(HelperWidget *wizard, NodeController *controller,
                                                     LumekCloudFacade *cloud, const NodeKey &key)
    : HelperProgressPage(wizard), m_controller(controller), m_cloud(cloud), m_key(key)
{
    m_options.controller = -1;
    m_options.resourceKinds = 38;
    setTask([this](ProgressHandler &progress) { (*this)(progress); });
}

UploadProjectProgressPage::~UploadProjectProgressPage() = default;

void UploadProjectProgressPage::operator()(ProgressHandler &progress)
{
    // Lets reportProgress() and finishTransfer() reach the handler. It is cleared at the end
    // because the handler belongs to this call.
    m_progress = &progress;
    QPointer<UploadProjectProgressPage> self(this);
    if (m_file) {
        upload(progress);
    } else {
        // Four weighted steps for waiting, listing, packing and sending, so the transfer takes 4
        // of 8 parts. Each of the first three ends with its own advance().
        progress.beginStage(std::vector<uint64_t>{1, 1, 2, 4});
        progress.setText(tr("Waiting for background tasks to finish"));
        TimelineBuilder::waitWithProgress(progress);
        if (!self)
            return;
        progress.advance();
        // Cancelling during the wait leaves m_file null, so a later run starts from the beginning.
        if (!progress.isCancelled()) {
            fetchResourceList(progress);
            if (!self)
                return;
            if (packProject(progress))
                upload(progress);
            if (!self)
                return;
        }
        progress.endStage();
    }
    m_progress = nullptr;
}

void UploadProjectProgressPage::fetchResourceList(ProgressHandler &progress)
{
    if (!m_key.isEmpty()) {
        progress.setText(tr("Requesting resources list"));
        progress.beginIndeterminateStage();
        std::set<QUuid> held;
        std::promise<int> promise;
        std::future<int> answered = promise.get_future();
        QPointer<UploadProjectProgressPage> self(this);
        // A refused request is not an error: the wait is skipped and packing goes on.
        if (m_controller->requestResourceList(m_key, &held, std::move(promise))) {
            // Waits on events with a bound instead of spinning: the controller
            // network fulfils the promise from its own timer.
            // The list is written into this frame until the promise is kept,
            // so the wait goes on even when the wizard is closed meanwhile.
            while (answered.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
                if (self)
                    progress.advance();
            }
            if (!self)
                return;
        }
        // A list from an earlier attempt must not linger, or resources the controller no longer
        // holds would stay marked as skipped.
        m_options.skippedResources.clear();
        for (const QUuid &uuid : held)
            m_options.skippedResources.insert(uuid);
        progress.endStage();
    }
    progress.advance();
}

// Returns true only when m_file holds a complete package. Each failure drops the file again,
// because operator() takes a non-null m_file as ready to send.
bool UploadProjectProgressPage::packProject(ProgressHandler &progress)
{
    const QString folder = m_temporaryFolder.isEmpty() ? QDir::tempPath() : m_temporaryFolder;
    m_file = QSharedPointer<QTemporaryFile>::create(QDir(folder).filePath(QStringLiteral("upload.XXXXXX")));
    m_detail.clear();
    if (!m_file->open()) {
        m_detail = m_file->errorString();
        m_file.reset();
        m_result = 2;
        return false;
    }
    int64_t total = 0;
    QString message;
    const bool written = LumekApp::writeProjectForController(m_options, *m_file, total, nullptr, &message);
    // A package that was not written whole is never sent: a controller would
    // take it for the project.
    if (!written || !m_file->flush() || progress.isCancelled()) {
        m_detail = message.isEmpty() ? m_file->errorString() : message;
        m_file.reset();
        m_result = 2;
        return false;
    }
    progress.advance();
    return true;
}

void UploadProjectProgressPage::upload(ProgressHandler &progress)
{
    progress.setText(tr("Uploading project"));
    const NodeInfo info = m_controller->nodeInfo(m_key);
    if (info.address.ip().isNull())
        uploadThroughCloud(progress);
    else
        uploadDirect(progress);
}

void UploadProjectProgressPage::uploadDirect(ProgressHandler &progress)
{
    const NodeInfo info = m_controller->nodeInfo(m_key);
    // A controller already busy with a transfer gives result 3 at once. No transfer stage is open
    // yet, so none needs closing.
    if (info.flags & (NodeInfo::NODE_UPLOADING | NodeInfo::NODE_DOWNLOADING)) {
        m_result = 3;
        return;
    }
    // This stage counts units of 1024 bytes, so a package of 2048000 bytes has 2000 steps. The
    // cloud road counts single bytes.
    progress.beginStage(uint64_t(m_file->size()) / 1024);
    m_stageOpen = true;
    // Packing or an earlier attempt leaves the position further on, and the transfer must begin at
    // the first byte.
    m_file->seek(0);
    const auto progressConnection = connect(m_controller, &NodeController::nodeUploadProgress, this,
                                            [this](const NodeKey &key, int done, int total) {
                                                if (key == m_key)
                                                    reportProgress(done, total);
                                            });
    const auto resultConnection =
        connect(m_controller, &NodeController::nodeUploadResult, this, [this](const NodeKey &key, int code) {
            if (key == m_key)
                finishTransfer(code);
        });
    QPointer<UploadProjectProgressPage> self(this);
    if (m_controller->uploadFile(m_key, m_file, 1)) {
        // The result may come before uploadFile() returns. finishTransfer() has then closed the
        // stage already, and entering the loop would mean waiting for an exit that has passed.
        if (m_stageOpen)
            m_loop.exec();
    } else {
        finishTransfer(2);
    }
    if (!self)
        return;
    // The signals belong to the shared controller, so handlers left connected would pile up with
    // each retry.
    disconnect(progressConnection);
    disconnect(resultConnection);
}

QString UploadProjectProgressPage::cloudFileName()
{
    return LumekApp::projectDisplayName() + DisplayNames::uploadFileName(0, ProjectFileExtension);
}

void UploadProjectProgressPage::uploadThroughCloud(ProgressHandler &progress)
{
    CloudConnection *connection = m_cloud ? m_cloud->connection() : nullptr;
    if (!connection) {
        m_result = 2;
        return;
    }
    // The manager lives only as long as this call, so its connections need no disconnecting,
    // unlike those in uploadDirect().
    CloudUploadManager manager(connection, m_controller);
    connect(&manager, &CloudUploadManager::nodeUploadProgress, this,
            [this](const NodeKey &key, qint64 done, qint64 total) {
                if (key == m_key)
                    reportProgress(done, total);
            });
    connect(&manager, &CloudUploadManager::nodeUploadSucceeded, this, [this](const NodeKey &key) {
        if (key == m_key)
            finishTransfer(0);
    });
    connect(&manager, &CloudUploadManager::nodeUploadFailed, this, [this](const NodeKey &key, int code) {
        if (key == m_key)
            finishTransfer(code);
    });
    // This is the choice saved by CloudUploadSettingsPage::canLeave(). It is passed on as 1 for
    // upload only and 0 when a transfer is to follow.
    const bool uploadOnly = !m_cloud->transferProjectAfterUpload();
    QString error;
    m_file->seek(0);
    progress.beginStage(uint64_t(m_file->size()));
    m_stageOpen = true;
    QPointer<UploadProjectProgressPage> self(this);
    if (!manager.uploadProject(cloudFileName(), m_key, m_file, uploadOnly ? 1 : 0, &error)) {
        m_detail = error;
        finishTransfer(2);
        return;
    }
    if (m_stageOpen)
        m_loop.exec();
    if (!self)
        return;
}

void UploadProjectProgressPage::reportProgress(qint64 done, qint64 total)
{
    if (!m_progress || !m_stageOpen)
        return;
    // A negative count would turn into a huge unsigned number, so it is raised to 0.
    m_progress->setProgress(uint64_t(std::max<qint64>(0, done)));
    // A total of 0 must not be divided by. Otherwise 512 of 2048 shows as 25%.
    if (total != 0)
        m_progress->setDetailText(tr("%1% complete").arg(done * 100 / total));
}

// Closes the transfer once: the first code counts, and later ones find m_stageOpen false and are
// dropped. Code 5 also cancels the whole task. The loop is not running yet when the upload fails
// to start or answers at once, and the cleared flag then keeps the caller from entering it.
void UploadProjectProgressPage::finishTransfer(int code)
{
    if (!m_stageOpen)
        return;
    m_stageOpen = false;
    if (m_progress) {
        m_progress->endStage();
        if (code == 5)
            m_progress->cancel();
    }
    m_result = code;
    if (m_loop.isRunning())
        m_loop.exit(code);
}
