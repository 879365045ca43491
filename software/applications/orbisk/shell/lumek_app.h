#pragma once

#include "tarnix_core/tarnix_app/tarnix_app.h"

#include <QPointer>
#include <QTranslator>

#include <memory>

class FlavourDefinition;
class LumekAppEngine;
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

    LumekAppEngine *engine() const { return m_engine.get(); }
    const FlavourDefinition *flavour() const { return m_flavour.get(); }
    const QString &themeOverrideRoot() const { return m_themeOverrideRoot; }

    QString projectFileSuffix() const override;
    std::unique_ptr<ArchiveProject> createProject(bool opening) override;
    Archive::LoadSettings databaseSetup(const QString &folderPath, bool opening) override;
    uint32_t createDatabase() override;
    SoftwareVersion storedSoftwareVersion(const Archive::LoadSettings &setup) override;
    uint16_t databaseFormatVersion() const override;
    QList<ArchiveChangeHandler> archiveChangeHandlers() override;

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
