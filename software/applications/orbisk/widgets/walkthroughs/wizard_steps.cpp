/*
 * Implements walkthrough steps that point at a button, list or wizard page and finish when the
 * user acts on it. Constructors find the target widget and connect to a signal, so a step must be
 * created once its widgets exist. Completion comes from a wizard's Show event, a triggered action,
 * a page or selection change, or a change to scene objects in the archive. The tag set steps share
 * configureTagsHelper() to find the wizard they follow.
 */
#include "orbisk/widgets/walkthroughs/wizard_steps.h"

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/scene.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/transponders.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QToolButton>

namespace {

// Compares the object's own class name, so a subclass with its own Q_OBJECT does not match. A
// class without Q_OBJECT reports its nearest base's name and matches as that base.
bool isExactly(const QObject *object, const char *className)
{
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

// Searches all levels below root but does not test root itself. Null if root is null or nothing
// matches.
QWidget *exactDescendant(QWidget *root, const char *className)
{
    if (!root)
        return nullptr;
    for (QWidget *child : root->findChildren<QWidget *>())
        if (isExactly(child, className))
            return child;
    return nullptr;
}

// Unlike exactDescendant(), this uses inherits(), so a subclass of the named page is accepted too.
QWidget *wizardDescendant(QWidget *root, const char *className)
{
    if (!root)
        return nullptr;
    for (QWidget *child : root->findChildren<QWidget *>())
        if (child->inherits(className))
            return child;
    return nullptr;
}

// The first tool button that shows the action.
QToolButton *buttonOf(QAction *action)
{
    if (!action)
        return nullptr;
    for (QWidget *shown : action->associatedWidgets())
        if (auto *button = qobject_cast<QToolButton *>(shown))
            return button;
    return nullptr;
}

} // namespace

// Null while no such wizard exists under the main window; both callers handle that.
QWidget *configureTagsHelper(LumekAppEngine *engine)
{
    return exactDescendant(engine ? engine->gui() : nullptr, "ConfigureTagsHelper");
}

// The class name is kept as a pointer and must stay valid for the life of the step. The callers
// pass literals or a meta-object's name, which are static.
OpenWizardStep::OpenWizardStep(LumekAppEngine *engine, const QString &buttonName, const char *wizardClassName)
    : NamedWidgetStep(0x0201, 0x0001), m_wizardClassName(wizardClassName)
{
    m_target = named(engine, buttonName, "QToolButton");
    // Falls back to any widget of that name if it is not a QToolButton.
    if (!m_target)
        m_target = named(engine, buttonName);
}

bool OpenWizardStep::observeEvent(QObject *receiver, QEvent *event)
{
    // The exact match matters for the scene tagging step, which waits for a plain HelperWidget: a
    // wizard with its own class name, such as ScheduleHelper, does not complete it.
    if (event->type() == QEvent::Show && isExactly(receiver, m_wizardClassName))
        emit completed();
    // False lets the event go on to its receiver; the step only watches.
    return false;
}

OpenConfigureTagsHelper::OpenConfigureTagsHelper(LumekAppEngine *engine)
    : OpenWizardStep(engine, QStringLiteral("configureTagsButton"), "ConfigureTagsHelper")
{
}

QString OpenConfigureTagsHelper::prompt() const
{
    return QCoreApplication::translate("OpenConfigureTagsHelper", "Click Configure Tags.");
}

OpenScheduleHelper::OpenScheduleHelper(LumekAppEngine *engine)
    : OpenWizardStep(engine, QStringLiteral("scheduleButton"), "ScheduleHelper")
{
}

QString OpenScheduleHelper::prompt() const
{
    return QCoreApplication::translate("OpenScheduleHelper", "Click Configure Schedule.");
}

// The scene tagging wizard declares no class of its own.
OpenSceneTaggingHelper::OpenSceneTaggingHelper(LumekAppEngine *engine)
    : OpenWizardStep(engine, QStringLiteral("tagScenesButton"), HelperWidget::staticMetaObject.className())
{
}

QString OpenSceneTaggingHelper::prompt() const
{
    return QCoreApplication::translate("OpenSceneTaggingHelper", "Click Tag Scenes.");
}

// Completion follows the action and not the button, so triggering it from a menu or shortcut
// counts as well. With a null action there is no target and no connection.
TriggerActionStep::TriggerActionStep(QAction *action) : NamedWidgetStep(0x0001, 0x0201)
{
    m_target = buttonOf(action);
    if (action)
        connect(action, &QAction::triggered, this, &WalkthroughStep::completed);
}

// The lambda is called on the spot because the action must be known before the base constructor
// runs. It captures just the engine, as the step itself is not yet constructed.
AddTagSet::AddTagSet(LumekAppEngine *engine)
    : TriggerActionStep([engine]() -> QAction * {
          auto *list = qobject_cast<ObjectViewWidget *>(
              NamedWidgetStep::named(engine, QStringLiteral("tagSetList"), "ObjectViewWidget"));
          return list ? list->action(ObjectViewWidget::AddAction) : nullptr;
      }())
{
}

QString AddTagSet::prompt() const { return QCoreApplication::translate("AddTagSet", "Click Add."); }

AddEvent::AddEvent(LumekAppEngine *engine)
    : TriggerActionStep([engine]() -> QAction * {
          QWidget *window = engine ? engine->gui() : nullptr;
          // The action is found by object name anywhere under the main window; null if the window
          // or the action is absent.
          return window ? window->findChild<QAction *>(QStringLiteral("newEventAction")) : nullptr;
      }())
{
}

QString AddEvent::prompt() const { return QCoreApplication::translate("AddEvent", "Click Add."); }

SelectBehaviour::SelectBehaviour(LumekAppEngine *engine) : NamedWidgetStep(0x0002, 0x0000)
{
    m_wizard = configureTagsHelper(engine);
    m_target = wizardDescendant(m_wizard, "SelectBehaviourPage");
    if (auto *wizard = qobject_cast<HelperWidget *>(m_wizard.data()))
        connect(wizard, &HelperWidget::pageChanged, this, [this] {
            // Looked up again at each page change, so a page created after this step is still
            // found. Reaching it completes the step, while any other page, such as an earlier one,
            // cancels it.
            QWidget *page = wizardDescendant(m_wizard, "ConfigureTagSetPage");
            if (page && page->isVisible())
                emit completed();
            else
                emit cancelled();
        });
}

QString SelectBehaviour::prompt() const
{
    return QCoreApplication::translate("SelectBehaviour", "Select a behaviour for the tag set.");
}

QString SelectBehaviour::detail() const
{
    return QCoreApplication::translate("SelectBehaviour",
                                       "There are some predefined behaviours that determine which tag is active.");
}

ConfigureTagSet::ConfigureTagSet(LumekAppEngine *engine) : NamedWidgetStep(0x0002, 0x0000)
{
    QWidget *wizard = configureTagsHelper(engine);
    m_page = wizardDescendant(wizard, "ConfigureTagSetPage");
    if (wizard)
        m_target = wizard->findChild<QWidget *>(QStringLiteral("helperWidgetContent"));
    // No page is checked here, unlike in SelectBehaviour: the next page change completes the step,
    // whichever page it leads to.
    if (auto *frame = qobject_cast<HelperWidget *>(wizard))
        connect(frame, &HelperWidget::pageChanged, this, &WalkthroughStep::completed);
}

QString ConfigureTagSet::prompt() const
{
    return QCoreApplication::translate("ConfigureTagSet", "Configure the tag set.");
}

// Takes the button text from the page itself, so the hint matches the wizard's label. Without a
// HelperPage the placeholder becomes empty.
QString ConfigureTagSet::detail() const
{
    auto *page = qobject_cast<HelperPage *>(m_page.data());
    return QCoreApplication::translate("ConfigureTagSet", "Press %1 to save the changes.")
        .arg(page ? page->finishText() : QString());
}

SelectScene::SelectScene(LumekAppEngine *engine) : NamedWidgetStep(0x0201, 0x0001)
{
    auto *scenes = qobject_cast<QListView *>(named(engine, QStringLiteral("sceneView"), "QListView"));
    m_target = scenes;
    // Connects to the selection model the view has now; a view without one leaves the step
    // unconnected. Clearing a selection also emits this signal and so counts as a change.
    if (scenes && scenes->selectionModel())
        connect(scenes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &WalkthroughStep::completed);
}

QString SelectScene::prompt() const { return QCoreApplication::translate("SelectScene", "Select a scene."); }

SetSceneTags::SetSceneTags(LumekAppEngine *engine) : NamedWidgetStep(0x0201, 0x0001)
{
    m_target = named(engine, QStringLiteral("tagsView"), "TagsView");
    // Without a current database the step still has its target but watches no scenes.
    if (Archive::currentDatabaseId() == Archive::NoId)
        return;
    m_scenes = std::make_unique<Archive::ArrayTransponder>(Scene::ARRAY_ID, 0);
    m_scenes->callback = [this](const Archive::ArrayChangeSignal &signal) {
        const ArrayChanges<Scene> changes(signal);
        // Looks at modified scenes alone, comparing each one's tags before and after, so other
        // edits such as a rename do not complete the step.
        for (const auto &[newer, older] : changes.modified)
            if (newer->tags.size() != older->tags.size() || newer->tags != older->tags) {
                emit completed();
                // Stops at the first difference: a signal in which two scenes gain a tag emits
                // completed() once.
                return;
            }
    };
}

SetSceneTags::~SetSceneTags() = default;

QString SetSceneTags::prompt() const
{
    return QCoreApplication::translate("SetSceneTags", "Select a tag for the scene.");
}
