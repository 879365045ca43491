// Uploads of projects and firmware to nodes, paced by their
// acknowledgements, and downloads of their projects.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_entry.h"
#include "hardware/controller_network/node_log_name.h"
#include "hardware/controller_network/transfer_rules.h"

#include <QIODevice>
#include <QTimer>

#include <algorithm>

using namespace TransferRules;

namespace {

constexpr uint8_t DOWNLOADING_DEVICE_TYPE = 7;

QTimer *makeTransferTimer(NodeEntry *entry)
{
    auto *timer = new QTimer(entry);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, entry, &NodeEntry::onTransferTimeout);
    return timer;
}

} // namespace

bool NodeController::beginUpload(NodeEntry *entry, const QSharedPointer<QIODevice> &file, uint8_t kind, bool digest)
{
    if (!file || !file->isReadable())
        return false;
    NodeTransfer &t = entry->transfer;
    t.total = file->size() + (digest ? DIGEST_SIZE : 0);
    // Nothing would ever be sent, so no node could acknowledge it.
    if (t.total <= 0)
        return false;
    t.kind = kind;
    t.device = file;
    t.sent = 0;
    t.acknowledged = 0;
    t.digest.reset(digest ? new QCryptographicHash(QCryptographicHash::Md5) : nullptr);
    t.digestResult.clear();
    t.timer = makeTransferTimer(entry);
    entry->info.flags |= NodeInfo::NODE_UPLOADING;
    NodeKey key;
    if (keyOf(entry, key))
        emit nodeUploadProgress(key, 0, int(t.total >> 10));
    return true;
}

bool NodeController::uploadFirmware(const NodeKey &key, const QSharedPointer<QIODevice> &file)
{
    NodeEntry *entry = entryOf(key);
    // An off-subnet node cannot be reached, so no result would follow.
    if (!entry || entry->isTransferring() || (entry->info.flags & NodeInfo::NODE_OFF_SUBNET))
        return false;
    const QPointer<NodeEntry> alive(entry);
    if (!beginUpload(entry, file, FIRMWARE, firmwareCarriesDigest(key.deviceType)))
        return false;
    if (!alive || !(entry->info.flags & NodeInfo::NODE_UPLOADING))
        return true;
    if (entry->isConnected())
        sendUploadBlocks(entry);
    else
        entry->connectTo(entry->info.address.ip().toString(), entry->info.port);
    return true;
}

bool NodeController::uploadFile(const NodeKey &key, const QSharedPointer<QIODevice> &file, uint8_t kind)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || !entry->info.isUsable() || entry->isTransferring())
        return false;
    const QPointer<NodeEntry> alive(entry);
    if (!beginUpload(entry, file, uint8_t(kind + 1), false))
        return false;
    if (alive)
        sendUploadBlocks(entry);
    return true;
}

void NodeController::sendUploadBlocks(NodeEntry *entry)
{
    NodeTransfer &t = entry->transfer;
    // Blocks go only on a session that carries them in order from the first.
    if (!(entry->info.flags & NodeInfo::NODE_UPLOADING) || !entry->isConnected())
        return;
    const Pacing pacing = pacingFor(entry->info.deviceType, entry->info.version);
    const int64_t fileSize = t.total - (t.digest ? DIGEST_SIZE : 0);
    const int64_t limit = std::min(t.acknowledged + pacing.window, t.total);
    int lastTimeout = -1;
    QByteArray message;
    while (t.sent < limit) {
        const int length = int(std::min<int64_t>(pacing.block, limit - t.sent));
        const int fileBytes = int(std::clamp<int64_t>(fileSize - t.sent, 0, length));
        char *block;
        if (t.sent == 0) {
            block = NetMessage::beginFileBegin(message, t.kind, uint64_t(t.total), length);
            lastTimeout = pacing.firstTimeoutMs;
        } else {
            block = NetMessage::beginFileData(message, t.kind, uint64_t(t.sent), length);
            lastTimeout = pacing.laterTimeoutMs;
        }
        if (fileBytes > 0) {
            if (t.device->read(block, fileBytes) != fileBytes) {
                // The file changed under the upload: the node keeps nothing of it.
                abortTransfer(entry);
                return;
            }
            if (t.digest)
                t.digest->addData(block, fileBytes);
        }
        if (fileBytes < length) {
            if (t.digestResult.isEmpty())
                t.digestResult = t.digest->result();
            const int64_t from = std::max(t.sent, fileSize) - fileSize;
            std::copy_n(t.digestResult.constData() + from, length - fileBytes, block + fileBytes);
        }
        entry->write(message);
        t.sent += length;
    }
    const int timeout = lastTimeout >= 0 ? lastTimeout : pacing.laterTimeoutMs;
    // Once everything is sent the running time-out stands, but a file sent in
    // one pass must still time out.
    if (t.sent != t.total || !t.timer->isActive())
        t.timer->start(scaledTimeout(timeout));
}

