#pragma once

#include "orbisk/project/vastel_editor_project.h"

#include "tarnix_core/util/software_version.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>

class FlavourDefinition;

// What one packing of the working folder holds.
struct SaveOptions
{
    // -1 packs the whole project; else the ObjectId of one controller.
    int32_t controller = -1;
    int32_t secondNumber = -1;
    uint32_t resourceKinds = 0;
    // Packed whatever their use.
    QSet<QUuid> forcedResources;
    // Already at the destination: packed as empty entries.
    QSet<QUuid> skippedResources;
};

// The build that writes the provenance entry of a save.
struct BuildIdentity
{
    SoftwareVersion version;
    QString sourceRevision;
};

// The desktop application's project: the open check on the header's kind and
// edition, the reuse of an existing working folder, the pre-save update and
// the packing of the whole project or of one controller's package.
class VastelOrbiskProject : public VastelEditorProject
{
public:
    static constexpr uint32_t MaxWorkingFolders = 6;
    static constexpr quint8 ProjectKind = 2;

    using MessageHandler = std::function<void(const QString &)>;
    using BreakLockPrompt = std::function<bool()>;

    // The edition definition is not owned and must outlive the project.
    VastelOrbiskProject(const FlavourDefinition *flavour, bool keepFolder);

    int readFileHeader(QIODevice &device, QString &error) override;
    int prepareExistingFolder(const QString &folder, QString &error) override;
    bool confirmBreakLock() override;
    bool writeContents(QIODevice &device, int64_t &storedSize, ProgressHandler *progress) override;

    // Inside one edit transaction of the project's database: provenance and
    // header revision (only when modified), replication uuid, file name,
    // resource copies; then commits and saves the database.
    bool prepareSave(const QString &filePath, const MessageHandler &messageHandler);
    // The packed body after whatever the device holds already.
    bool writeProject(QIODevice &device, const SaveOptions &options, int64_t &total, ProgressHandler *progress);
    // The header (when given) and the packed body of one controller's package.
    bool writeControllerPackage(const SaveOptions &options, QIODevice &device, const ProjectFileHeader *header,
                                int64_t &total, ProgressHandler *progress);
    // Gives target the "resources" and "framearrays" folders of source, whole.
    static void copyProjectFolders(const WorkingFolder &target, const WorkingFolder &source);

    const FlavourDefinition *flavour() const { return m_flavour; }
    // The question asked when another process holds the folder's lock; the
    // default is a message box on the active window.
    void setBreakLockPrompt(BreakLockPrompt prompt) { m_breakLockPrompt = std::move(prompt); }
    void setBuildIdentity(const BuildIdentity &identity) { m_build = identity; }

    // The command-line switch that lets the main edition open every edition.
    static void setDeveloperMode(bool on);
    static bool developerMode();

private:
    uint32_t databaseId() const;
    bool packProject(QIODevice &device, const SaveOptions &options, int64_t &total, ProgressHandler *progress);

    const FlavourDefinition *m_flavour;
    BreakLockPrompt m_breakLockPrompt;
    BuildIdentity m_build;
};

// The modal break-lock question; false without a widget application.
bool askToBreakLock();
