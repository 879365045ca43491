#include "orbisk/helpers/controller/reload_firmware_page.h"

#include "orbisk/project/installed_folders.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_controller.h"

#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/util/progress_handler.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSharedPointer>

ReloadFirmwarePage::ReloadFirmwarePage(HelperWidget *wizard, NodeController *controller,
                                       const QString &firmwareFilePath)
    : HelperProgressPage(wizard), m_controller(controller), m_path(firmwareFilePath)
{
    setTask([this](ProgressHandler &progress) { sendFirmware(progress); });
}

QString ReloadFirmwarePage::resolvedPath() const
{
    if (QDir::isAbsolutePath(m_path))
        return m_path;
    return findInstalledFile(m_path);
}

void ReloadFirmwarePage::sendFirmware(ProgressHandler &progress)
{
    // Each run reports its own outcome, never an earlier run's.
    result = 2;
    if (nodeKey.isEmpty())
        return;
    const QString path = resolvedPath();
    auto file = QSharedPointer<QFile>::create(path);
    // A missing, empty or unreadable image is never sent.
    if (path.isEmpty() || !file->exists() || file->size() <= 0 || !file->open(QIODevice::ReadOnly)) {
        QPointer<ReloadFirmwarePage> self(this);
        showMessage(tr("The firmware file was not found."), tr("Try reinstalling %1").arg(ProductFullName),
                    tr("Ok"));
        if (self)
            result = 5;
        return;
    }
    m_progress = &progress;
    progress.setText(tr("Uploading firmware to %1...").arg(nodeKey.serial));
    const auto progressConnection =
        connect(m_controller, &NodeController::nodeUploadProgress, this, &ReloadFirmwarePage::onUploadProgress);
    const auto resultConnection =
        connect(m_controller, &NodeController::nodeUploadResult, this, &ReloadFirmwarePage::onUploadResult);
    progress.beginStage(uint64_t(file->size()) / 1024);
    QPointer<ReloadFirmwarePage> self(this);
    if (m_controller->uploadFirmware(nodeKey, file))
        m_loop.exec();
    if (!self)
        return;
    progress.endStage();
    disconnect(progressConnection);
    disconnect(resultConnection);
    m_progress = nullptr;
}

void ReloadFirmwarePage::onUploadProgress(const NodeKey &key, int done, int total)
{
    // Another device's transfer is no part of this one.
    if (!m_progress || !(key == nodeKey))
        return;
    m_progress->setProgress(uint64_t(std::max(0, done)));
    if (total != 0)
        m_progress->setDetailText(tr("%1% complete").arg(qint64(done) * 100 / total));
}

void ReloadFirmwarePage::onUploadResult(const NodeKey &key, int code)
{
    if (!m_progress || !(key == nodeKey))
        return;
    // The task closes the stage once the loop has returned.
    result = code;
    if (code == 5)
        m_progress->cancel();
    m_loop.exit(code);
}

bool ReloadFirmwarePage::canLeave(HelperLeaveReason reason)
{
    if (reason == HelperLeave::Back || reason == HelperLeave::Cancel)
        m_controller->cancelUpload(nodeKey);
    return HelperProgressPage::canLeave(reason);
}
