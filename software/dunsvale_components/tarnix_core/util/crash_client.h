#pragma once

#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/util/software_version.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Os {
class CrashHandler;
}

// What the crash monitor and the crash reporting tool read about the crashed application: one
// shared-memory block of 436 bytes, texts UTF-8 and zero-filled, integers little-endian.
struct SharedClientInfo
{
    char applicationName[32];
    char productName[32];
    char brandName[16];
    char projectExtension[8];
    char databaseName[32];
    uint8_t softwareVersion[4];
    char sourceRevision[32];
    uint32_t formatTag;
    uint8_t projectUuid[16];
    uint8_t projectKind;
    char projectPath[256];
};

constexpr int SHARED_CLIENT_INFO_SIZE = 436;
static_assert(sizeof(SharedClientInfo) == SHARED_CLIENT_INFO_SIZE, "layout shared with other programs");
static_assert(offsetof(SharedClientInfo, softwareVersion) == 120, "layout shared with other programs");
static_assert(offsetof(SharedClientInfo, formatTag) == 156, "layout shared with other programs");
static_assert(offsetof(SharedClientInfo, projectPath) == 177, "layout shared with other programs");

// The fixed fields the application shell writes once it has launched.
struct CrashInfoFields
{
    QString applicationName = ProductName;
    QString productName = ProductFullName;
    QString brandName = BrandName;
    QString projectExtension = ProjectFileExtension;
    QString databaseName = QStringLiteral("archive.wrel");
    SoftwareVersion softwareVersion;
    QString sourceRevision;
    uint32_t formatTag = 0x5772656Cu; // "Wrel" read as a big-endian number
    uint8_t projectKind = 2;
};

// Hands the application's crashes to the crash monitor program. A default-constructed record is
// the settings; a record constructed with REGISTER from settings is the live client.
class CrashClient
{
public:
    struct Register
    {
    };
    static constexpr Register REGISTER{};

    CrashClient();
    CrashClient(Register, const CrashClient& settings); // registerClient
    ~CrashClient();                                      // unregisterClient
    CrashClient(const CrashClient&) = delete;
    CrashClient& operator=(const CrashClient&) = delete;

    void startMonitor();
    bool monitorStarted() const { return m_monitorStarted; }
    bool registeredWithServer() const;

    // The desktop clears a segment it finds already there (left by a crashed process whose id
    // came round again); the programs that read the block after a crash keep it.
    enum AttachMode { CLEAR_STALE, KEEP_CONTENTS };
    static void* attachSharedInfo(int size, const QString& key, AttachMode mode = CLEAR_STALE);

    QString monitorFolder;
    QString monitorExecutable;
    QString servicesName;
    std::unique_ptr<Os::CrashHandler> handler;

private:
    void registerClient(const CrashClient& settings);
    void unregisterClient();

    bool m_monitorStarted = false;
};

void prepareCrashClient(int argc, char** argv, CrashClient& settings, const QString& flavour);
void setCrashInfoKey(int64_t processId, CrashClient::AttachMode mode = CrashClient::CLEAR_STALE);
QString crashInfoKey();
SharedClientInfo* crashInfoSharedMemory();

// The text rule of the block: written only when the UTF-8 bytes leave at least one zero byte.
bool writeCrashInfoText(char* field, size_t fieldSize, const QString& text);
void writeCrashInfoFields(const CrashInfoFields& fields);
void writeCrashInfoProject(const QString& path, const QUuid& uuid);

QString crashSemaphoreName(const QString& servicesName, int64_t processId);
// Where the monitor of that process listens for the hand-over, inside the private crash folder.
QString crashHandoverPath(const QString& crashFolder, int64_t processId);

// Called after every dump attempt, from the signal handler; answers whether the dump was written.
bool minidumpCallback(const char* dumpPath, const char* minidumpId, void* context, const void* exceptionInfo,
                      const void* assertionInfo, bool succeeded);
