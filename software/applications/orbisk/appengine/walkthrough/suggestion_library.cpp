/*
 * Builds a fixed list of suggestions for the open project and works out the state of each from
 * three flags and its own completeness. loadProject() fetches the onboarding state, then fills the
 * rows; a change of a watched feature rebuilds them. The local ignore flag lives in the versioned
 * settings, while the project's flags are changed through undo commands and read back from the
 * onboarding state. The sort model at the end orders rows by that state.
 */
#include "orbisk/appengine/walkthrough/suggestion_library.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/guidance/suggestions.h"
#include "orbisk/models/action_helpers.h"

#include "lx_engine/programming/patch_cache.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/util/software_version.h"

namespace {

constexpr Archive::ArrayId onboardingArray = 35;

int suggestionStateType()
{
    // The static makes the registration happen once, however often this is called.
    static const int id = qRegisterMetaType<SuggestionState>("SuggestionState");
    return id;
}

} // namespace

SuggestionLibrary::SuggestionLibrary(LumekAppEngine *engine)
    : QAbstractListModel(nullptr), GuiFeatureListener(engine->guiFeaturesManager()), m_engine(engine),
      m_walkthroughs(engine->walkthroughLibrary()), m_settings(SoftwareVersion())
{
    suggestionStateType();
    // Availability of a walkthrough decides what WalkthroughRole returns, so its changes are
    // passed on to the rows here.
    if (m_walkthroughs)
        connect(m_walkthroughs, &QAbstractItemModel::dataChanged, this, &SuggestionLibrary::onWalkthroughsChanged);
}

SuggestionLibrary::~SuggestionLibrary() = default;

QString SuggestionLibrary::settingsKey(const QUuid &suggestion)
{
    // QUuid::toString() keeps its braces, so a key reads Suggestion/{uuid}/Ignored. Another format
    // would lose the choices already stored.
    return QStringLiteral("Suggestion/") + suggestion.toString() + QStringLiteral("/Ignored");
}

void SuggestionLibrary::takeOnboardingState()
{
    // Without an open database the pointer becomes null, and the readers of m_onboarding then take
    // both project flags as false.
    const uint32_t db = Archive::currentDatabaseId();
    m_onboarding = db == Archive::NoId ? Archive::ObjectPtr<OnboardingState>()
                                       : Archive::ObjectPtr<OnboardingState>(
                                             Archive::getObject(onboardingArray, OnboardingState::OBJECT_ID, db));
}

void SuggestionLibrary::loadProject()
{
    // Comes before populate(), which copies the project flags from m_onboarding into each new row.
    takeOnboardingState();
    beginResetModel();
    populate();
    endResetModel();
    watchFeature(TagsFeature, true);
    watchFeature(SchedulingFeature, true);
}

void SuggestionLibrary::unloadProject()
{
    // Watching stops first, so a feature change cannot refill the list while it is taken down.
    watchFeature(TagsFeature, false);
    watchFeature(SchedulingFeature, false);
    beginResetModel();
    clearEntries();
    endResetModel();
    m_onboarding = Archive::ObjectPtr<OnboardingState>();
}

void SuggestionLibrary::clearEntries()
{
    // Deletes the suggestions and with them their completeChanged connections, which hold row
    // numbers. Call it only inside a model reset.
    m_entries.clear();
}

// Rereads the two project flags in place; the rows, their suggestions and the local flags stay as
// they are.
void SuggestionLibrary::reloadOnboardingState()
{
    takeOnboardingState();
    for (Entry &entry : m_entries) {
        const QUuid uuid = entry.suggestion->uuid();
        entry.ignoredInProject = m_onboarding && m_onboarding->isSuggestionIgnored(uuid);
        entry.doneInProject = m_onboarding && m_onboarding->isSuggestionDone(uuid);
    }
    // With no rows the last index would be -1, so nothing is emitted.
    if (!m_entries.empty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1),
                         {Qt::DecorationRole, StateRole, IgnoredInProjectRole, DoneInProjectRole});
}

void SuggestionLibrary::updateIcons()
{
    // Until the first call both icons are null and DecorationRole returns an empty one.
    m_doneIcon = themeIcon(QStringLiteral("checkmark"));
    m_ignoredIcon = themeIcon(QStringLiteral("suggestion_ignored"));
}

void SuggestionLibrary::setIgnoredLocally(const QUuid &suggestion, bool ignored)
{
    for (size_t row = 0; row < m_entries.size(); ++row) {
        Entry &entry = m_entries[row];
        // A suggestion without a row, such as one whose feature is disabled, falls through the
        // loop and nothing is stored for it.
        if (entry.suggestion->uuid() != suggestion)
            continue;
        entry.ignoredLocally = ignored;
        m_settings.setValue(settingsKey(suggestion), ignored);
        const QModelIndex at = index(int(row));
        emit dataChanged(at, at, {StateRole});
        return;
    }
}

bool SuggestionLibrary::setSuggestionDone(const QUuid &suggestion, bool done)
{
    // Only pushes the command and returns its result. The row's own flag follows when
    // reloadOnboardingState() or a rebuild reads the project again.
    return m_engine->undoManager()->push(std::make_unique<MarkSuggestionAsDoneCommand>(suggestion, done, m_engine));
}

