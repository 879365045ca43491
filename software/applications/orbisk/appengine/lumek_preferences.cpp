/*
 * Registers the application's preferences with their storage paths and defaults, and ties four of
 * them to checkable actions. Toggling an action stores the new value under the id kept in the
 * action's data, and a value stored by other means comes back through valueChanged to set the
 * check mark. The property model passes reads and writes on to the same store, so both ways of
 * editing work on one value. Texts and icons come from one table: texts are set at construction
 * and again by retranslateActions, icons only when updateIcons is called.
 */
#include "orbisk/appengine/lumek_preferences.h"

#include "orbisk/models/action_helpers.h"

#include "tarnix_core/util/length_strategy.h"
#include "tarnix_core/util/running_version.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// One address for the whole process, shared by all property models. Setting it sends no signal;
// flags() picks up the change the next time it is asked.
QString g_releaseFeedAddress;

struct PreferenceActionSpec
{
    unsigned id;
    const char *text;
    const char *description;
    const char *icon;
};

// QT_TRANSLATE_NOOP only marks the texts for extraction. The lookup happens in retranslateActions,
// whose context must stay "Preferences" like the one here.
const PreferenceActionSpec preferenceActions[] = {
    {LumekPreferences::BrowserVisible, QT_TRANSLATE_NOOP("Preferences", "Browser"),
     QT_TRANSLATE_NOOP("Preferences", "Show or hide the browser"), "browser"},
    {LumekPreferences::PropertiesVisible, QT_TRANSLATE_NOOP("Preferences", "Properties"),
     QT_TRANSLATE_NOOP("Preferences", "Show or hide the property editor"), "properties"},
    {LumekPreferences::ToolsVisible, QT_TRANSLATE_NOOP("Preferences", "Tools"),
     QT_TRANSLATE_NOOP("Preferences", "Show or hide tools"), "tools"},
    {LumekPreferences::SnapToGrid, QT_TRANSLATE_NOOP("Preferences", "Snap to grid"),
     QT_TRANSLATE_NOOP("Preferences", "Toggle item snapping to grid "), "snap"},
};

} // namespace

PreferencesPropertyModel::PreferencesPropertyModel(LumekPreferences &preferences) : m_preferences(preferences) {}

QVariant PreferencesPropertyModel::value(int32_t id) const { return m_preferences.value(unsigned(id)); }

bool PreferencesPropertyModel::setValue(int32_t id, const QVariant &value)
{
    m_preferences.setValue(unsigned(id), value);
    return true;
}

// Without a feed address the beta notice loses Visible but keeps Enabled; the other ids have both
// flags.
AbstractPropertyModel::Flags PreferencesPropertyModel::flags(int32_t id) const
{
    if (id == LumekPreferences::NotifyBetaReleases && g_releaseFeedAddress.isEmpty())
        return Enabled;
    return Flags(Enabled | Visible);
}

std::vector<int32_t> PreferencesPropertyModel::properties() const
{
    return {LumekPreferences::Theme, LumekPreferences::NotifyBetaReleases, LumekPreferences::DefaultFadeTime};
}

void PreferencesPropertyModel::setReleaseFeedAddress(const QString &address) { g_releaseFeedAddress = address; }
QString PreferencesPropertyModel::releaseFeedAddress() { return g_releaseFeedAddress; }

LumekPreferences::LumekPreferences() : Preferences(runningSoftwareVersion()), m_propertyModel(*this)
{
    qRegisterMetaType<Tarnix::LengthUnit>("Tarnix::LengthUnit");
    addPreference(Theme, QStringLiteral("Preference/System/Theme"), QStringLiteral("dark"));
    addPreference(BrowserVisible, QStringLiteral("Preference/UI/BrowserVisible"), QStringLiteral("false"));
    addPreference(PropertiesVisible, QStringLiteral("Preference/UI/PropertiesVisible"), QStringLiteral("true"));
    addPreference(ToolsVisible, QStringLiteral("Preference/UI/ToolsVisible"), QStringLiteral("true"));
    addPreference(SnapToGrid, QStringLiteral("Preference/Canvas/SnapToGrid"), true);
    addPreference(CanvasUnits, QStringLiteral("Preference/NewProject/CanvasUnits"),
                  QVariant::fromValue(Tarnix::UnitNone), QMetaType::Int);
    addPreference(CanvasGridVisible, QStringLiteral("Preference/NewProject/CanvasGridVisible"), false);
    addPreference(CanvasGridSpacing, QStringLiteral("Preference/NewProject/CanvasGridSpacing"), 100);
    addPreference(NotifyBetaReleases, QStringLiteral("Preference/UpdateSoftware/NotifyBetaReleases"), false);
    addPreference(DefaultFadeTime, QStringLiteral("Preference/Scenes/DefaultFadeTime"), QVariant(qlonglong(2000)));
    addPreference(TransferProjectAfterUpload, QStringLiteral("Preference/Cloud/TransferProjectAfterUpload"), true);
    // Must follow the addPreference calls, because createAction reads the preference's value for
    // the initial check mark.
    for (const PreferenceActionSpec &spec : preferenceActions)
        createAction(spec.id);
    // A value set elsewhere shows on its button too.
    connect(this, &Preferences::valueChanged, this, [this](int id, const QVariant &value) {
        // Preferences without an action give null here and are skipped. QAction emits toggled only
        // when its state really changes, so a value that came from the action itself does not go
        // round again.
        if (QAction *entry = action(unsigned(id)))
            entry->setChecked(value.toBool());
    });
    retranslateActions();
}

LumekPreferences::~LumekPreferences() = default;

QAction *LumekPreferences::createAction(unsigned id)
{
    auto *created = new QAction(this);
    created->setCheckable(true);
    created->setData(id);
    // Set before toggled is connected, so the starting state is not written back as a change. A
    // default held as the string "false" also works, since QVariant::toBool reads it as false.
    created->setChecked(value(id).toBool());
    connect(created, &QAction::toggled, this, &LumekPreferences::onActionToggled);
    m_actions[id] = created;
    return created;
}

// Works only as a slot: sender() tells which action was toggled, and its data which preference to
// store.
void LumekPreferences::onActionToggled(bool checked)
{
    const auto *source = qobject_cast<QAction *>(sender());
    if (source && source->data().isValid())
        setValue(source->data().toUInt(), QVariant(checked));
}

QAction *LumekPreferences::action(unsigned id) const
{
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void LumekPreferences::retranslateActions()
{
    for (const PreferenceActionSpec &spec : preferenceActions) {
        if (QAction *entry = action(spec.id))
            setActionTexts(entry, QCoreApplication::translate("Preferences", spec.text),
                           QCoreApplication::translate("Preferences", spec.description));
    }
}

void LumekPreferences::updateIcons()
{
    for (const PreferenceActionSpec &spec : preferenceActions) {
        if (QAction *entry = action(spec.id))
            entry->setIcon(themeIcon(QString::fromLatin1(spec.icon)));
    }
}
