/*
 * Defines strings shared across the program and the small helpers built on them: guidance keys,
 * the media filter, module script loading and the time axis. A script passes check before read
 * opens it, and its suffix decides whether it is unscrambled. For the axis, the result of
 * minimumTimePerLabel goes to chooseStep, and the pair found there, if there is one, goes to
 * ticks. The strings and lists are built during static initialisation, so static objects of other
 * source files must not count on them being ready.
 */
#include "lx_objects/util/application_constants.h"

#include "tarnix_core/util/encrypted_file.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

const QString ThemeIconPrefix = QStringLiteral("tnrl:/icons/");
const QString ThemeIconSuffix = QStringLiteral(".svg");
const QString ArrayToolIconPrefix = QStringLiteral("fixture_array_tool/");
const QString DefaultFontFamily = QStringLiteral("DejaVu Sans");
const QString ProjectImagesProviderId = QStringLiteral("projectImages");
const QString DarkThemeName = QStringLiteral("dark");
const QString LightThemeName = QStringLiteral("light");
const QString ListSeparator = QStringLiteral(", ");

const QString SuggestionKeyWord = QStringLiteral("Suggestion");
const QString IgnoredKeyWord = QStringLiteral("Ignored");
const QString WalkthroughKeyWord = QStringLiteral("Walkthrough");
const QString SeenKeyWord = QStringLiteral("Seen");
const QString NewProjectFixturesGroup = QStringLiteral("NewProject/Fixtures/");

namespace {
QString guidanceKey(const QString &group, const QUuid &id, const QString &leaf)
{
    // The braces are part of the key, so another id format would no longer find values stored
    // under the present one.
    return group + QLatin1Char('/') + id.toString(QUuid::WithBraces) + QLatin1Char('/') + leaf;
}
} // namespace

QString suggestionIgnoredKey(const QUuid &suggestion)
{
    return guidanceKey(SuggestionKeyWord, suggestion, IgnoredKeyWord);
}

QString walkthroughSeenKey(const QUuid &walkthrough)
{
    return guidanceKey(WalkthroughKeyWord, walkthrough, SeenKeyWord);
}

const QStringList MediaFilePatterns = {
    QStringLiteral("*.asf"),  QStringLiteral("*.avi"),   QStringLiteral("*.divx"),  QStringLiteral("*.dv"),
    QStringLiteral("*.f4v"),  QStringLiteral("*.flv"),   QStringLiteral("*.m2v"),   QStringLiteral("*.m4v"),
    QStringLiteral("*.mov"),  QStringLiteral("*.mp2"),   QStringLiteral("*.mp4"),   QStringLiteral("*.mpe"),
    QStringLiteral("*.mpeg2"), QStringLiteral("*.mpeg4"), QStringLiteral("*.mpg"),   QStringLiteral("*.wmv"),
    QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"),
};
const QString LastMediaFolderKey = QStringLiteral("File/LastMedia");

