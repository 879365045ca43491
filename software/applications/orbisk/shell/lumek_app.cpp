#include "orbisk/shell/lumek_app.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/application_events.h"
#include "orbisk/shell/lumek_gui.h"

#include "lumek_style/lumek_style.h"

#include "lx_objects/flavour_definition.h"

#include "tarnix_widgets/popover_widget.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/util/crash_client.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_core/util/running_version.h"

#include <QAbstractScrollArea>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPixmapCache>
#include <QResource>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>

#include <thread>

LumekApp *LumekApp::s_instance = nullptr;

QEvent::Type ApplicationLaunchedEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

LumekApp::LumekApp(int &argc, char **argv) : TarnixApp(argc, argv)
{
    s_instance = this;
    retranslateActions();
    setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Windows are plain raster surfaces: a GL-capable one loads the GL driver
    // when it is made, which cost the start more than all else. The one
    // window that composes GL content asks for its surface itself.
    setAttribute(Qt::AA_ForceRasterWidgets);
    setOrganizationName(QStringLiteral("Tirnel Controls"));
    setApplicationName(QStringLiteral("Orbisk"));
    // Edits after a save start a step of their own, not folded into the one
    // before it, so that one undo goes back to what was saved.
    connect(this, &TarnixApp::saveOperationCompleted, this, [this] {
        if (m_engine && m_engine->undoManager())
            m_engine->undoManager()->projectStack()->setClean();
    });
    const QString projectPath = parseCommandLine();
    QCoreApplication::postEvent(this, new ApplicationLaunchedEvent, Qt::HighEventPriority);
    if (!projectPath.isEmpty())
        QCoreApplication::postEvent(this, new FileOpenedEvent(projectPath), Qt::NormalEventPriority);
}

LumekApp::~LumekApp()
{
    // The engine takes the main window with it, before anything of ours goes.
    m_engine.reset();
    s_instance = nullptr;
    m_wheelTarget.clear();
}

bool LumekApp::developerMode() { return VastelOrbiskProject::developerMode(); }

void LumekApp::defineOptions(QCommandLineParser &parser)
{
    QCommandLineOption developer(QStringList{QStringLiteral("d"), QStringLiteral("developer")},
                                 tr("Enable developer mode."));
    QCommandLineOption flavour(QStringList{QStringLiteral("f"), QStringLiteral("flavour")},
                               tr("Enable flavour <flavour>."), QStringLiteral("flavour"));
    flavour.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption theme(QStringLiteral("theme_rcc"), tr("<path> to theme override RCC file."),
                             QStringLiteral("path"));
    theme.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("project"), tr("Project file to open."), QString());
    parser.addOption(developer);
    parser.addOption(flavour);
    parser.addOption(theme);
}

LumekApp::CommandLine LumekApp::readCommandLine(const QCommandLineParser &parser)
{
    CommandLine read;
    read.developer = parser.isSet(QStringLiteral("developer"));
    read.flavourName = parser.value(QStringLiteral("flavour"));
    if (read.developer && parser.isSet(QStringLiteral("theme_rcc")))
        read.themeOverrideFile = parser.value(QStringLiteral("theme_rcc"));
    read.projectPath = parser.positionalArguments().value(0);
    return read;
}

QString LumekApp::parseCommandLine()
{
    QCommandLineParser parser;
    defineOptions(parser);
    parser.process(arguments());
    const CommandLine read = readCommandLine(parser);
    if (read.developer)
        VastelOrbiskProject::setDeveloperMode(true);
    if (!read.themeOverrideFile.isEmpty())
        m_themeOverrideRoot = registerThemeOverride(read.themeOverrideFile);
    m_flavour = FlavourDefinition::create(read.flavourName, developerMode());
    // The launch makes the program's folder the current one before the file
    // is opened: a name given relative to where the user started is taken now.
    return read.projectPath.isEmpty() ? QString() : QFileInfo(read.projectPath).absoluteFilePath();
}

QString LumekApp::registerThemeOverride(const QString &file)
{
    // A file that is not a resource bundle adds nothing to the search paths.
    QResource::registerResource(file, QStringLiteral("/theme"));
    return QStringLiteral("/theme/") + QFileInfo(file).baseName();
}

void LumekApp::onLaunched()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    ProgressHandler progress(nullptr, nullptr, nullptr);
    finishLaunch(progress);
}

