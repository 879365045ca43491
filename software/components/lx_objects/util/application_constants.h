#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <set>
#include <utility>
#include <vector>

extern const QString ThemeIconPrefix;
extern const QString ThemeIconSuffix;
extern const QString ArrayToolIconPrefix;
extern const QString DefaultFontFamily;
extern const QString ProjectImagesProviderId;
extern const QString DarkThemeName;
extern const QString LightThemeName;
extern const QString ListSeparator;

extern const QString SuggestionKeyWord;
extern const QString IgnoredKeyWord;
extern const QString WalkthroughKeyWord;
extern const QString SeenKeyWord;
extern const QString NewProjectFixturesGroup;

// "Suggestion/{id}/Ignored" and "Walkthrough/{id}/Seen".
QString suggestionIgnoredKey(const QUuid &suggestion);
QString walkthroughSeenKey(const QUuid &walkthrough);

extern const QStringList MediaFilePatterns;
extern const QString LastMediaFolderKey;
// "Media files (*.asf *.avi ...)", the filter of the media import dialog.
QString mediaFileFilter();

extern const QString LuaScriptExtension;
extern const QString ScrambledScriptExtension;

namespace ModuleScripts {

// Checks a module script's file: empty when it can be loaded, else the error text.
QString check(const QString &path);
// Reads a module script, unscrambling a ".lua.dat" file; false with the error text otherwise.
bool read(const QString &path, QByteArray *contents, QString *error);
// What the module search tries for one candidate of the package path, in order.
QStringList searchCandidates(const QString &candidate);

} // namespace ModuleScripts

// In ascending order: the IO-module sandbox registers them so.
extern const std::set<quint16> IoModuleInterfaceVersions;
// "controllerV1" and so on.
QString ioModuleInterfaceName(quint16 version);

// (labelled step, tick step) in milliseconds, ascending.
using TimescaleStep = std::pair<qint64, qint64>;
extern const std::vector<TimescaleStep> TimescaleSteps;

namespace Timescale {

// The least time each label must cover for labels to keep their spacing; a
// widget without width has no room for any.
qint64 minimumTimePerLabel(qint64 labelSpacingPixels, qint64 visibleSpanMs, qint64 widthPixels);
// The first pair whose labelled step is not below the minimum, or null when
// every step is too small (no ticks are drawn).
const TimescaleStep *chooseStep(qint64 minimumTimePerLabel);

struct Tick {
    qint64 time;
    bool labelled;
    bool operator==(const Tick &o) const { return time == o.time && labelled == o.labelled; }
};
// Every multiple of the tick step inside [start, end].
std::vector<Tick> ticks(qint64 startMs, qint64 endMs, const TimescaleStep &step);

} // namespace Timescale

// Posted by a wizard frame to itself to run its own close handling.
extern const int HelperCloseEventType;