QString mediaFileFilter()
{
    // Only the label is translated. The patterns, separated by spaces inside the brackets, follow
    // the form Qt file dialogs parse.
    return QCoreApplication::translate("QObject", "Media files") + QStringLiteral(" (") +
           MediaFilePatterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

const QString LuaScriptExtension = QStringLiteral("lua");
const QString ScrambledScriptExtension = QStringLiteral("dat");

namespace {
bool isScrambled(const QFileInfo &info)
{
    // The complete suffix is all that follows the first dot of the file name: "mod.lua.dat" gives
    // "lua.dat", while "my.mod.lua.dat" gives "mod.lua.dat" and does not match.
    return info.completeSuffix() == LuaScriptExtension + QLatin1Char('.') + ScrambledScriptExtension;
}
} // namespace

QString ModuleScripts::check(const QString &path)
{
    const QFileInfo info(path);
    // A folder fails here too, not just a missing path.
    if (!info.isFile())
        return QStringLiteral("File could not be found");
    if (info.completeSuffix() != LuaScriptExtension && !isScrambled(info))
        return QStringLiteral("File must be in the .lua format");
    return QString();
}

// Either pointer may be null when the caller has no use for that result. On failure the contents
// are left untouched.
bool ModuleScripts::read(const QString &path, QByteArray *contents, QString *error)
{
    const QString problem = check(path);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    QFile file(path);
    QByteArray bytes;
    bool ok = false;
    if (isScrambled(QFileInfo(path))) {
        // The wrapper works on the file declared above it and is destroyed first, so its pointer
        // stays valid throughout.
        BasicEncryptedFile scrambled(&file);
        ok = scrambled.open();
        if (ok)
            bytes = scrambled.read(file.size());
    } else {
        ok = file.open(QIODevice::ReadOnly);
        if (ok)
            bytes = file.readAll();
    }
    // A short read counts as a failure, for scrambled files as well: their unscrambled bytes must
    // be as many as the file holds.
    if (!ok || bytes.size() != file.size()) {
        if (error)
            *error = QStringLiteral("File could not be read: %1").arg(file.errorString());
        return false;
    }
    if (contents)
        *contents = bytes;
    return true;
}

QStringList ModuleScripts::searchCandidates(const QString &candidate)
{
    // For "mod.lua" this gives "mod.lua" and then "mod.lua.dat", so the plain script comes before
    // the scrambled one.
    return {candidate, candidate + QLatin1Char('.') + ScrambledScriptExtension};
}

const std::set<quint16> IoModuleInterfaceVersions = {1, 2, 3, 4, 5, 6, 7};

// The version is not checked against the set above: 9 would give "controllerV9".
QString ioModuleInterfaceName(quint16 version)
{
    return QStringLiteral("controllerV") + QString::number(version);
}

// chooseStep searches this by halving, so the labelled steps must stay ascending. Each labelled
// step is also a multiple of its tick step; otherwise some labels would fall between ticks and
// never appear.
const std::vector<TimescaleStep> TimescaleSteps = {
    {100, 100},         {200, 100},          {500, 100},          {1000, 200},         {2000, 1000},
    {5000, 1000},       {10000, 2000},       {30000, 5000},       {60000, 10000},      {120000, 60000},
    {300000, 60000},    {600000, 120000},    {1800000, 300000},   {3600000, 600000},   {7200000, 3600000},
    {10800000, 3600000}, {21600000, 7200000}, {43200000, 10800000},
};

qint64 Timescale::minimumTimePerLabel(qint64 labelSpacingPixels, qint64 visibleSpanMs, qint64 widthPixels)
{
    if (widthPixels <= 0)
        return std::numeric_limits<qint64>::max();
    // Multiplying first keeps the precision: 80 pixels per label with 60000 ms across 800 pixels
    // gives 6000 ms, for which chooseStep takes {10000, 2000}.
    return labelSpacingPixels * visibleSpanMs / widthPixels;
}

const TimescaleStep *Timescale::chooseStep(qint64 minimumTimePerLabel)
{
    const auto it = std::lower_bound(TimescaleSteps.begin(), TimescaleSteps.end(), minimumTimePerLabel,
                                     [](const TimescaleStep &s, qint64 min) { return s.first < min; });
    // The pointer leads into the constant table, so the caller neither owns nor frees it.
    return it == TimescaleSteps.end() ? nullptr : &*it;
}

std::vector<Timescale::Tick> Timescale::ticks(qint64 startMs, qint64 endMs, const TimescaleStep &step)
{
    std::vector<Tick> result;
    if (step.second <= 0 || endMs < startMs)
        return result;
    // First multiple of the tick step not before the start, negative starts included.
    qint64 t = startMs / step.second * step.second;
    // Division rounds towards zero. With a tick step of 100, a start of 250 gives 200 and moves up
    // to 300, while -250 gives -200, which is already inside.
    if (t < startMs)
        t += step.second;
    // With {1000, 200} from 900 to 1300 this yields 1000 with a label and 1200 without.
    for (; t <= endMs; t += step.second)
        result.push_back({t, step.first > 0 && t % step.first == 0});
    return result;
}

// Qt hands out the number at start-up, so it may differ between runs and must not be stored.
const int HelperCloseEventType = QEvent::registerEventType();