void LumekApp::initialise(ProgressHandler &progress)
{
    progress.beginStage(std::vector<uint64_t>{1, 10, 1, 10});
    writeCrashInfo();
    progress.advance(1);
    // The system's fonts are listed (the font configuration read whole) while
    // the engine is made; the first text measured would wait for them.
    std::thread fontList([] { QFontDatabase().families(); });
    struct Joined
    {
        std::thread &thread;
        ~Joined()
        {
            if (thread.joinable())
                thread.join();
        }
    } joined{fontList};
    m_engine.reset();
    m_engine = std::make_unique<LumekAppEngine>(this, m_flavour.get());
    buildChangeHandlers();
    connect(m_engine->preferences(), &Preferences::valueChanged, this,
            [this](int id, const QVariant &) { onPreferenceChanged(id); });
    progress.advance(1);
    applySearchPaths();
    fontList.join();
    registerFonts();
    applyTheme();
    setLanguage(QStringLiteral("en-GB"));
    progress.advance(1);
    m_engine->gui()->buildLayout();
    m_engine->gui()->show();
    progress.endStage();
}

void LumekApp::writeCrashInfo()
{
    CrashInfoFields fields;
    fields.softwareVersion = runningSoftwareVersion();
    fields.sourceRevision = buildRevision();
    writeCrashInfoFields(fields);
}

void LumekApp::applySearchPaths()
{
    QStringList paths{QStringLiteral(":/")};
    QString theme = m_engine ? m_engine->preferences()->value(LumekPreferences::Theme).toString() : QString();
    // A stored name of no built-in theme would leave the program without its
    // palette and pictures: such a name gives the default theme.
    if (theme.contains(QLatin1Char('/')) || !QFile::exists(QStringLiteral(":/%1/theme/palette.csv").arg(theme)))
        theme = QStringLiteral("dark");
    paths.prepend(QStringLiteral(":/") + theme);
    if (!m_themeOverrideRoot.isEmpty())
        paths.prepend(QStringLiteral(":") + m_themeOverrideRoot);
    QDir::setSearchPaths(QStringLiteral("tnrl"), paths);
    QDir::setSearchPaths(QStringLiteral("tarnix"), paths);
}

void LumekApp::registerFonts()
{
    const QDir fonts(QStringLiteral("tnrl:/fonts"));
    for (const QString &name : fonts.entryList(QDir::NoFilter, QDir::Unsorted)) {
        QFile file(fonts.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            QFontDatabase::addApplicationFontFromData(file.readAll());
    }
}

void LumekApp::applyTheme()
{
    QPixmapCache::clear();
    auto *style = new LumekStyle;
    const QPalette palette = style->standardPalette();
    setPalette(palette);
    QToolTip::setPalette(palette);
    setStyle(style);
    // The style draws combo boxes opening without an animation.
    setEffectEnabled(Qt::UI_AnimateCombo, false);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSizeF(9.975);
    setFont(font);
    if (m_engine)
        m_engine->onThemeChanged();
}

void LumekApp::setLanguage(const QString &locale)
{
    if (!m_translator.isEmpty())
        removeTranslator(&m_translator);
    if (m_translator.load(QStringLiteral(":/i18n/lumek_app_") + locale + QStringLiteral(".qm")))
        installTranslator(&m_translator);
    retranslateActions();
    if (m_engine)
        m_engine->retranslate();
}

void LumekApp::onPreferenceChanged(int id)
{
    if (id != LumekPreferences::Theme)
        return;
    applySearchPaths();
    applyTheme();
}

bool LumekApp::notify(QObject *receiver, QEvent *event)
{
    // Every event of the program passes here: the common case (no wheel, no
    // popover open) costs a few tests on top of the plain delivery.
    if (m_engine && m_engine->filterEvent(receiver, event))
        return true;
    if (receiver->isWidgetType() && PopoverWidget::filterApplicationEvent(receiver, event))
        return true;
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel) {
        if ((type == QEvent::MouseMove || type == QEvent::KeyPress || type == QEvent::KeyRelease ||
             type == QEvent::FocusIn) &&
            m_wheelTarget && !receiver->isWindowType())
            m_wheelTarget.clear();
        return QApplication::notify(receiver, event);
    }
    if (receiver->isWindowType())
        return QApplication::notify(receiver, event);

    // Once a scroll area has taken the wheel it keeps it while the pointer
    // passes over other wheel-sensitive widgets, until the mouse moves.
    if (m_wheelTarget && m_wheelDepth == 0)
        receiver = m_wheelTarget.data();
    ++m_wheelDepth;
    const bool accepted = QApplication::notify(receiver, event);
    if (accepted && receiver->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(receiver);
        if (qobject_cast<QScrollBar *>(widget) || qobject_cast<QAbstractScrollArea *>(widget->focusProxy()))
            m_wheelTarget = widget;
    }
    --m_wheelDepth;
    return accepted;
}

