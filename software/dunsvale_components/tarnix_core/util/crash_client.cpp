#include "tarnix_core/util/crash_client.h"

#include "os/crash_handler.h"
#include "os/named_semaphore.h"
#include "os/process.h"
#include "tarnix_core/util/debug.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSharedMemory>

#include <cstring>

namespace {

const QString SHARED_MEMORY_PREFIX = QStringLiteral("YuxhoqFGLye_");
const QString MONITOR_EXECUTABLE = QStringLiteral("/tirnel_monitor");
constexpr int SEMAPHORE_WAIT_MS = 2000;

QMutex g_sharedMutex;
QString g_key;
std::unique_ptr<QSharedMemory> g_memory;

bool onDump(const char* dumpPath, bool succeeded, void* context)
{
    return minidumpCallback(dumpPath, "", context, nullptr, nullptr, succeeded);
}

} // namespace

bool minidumpCallback(const char*, const char*, void*, const void*, const void*, bool succeeded)
{
    return succeeded;
}

QString crashSemaphoreName(const QString& servicesName, int64_t processId)
{
    return QStringLiteral("semaphore_%1_%2").arg(servicesName).arg(processId);
}

QString crashHandoverPath(const QString& crashFolder, int64_t processId)
{
    return crashFolder + QLatin1Char('/') + QString::number(processId);
}

void* CrashClient::attachSharedInfo(int size, const QString& key, AttachMode mode)
{
    QMutexLocker lock(&g_sharedMutex);
    if (!g_memory)
        g_memory = std::make_unique<QSharedMemory>(key);
    else if (!g_memory->isAttached() && g_memory->key() != key)
        g_memory->setKey(key);
    if (g_memory->isAttached())
        return g_memory->data();
    if (g_memory->create(size, QSharedMemory::ReadWrite)) {
        std::memset(g_memory->data(), 0, size_t(size));
        return g_memory->data();
    }
    if (g_memory->error() == QSharedMemory::AlreadyExists) {
        if (g_memory->attach(QSharedMemory::ReadWrite)) {
            // A segment of another size is not ours to write into.
            if (g_memory->size() < size) {
                g_memory->detach();
                qDebug("Failed to attach SharedClientInfo shared memory: %d", int(QSharedMemory::InvalidSize));
                return nullptr;
            }
            if (mode == CLEAR_STALE)
                std::memset(g_memory->data(), 0, size_t(size));
            return g_memory->data();
        }
        qDebug("Failed to attach SharedClientInfo shared memory: %d", int(g_memory->error()));
        return nullptr;
    }
    qDebug("Failed to create SharedClientInfo shared memory: %d", int(g_memory->error()));
    return nullptr;
}

void setCrashInfoKey(int64_t processId, CrashClient::AttachMode mode)
{
    QString key = SHARED_MEMORY_PREFIX + QString::number(processId);
    {
        QMutexLocker lock(&g_sharedMutex);
        g_key = key;
    }
    CrashClient::attachSharedInfo(SHARED_CLIENT_INFO_SIZE, key, mode);
}

QString crashInfoKey()
{
    QMutexLocker lock(&g_sharedMutex);
    return g_key;
}

SharedClientInfo* crashInfoSharedMemory()
{
    const QString key = crashInfoKey();
    if (key.isEmpty())
        return nullptr;
    return static_cast<SharedClientInfo*>(CrashClient::attachSharedInfo(SHARED_CLIENT_INFO_SIZE, key));
}

bool writeCrashInfoText(char* field, size_t fieldSize, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (size_t(bytes.size()) >= fieldSize)
        return false;
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    std::memset(field + bytes.size(), 0, fieldSize - size_t(bytes.size()));
    return true;
}

void writeCrashInfoFields(const CrashInfoFields& fields)
{
    SharedClientInfo* info = crashInfoSharedMemory();
    if (!info)
        return;
    writeCrashInfoText(info->applicationName, sizeof info->applicationName, fields.applicationName);
    writeCrashInfoText(info->productName, sizeof info->productName, fields.productName);
    writeCrashInfoText(info->brandName, sizeof info->brandName, fields.brandName);
    writeCrashInfoText(info->projectExtension, sizeof info->projectExtension, fields.projectExtension);
    writeCrashInfoText(info->databaseName, sizeof info->databaseName, fields.databaseName);
    const QByteArray version = fields.softwareVersion.toByteArray();
    std::memcpy(info->softwareVersion, version.constData(), sizeof info->softwareVersion);
    writeCrashInfoText(info->sourceRevision, sizeof info->sourceRevision, fields.sourceRevision);
    const uint32_t tag = fields.formatTag;
    const uint8_t tagBytes[4] = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(tag >> 16), uint8_t(tag >> 24)};
    std::memcpy(&info->formatTag, tagBytes, 4);
    info->projectKind = fields.projectKind;
    std::memset(info->projectUuid, 0, sizeof info->projectUuid);
    std::memset(info->projectPath, 0, sizeof info->projectPath);
}

