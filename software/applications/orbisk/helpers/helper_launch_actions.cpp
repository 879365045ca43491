/*
 * Turns a table of texts, icons and wizard names into actions that start the wizards. The enum,
 * the rows of actionRows and the entries of m_actions share one index, so a change in the order of
 * one must be made in all. Firing an action queues launch(), which looks up the wizard's name and
 * adds arguments for the tagging actions. Visibility has two separate sources: the project calls
 * switch three actions, and featuresChanged() handles those that depend on features.
 */
#include "orbisk/helpers/helper_launch_actions.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/models/action_helpers.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// A null text or description becomes an empty string, and a null icon leaves the action without
// one.
struct ActionRow
{
    const char *text;
    const char *description;
    const char *icon;
    const char *wizard;
};

// One row for each ActionId, in enum order. QT_TRANSLATE_NOOP only marks the strings; translated()
// looks them up later. Row 2, ConfigureGuiFeatures, has just a wizard name, so its action has no
// text of its own. A new enumerator without a row still compiles, and the last row is then all
// null. The final three rows are alike because launch() tells them apart by argument.
const ActionRow actionRows[HelperLaunchActions::ActionCount] = {
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Modify canvas properties and settings"), "settings",
     "ConfigureCanvasHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure fixture library..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Add or remove fixture types used in the project"), "settings",
     "FixtureModelHelper"},
    {nullptr, nullptr, nullptr, "GuiFeatureHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure Interactions..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions",
                       "Manage controller responses to inputs and messages with other hardware and systems"),
     "configure_bindings", "ConfigureIntegrationBindingsHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure outputs"),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Select which lighting protocols to output"), "settings",
     "ConfigureOutputsHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure Simple Ethernet API..."), nullptr, nullptr,
     "ConfigureSimpleEthernetApiHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure Tags..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Add and modify tags to initiate lighting changes"), "configure_tags",
     "ConfigureTagsHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Edit Project Properties..."), nullptr, nullptr,
     "ProjectPropertiesHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Configure Schedule..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Set the project schedule in a calendar view"), "configure_schedule",
     "ScheduleHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Set Location..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions",
                       "Set the installation location used to calculate local time, sunrise and sunset"),
     "location_pin", "SetLocationHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Tag Scenes..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Apply tags to scenes"), "tag", "SceneTaggingHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Tag Scenes..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Apply tags to scenes"), "tag", "SceneTaggingHelper"},
    {QT_TRANSLATE_NOOP("HelperLaunchActions", "Tag Scenes..."),
     QT_TRANSLATE_NOOP("HelperLaunchActions", "Apply tags to scenes"), "tag", "SceneTaggingHelper"},
};

// The context must match the one in the table's markers, or the lookup fails and the source text
// is shown.
QString translated(const char *text)
{
    return text ? QCoreApplication::translate("HelperLaunchActions", text) : QString();
}

} // namespace

HelperLaunchActions::HelperLaunchActions(LumekAppEngine *engine)
    : GuiFeatureListener(engine->guiFeaturesManager()), m_engine(engine)
{
    for (int index = 0; index < ActionCount; ++index) {
        // The array owns the action, which has no parent. Without an application object no
        // connection is made, and triggering the action starts nothing.
        m_actions[size_t(index)] = std::make_unique<QAction>();
        // Queued: the wizard opens once the menu or button that fired it has
        // finished its own handling.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(m_actions[size_t(index)].get(), &QAction::triggered, app,
                             [this, index] { launch(index); }, Qt::QueuedConnection);
    }
    // These stay hidden until showProjectActions() is called.
    for (int index : {ConfigureInteractions, ConfigureSimpleEthernetApi, EditProjectProperties})
        m_actions[size_t(index)]->setVisible(false);
    // Done after the loop above because featuresChanged() uses the actions, which must exist by
    // then.
    for (int feature : {42, 43, 45})
        watchFeature(feature, true);
    retranslate();
    updateIcons();
}

// Defined here because the header only declares QAction, and destroying the unique_ptr members
// needs the full type.
HelperLaunchActions::~HelperLaunchActions() = default;

// An index outside the table, such as -1 or 13, gives an empty name instead of reading past the
// rows.
QString HelperLaunchActions::wizardName(int index)
{
    return index >= 0 && index < ActionCount ? QString::fromLatin1(actionRows[index].wizard) : QString();
}

void HelperLaunchActions::launch(int index) const
{
    QVariantList arguments;
    // The tagging wizard is told which selection it tags: scenes, spaces or
    // none.
    if (index == TagSelectedScenes)
        arguments << 48;
    else if (index == TagSelectedSpaces)
        arguments << 45;
    else if (index == TagScenes)
        arguments << -1;
    // Actions other than the three tagging ones pass an empty list. Index 11, TagSelectedSpaces,
    // starts SceneTaggingHelper with the single argument 45.
    WizardLauncher::exec(m_engine, wizardName(index), arguments);
}

void HelperLaunchActions::retranslate()
{
    for (int index = 0; index < ActionCount; ++index)
        setActionTexts(m_actions[size_t(index)].get(), translated(actionRows[index].text),
                       translated(actionRows[index].description));
}

void HelperLaunchActions::updateIcons()
{
    // Rows 2, 5 and 7 have no icon name and are skipped.
    for (int index = 0; index < ActionCount; ++index)
        if (actionRows[index].icon)
            m_actions[size_t(index)]->setIcon(themeIcon(QString::fromLatin1(actionRows[index].icon)));
}

void HelperLaunchActions::showProjectActions()
{
    // The same three actions as in the constructor and in hideProjectActions(). The lists have to
    // stay in step, or an action would be hidden and never shown again.
    for (int index : {ConfigureInteractions, EditProjectProperties, ConfigureSimpleEthernetApi})
        m_actions[size_t(index)]->setVisible(true);
}

void HelperLaunchActions::hideProjectActions()
{
    for (int index : {ConfigureInteractions, EditProjectProperties, ConfigureSimpleEthernetApi})
        m_actions[size_t(index)]->setVisible(false);
}

void HelperLaunchActions::featuresChanged()
{
    const bool tagsOff = featureDisabled(42);
    m_actions[ConfigureTags]->setVisible(!tagsOff);
    m_actions[TagScenes]->setVisible(!tagsOff);
    // These two are only hidden here. When the feature comes back they stay as they are, so code
    // that wants them visible has to show them through action().
    if (tagsOff) {
        m_actions[TagSelectedScenes]->setVisible(false);
        m_actions[TagSelectedSpaces]->setVisible(false);
    }
    const bool schedulingOff = featureDisabled(43);
    m_actions[ConfigureSchedule]->setVisible(!schedulingOff);
    // The location follows the scheduling feature and has no switch of its own.
    m_actions[SetLocation]->setVisible(!schedulingOff);
}
