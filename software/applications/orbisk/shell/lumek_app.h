#pragma once

#include "tarnix_core/tarnix_app/tarnix_app.h"

#include <QPointer>
#include <QTranslator>

#include <memory>

class FlavourDefinition;
class LumekAppEngine;
class ProjectFileHeader;
class QIODevice;
struct SaveOptions;
class QCommandLineParser;
class QWidget;

// The desktop application's Qt application object: the command line, the
// launch sequence that builds the engine and shows the main window, the
// resource search paths, fonts, style and translation, and the
// application-wide event filter.
class LumekApp : public TarnixApp
{
    Q_OBJECT
public:
    // What the command line asks for once developer mode has had its say.
    struct CommandLine
    {
        QString projectPath;
        bool developer = false;
        QString flavourName;
        // Empty unless developer mode names a file.
        QString themeOverrideFile;
    };

    LumekApp(int &argc, char **argv);
    ~LumekApp() override;

    static LumekApp *instance() { return s_instance; }
    // Set by the developer option and never cleared.
    static bool developerMode();

    // The options in their order, the help option and the positional project.
    static void defineOptions(QCommandLineParser &parser);
    static CommandLine readCommandLine(const QCommandLineParser &parser);
    QString parseCommandLine();
    // Maps the bundle under "/theme" and answers its folder there.
    static QString registerThemeOverride(const QString &file);
    void setThemeOverrideRoot(const QString &root) { m_themeOverrideRoot = root; }

    void initialise(ProgressHandler &progress) override;
    void applySearchPaths();
    void applyTheme();
    void setLanguage(const QString &locale);
    void writeCrashInfo();
    void onPreferenceChanged(int id);

    bool notify(QObject *receiver, QEvent *event) override;
    bool event(QEvent *event) override;
    // The routes of the project database's changes to the engine's
    // handlers, read by the framework for every started project.
    void buildChangeHandlers();
    const QList<ArchiveChangeHandler> &changeHandlers() const { return m_changeHandlers; }
    void onArchiveEdit() override;

    LumekAppEngine *engine() const { return m_engine.get(); }
    const FlavourDefinition *flavour() const { return m_flavour.get(); }
    const QString &themeOverrideRoot() const { return m_themeOverrideRoot; }

    // The framework's hooks.
    void showProjectModified(bool modified) override;
    QString uiText(int kind) const override;
    std::unique_ptr<ProgressHandler> createProgressHandler() override;
    QString projectFileSuffix() const override;
    std::unique_ptr<ArchiveProjectInitialiser> newProjectInitialiser() override;
    std::unique_ptr<ArchiveProject> createProject(bool opening) override;
    Archive::LoadSettings databaseSetup(const QString &folderPath, bool opening) override;
    uint32_t createDatabase() override;
    SoftwareVersion storedSoftwareVersion(const Archive::LoadSettings &setup) override;
    uint16_t databaseFormatVersion() const override;
    QString chooseProjectToOpen() override;
    void moveDatabase(const QString &folderPath, const QUuid &uuid, uint32_t dbId) override;
    QList<ArchiveChangeHandler> archiveChangeHandlers() override;
    void prepareDatabase(uint32_t dbId) override;
    void initialiseNewProject(uint32_t dbId, ArchiveProjectInitialiser &initialiser) override;
    int validateProject(ArchiveProject &project, uint16_t storedFormatVersion, ProgressHandler &progress,
                        MessageHandler &receiver) override;
    void waitForBackgroundTasks(ProgressHandler &progress) override;
    void saveAsNewFinished(bool ok) override;
    bool preSave(int kind, const QString &path, ArchiveProject &project, MessageHandler &receiver) override;
    bool endHeldEdits() override;
    void projectIdentityChanged(const QString &folderPath, const QUuid &uuid) override;
    bool startProject(uint32_t dbId, ProgressHandler &progress) override;
    void stopProject(uint32_t dbId, ProgressHandler &progress) override;
    void currentProjectChanged(int32_t dbId) override;

    // The open project's file name without folder and last suffix,
    // "unnamed" before its first save, empty without an application.
    static QString projectDisplayName();
    // "Save Project for ...": a copy of the open project as a controller
    // takes it, written whole or not at all.
    void saveProjectForController();
    // The proposed name of that copy: "a.b.kmproj" gives "a.b.upload.kmproj".
    static QString controllerCopyName(const QString &projectPath);
    // The header of that copy for the open project.
    ProjectFileHeader controllerCopyHeader() const;
    // The upload wizard's copy: the header when given, then the project.
    static bool writeProjectForController(const SaveOptions &options, QIODevice &device,
                                          const ProjectFileHeader *header, int64_t &total,
                                          ProgressHandler *progress);
    // The copy for a controller, headed by the copy header taken once the
    // save is prepared; the writer's last message on failure.
    static bool writeProjectForController(const SaveOptions &options, QIODevice &device, int64_t &total,
                                          ProgressHandler *progress, QString *message);

private:
    void onLaunched();
    void registerFonts();

    static LumekApp *s_instance;

    QList<ArchiveChangeHandler> m_changeHandlers;
    std::unique_ptr<LumekAppEngine> m_engine;
    std::unique_ptr<FlavourDefinition> m_flavour;
    QString m_themeOverrideRoot;
    QTranslator m_translator;
    QPointer<QWidget> m_wheelTarget;
    int m_wheelDepth = 0;
};