void writeCrashInfoProject(const QString& path, const QUuid& uuid)
{
    SharedClientInfo* info = crashInfoSharedMemory();
    if (!info)
        return;
    std::memset(info->projectPath, 0, sizeof info->projectPath);
    std::memset(info->projectUuid, 0, sizeof info->projectUuid);
    if (!path.isEmpty())
        writeCrashInfoText(info->projectPath, sizeof info->projectPath, path);
    if (!uuid.isNull()) {
        const QByteArray bytes = uuid.toRfc4122();
        std::memcpy(info->projectUuid, bytes.constData(), sizeof info->projectUuid);
    }
}

void prepareCrashClient(int argc, char** argv, CrashClient& settings, const QString& flavour)
{
    setCrashInfoKey(Os::currentProcessId());

    QString program = argc > 0 && argv && argv[0] ? QString::fromUtf8(argv[0]) : QString();
    if (!program.contains(QLatin1Char('/')))
        program = QString::fromStdString(Os::executablePath());
    // A relative start path counts from the folder the program was started in.
    program = QFileInfo(program).absoluteFilePath();
    const QString programFolder = program.left(program.lastIndexOf(QLatin1Char('/')));

    if (QFileInfo::exists(programFolder + MONITOR_EXECUTABLE)) {
        settings.monitorFolder = programFolder;
    } else {
        const int last = programFolder.lastIndexOf(QLatin1Char('/'));
        const int previous = last > 0 ? programFolder.lastIndexOf(QLatin1Char('/'), last - 1) : -1;
        settings.monitorFolder = programFolder.left(previous < 0 ? 0 : previous) +
                                 QStringLiteral("/crash_monitor/bin/") + flavour;
    }
    settings.monitorExecutable = MONITOR_EXECUTABLE;
}

CrashClient::CrashClient() = default;

CrashClient::CrashClient(Register, const CrashClient& settings)
{
    registerClient(settings);
}

CrashClient::~CrashClient()
{
    unregisterClient();
}

void CrashClient::registerClient(const CrashClient& settings)
{
    monitorFolder = settings.monitorFolder;
    monitorExecutable = settings.monitorExecutable;
    servicesName = settings.servicesName;
    startMonitor();
    Tarnix::debugPrintf(registeredWithServer() ? "Registered with crash dump server\n"
                                               : "Internal crash dump generation\n");
}

void CrashClient::unregisterClient()
{
    handler.reset();
}

bool CrashClient::registeredWithServer() const
{
    return handler && handler->isRegistered();
}

void CrashClient::startMonitor()
{
    const qint64 processId = QCoreApplication::applicationPid();
    const QString program = monitorFolder + monitorExecutable;
    int64_t monitorId = 0;
    m_monitorStarted =
        QFileInfo(program).isExecutable() &&
        Os::startDetached(QFile::encodeName(program).toStdString(),
                          {QByteArray::number(processId).toStdString(), servicesName.toStdString()},
                          QFile::encodeName(monitorFolder).toStdString(), &monitorId);
    if (m_monitorStarted) {
        // The monitor is not our parent: without this it could not read our memory for the dump.
        Os::allowTracer(monitorId);
    } else {
        Tarnix::debugPrintf("Could not start the crash monitor %s\n", program.toUtf8().constData());
    }

    // Only a started monitor can say it is ready; without one, waiting only
    // holds up the program's start.
    const std::string semaphore = crashSemaphoreName(servicesName, processId).toStdString();
    Os::NamedSemaphore ready;
    if (m_monitorStarted && ready.open(semaphore, 0)) {
        ready.wait(SEMAPHORE_WAIT_MS);
        ready.close();
        Os::NamedSemaphore::unlink(semaphore);
    }

    // Dumps hold process memory: they go to a folder only this user can enter.
    const QString folder = QString::fromStdString(Os::privateCrashFolder(servicesName.toStdString()));
    const QString handover = folder.isEmpty() ? QString() : crashHandoverPath(folder, processId);
    handler = std::make_unique<Os::CrashHandler>(folder.toStdString(), handover.toStdString(), &onDump, nullptr);
    handler->install();
}