bool SuggestionLibrary::setSuggestionIgnored(const QUuid &suggestion, bool ignored)
{
    return m_engine->undoManager()->push(
        std::make_unique<SetSuggestionIgnoredCommand>(suggestion, ignored, m_engine));
}

int SuggestionLibrary::rowCount(const QModelIndex &parent) const
{
    // Rows have no children: a view would otherwise nest the list in itself.
    return parent.isValid() ? 0 : int(m_entries.size());
}

Suggestion *SuggestionLibrary::suggestionAt(int row) const
{
    // The sign is tested before the cast, which would turn -1 into a huge row number.
    return row >= 0 && size_t(row) < m_entries.size() ? m_entries[size_t(row)].suggestion.get() : nullptr;
}

SuggestionState SuggestionLibrary::suggestionState(const Entry &entry) const
{
    // Ignoring wins over completion: a finished suggestion that is ignored in either place reports
    // SuggestionIgnored.
    if (entry.ignoredLocally || entry.ignoredInProject)
        return SuggestionIgnored;
    if (entry.doneInProject || entry.suggestion->isComplete())
        return SuggestionDone;
    return SuggestionOpen;
}

QVariant SuggestionLibrary::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Entry &entry = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.suggestion->title();
    case Qt::DecorationRole:
        return suggestionState(entry) == SuggestionIgnored ? m_ignoredIcon : m_doneIcon;
    case UuidRole:
        return entry.suggestion->uuid();
    case DescriptionRole:
        return entry.suggestion->description();
    case StateRole:
        return QVariant::fromValue(suggestionState(entry));
    case IgnoredLocallyRole:
        return entry.ignoredLocally;
    case IgnoredInProjectRole:
        return entry.ignoredInProject;
    case DoneInProjectRole:
        return entry.doneInProject;
    case WalkthroughRole: {
        // An unavailable walkthrough is reported as a null id, so a view need not ask the library
        // itself.
        const QUuid walkthrough = entry.suggestion->walkthroughUuid();
        return m_walkthroughs && m_walkthroughs->isAvailable(walkthrough) ? walkthrough : QUuid();
    }
    default:
        return QVariant();
    }
}

// Appends one row without row signals, so the caller must be inside a model reset. T is
// constructed from the given arguments.
template <class T, class... Args> void SuggestionLibrary::addSuggestion(Args &&...args)
{
    Entry entry;
    entry.suggestion = std::make_unique<T>(std::forward<Args>(args)...);
    m_entries.push_back(std::move(entry));
    // Valid only until the next push_back(). The suggestion itself sits on the heap and keeps its
    // address when the vector grows.
    Entry &added = m_entries.back();
    const QUuid uuid = added.suggestion->uuid();
    added.ignoredLocally = m_settings.value(settingsKey(uuid), false, true).toBool();
    added.ignoredInProject = m_onboarding && m_onboarding->isSuggestionIgnored(uuid);
    added.doneInProject = m_onboarding && m_onboarding->isSuggestionDone(uuid);
    // The third suggestion added gets row 2. The number may be captured because rows are only
    // appended or all cleared together.
    const int row = rowCount() - 1;
    connect(added.suggestion.get(), &Suggestion::completeChanged, this, [this, row] {
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {StateRole});
    });
}

// The order of the calls is the row order, which the sort model keeps among equal states. With
// both features on there are seven rows, without tags five, and without either four.
void SuggestionLibrary::populate()
{
    GuiFeaturesManager *features = m_engine->guiFeaturesManager();
    const bool tagsOff = featureDisabled(TagsFeature);
    const bool schedulingOff = featureDisabled(SchedulingFeature);
    addSuggestion<AddFixtureSuggestion>();
    addSuggestion<PatchFixtureSuggestion>(PatchCache::instance());
    addSuggestion<AddSpaceSuggestion>();
    if (!tagsOff)
        addSuggestion<AddTagSuggestion>();
    addSuggestion<AddSceneSuggestion>();
    if (!tagsOff)
        addSuggestion<TagSceneSuggestion>();
    if (!schedulingOff)
        addSuggestion<ScheduleEventSuggestion>(features);
}

void SuggestionLibrary::onWalkthroughsChanged()
{
    // The signal's range is in walkthrough rows, not suggestion rows, so the whole list is
    // refreshed.
    if (!m_entries.empty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {WalkthroughRole});
}

void SuggestionLibrary::featuresChanged()
{
    // Without an open project there is nothing to rebuild. Otherwise every row is made anew, from
    // the onboarding state already held.
    if (Archive::currentDatabaseId() == Archive::NoId)
        return;
    beginResetModel();
    clearEntries();
    populate();
    endResetModel();
}

SuggestionSortModel::SuggestionSortModel(QAbstractItemModel *source, QObject *parent) : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
    // The column must be set once; from then on the dynamic setting keeps the rows in order.
    sort(0, Qt::AscendingOrder);
}

bool SuggestionSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto state = [](const QModelIndex &index) {
        const QVariant value = index.data(SuggestionLibrary::StateRole);
        // A source that does not supply a state counts as 0, the same as open.
        return value.canConvert<SuggestionState>() ? qint32(value.value<SuggestionState>()) : 0;
    };
    const qint32 a = state(left);
    const qint32 b = state(right);
    if (a != b)
        return a < b;
    // Both indexes belong to the source model, so the tie is broken by the source's own order.
    return left.row() < right.row();
}