void NodeController::handleFileAck(NodeEntry *entry, const QByteArray &message)
{
    NodeTransfer &t = entry->transfer;
    int64_t value = 0;
    if (!(entry->info.flags & NodeInfo::NODE_UPLOADING) || !NetMessage::readFileAck(message, value))
        return;
    const int error = ackError(value);
    if (error >= 0) {
        endTransfer(entry, error);
        return;
    }
    NodeKey key;
    const bool inTable = keyOf(entry, key);
    if (value <= 0) {
        t.timer->start(scaledTimeout(PREPARING_TIMEOUT_MS));
        const Progress p = preparingProgress(value, t.total);
        if (inTable)
            emit nodeUploadProgress(key, p.value, p.total);
        return;
    }
    // Bytes never sent cannot have arrived.
    if (value > t.sent)
        return;
    t.acknowledged = value;
    const QPointer<NodeEntry> alive(entry);
    sendUploadBlocks(entry);
    if (!alive || !(entry->info.flags & NodeInfo::NODE_UPLOADING))
        return;
    const Progress p = ackProgress(entry->info.deviceType, value, t.total);
    if (inTable)
        emit nodeUploadProgress(key, p.value, p.total);
    if (alive && (entry->info.flags & NodeInfo::NODE_UPLOADING) && value == entry->transfer.total)
        endTransfer(entry, DONE);
}

bool NodeController::requestFile(const NodeKey &key, uint8_t kind, const QSharedPointer<QIODevice> &destination)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || key.deviceType != DOWNLOADING_DEVICE_TYPE || !entry->info.isUsable() || entry->isTransferring() ||
        !destination || !destination->isWritable())
        return false;
    NodeTransfer &t = entry->transfer;
    t.device = destination;
    t.sent = 0;
    t.timer = makeTransferTimer(entry);
    entry->info.flags |= NodeInfo::NODE_DOWNLOADING;
    const QPointer<NodeEntry> alive(entry);
    emit nodeDownloadProgress(key, 0, 0);
    if (!alive || !(entry->info.flags & NodeInfo::NODE_DOWNLOADING))
        return true;
    QByteArray message;
    NetMessage::buildFileRequest(message, kind);
    entry->write(message);
    t.timer->start(scaledTimeout(DOWNLOAD_TIMEOUT_MS));
    return true;
}

void NodeController::handleDownloadBlock(NodeEntry *entry, const QByteArray &message)
{
    NodeTransfer &t = entry->transfer;
    uint8_t kind = 0;
    uint64_t offset = 0;
    const char *data = nullptr;
    int length = 0;
    if (!(entry->info.flags & NodeInfo::NODE_DOWNLOADING) ||
        !NetMessage::readFileBlock(message, kind, offset, data, length))
        return;
    if (length <= 0) {
        endTransfer(entry, DONE);
        return;
    }
    if (t.device->write(data, length) != length) {
        abortTransfer(entry);
        return;
    }
    t.sent += length;
    t.timer->start(scaledTimeout(DOWNLOAD_TIMEOUT_MS));
    NodeKey key;
    if (keyOf(entry, key))
        emit nodeDownloadProgress(key, int(std::min<int64_t>(t.sent, INT32_MAX)), 0);
}

bool NodeController::cancelUpload(const NodeKey &key)
{
    return cancelTransfer(key, NodeInfo::NODE_UPLOADING);
}

bool NodeController::cancelDownload(const NodeKey &key)
{
    return cancelTransfer(key, NodeInfo::NODE_DOWNLOADING);
}

bool NodeController::cancelTransfer(const NodeKey &key, uint32_t flag)
{
    NodeEntry *entry = entryOf(key);
    if (!entry || !(entry->info.flags & flag))
        return false;
    abortTransfer(entry);
    return true;
}

void NodeController::abortTransfer(NodeEntry *entry)
{
    if (entry->isConnected())
        writeEmpty(entry, NetMessage::Form::TRANSFER_CANCEL);
    endTransfer(entry, CANCELLED);
}

void NodeController::endTransfer(NodeEntry *entry, int result)
{
    NodeTransfer &t = entry->transfer;
    const bool upload = entry->info.flags & NodeInfo::NODE_UPLOADING;
    const uint8_t kind = t.kind;
    entry->info.flags &= ~uint32_t(NodeInfo::NODE_UPLOADING | NodeInfo::NODE_DOWNLOADING);
    t.kind = IDLE;
    t.device.reset();
    t.sent = 0;
    t.acknowledged = 0;
    t.total = 0;
    if (t.timer) {
        // This may run inside the timer's own signal.
        t.timer->stop();
        t.timer->deleteLater();
        t.timer = nullptr;
    }
    t.digest.reset();
    t.digestResult.clear();
    NodeKey key;
    if (!keyOf(entry, key))
        return;
    const QPointer<NodeEntry> alive(entry);
    if (!upload) {
        emit nodeDownloadResult(key, result);
        return;
    }
    emit nodeUploadResult(key, result);
    // The node restarts with its new firmware and is found again.
    if (kind == FIRMWARE && result == DONE && alive && entryOf(key) == entry)
        loseNode(key, "%s %s lost (firmware reload)");
}
