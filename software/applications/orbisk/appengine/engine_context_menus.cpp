/*
 * Builds the context menus of the plan and lists on the stack and runs them with QMenu::exec, so
 * each call returns only after its menu has closed. The active states of the state machine decide
 * what is offered. Most entries are the property models' own actions, which the menu only borrows;
 * the scene menu and the space list add entries that die with the menu. The fixture menu also
 * lends ids to shared actions while it is open.
 */
#include "orbisk/appengine/lumek_app_engine.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_engine/playback/playback_api.h"

#include <QAbstractItemModel>
#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <initializer_list>

namespace {

// No machine, or a name for which it returns no state, counts as inactive. A misspelt name
// therefore never fails loudly: the menu or entry it guards just stops appearing.
bool stateActive(const LumekAppEngine *engine, const char *name)
{
    const LumekStateMachine *machine = engine->stateMachine();
    const QAbstractState *state = machine ? machine->state(QString::fromLatin1(name)) : nullptr;
    return state && state->active();
}

// The model's actions by index, a separator for -1; a model without an
// action of that index adds nothing.
void addModelActions(QMenu &menu, const AbstractPropertyModel *model, std::initializer_list<int> ids)
{
    // Separators go in even when the actions between them are missing; QMenu by default collapses
    // neighbouring separators and hides those at either end.
    for (int id : ids) {
        if (id < 0)
            menu.addSeparator();
        else if (QAction *action = model ? model->action(id) : nullptr)
            menu.addAction(action);
    }
}

// Menu entries of the menu's own: translated in the menu's context, no
// shortcut, destroyed with the menu.
QAction *addOwnEntry(QMenu &menu, const char *context, const char *text, const QString &icon)
{
    QAction *entry = menu.addAction(QCoreApplication::translate(context, text));
    if (!icon.isEmpty())
        entry->setIcon(themeIcon(icon));
    entry->setShortcut(QKeySequence());
    return entry;
}

} // namespace

void LumekAppEngine::execNetworkContextMenu(const QPoint &globalPos)
{
    if (!stateActive(this, "Select"))
        return;
    QMenu menu;
    // The numbers are the model's action ids, so renumbering them there changes this menu without
    // a compile error. Ids 1, 7 and 8 are not offered here.
    addModelActions(menu, controllerPropertyModel(), {0, -1, 2, 3, 4, -1, 5, 6, -1, 9, 10});
    menu.exec(globalPos);
}

void LumekAppEngine::execSpaceContextMenu(const QPoint &globalPos)
{
    if (!stateActive(this, "Select"))
        return;
    QMenu menu;
    addModelActions(menu, spacePropertyModel(), {0, -1, 1});
    menu.exec(globalPos);
}

void LumekAppEngine::execStationContextMenu(const QPoint &globalPos)
{
    if (!stateActive(this, "Select"))
        return;
    QMenu menu;
    addModelActions(menu, stationPropertyModel(), {0, -1, 5, -1, 1, 2, 3, -1, 4});
    menu.exec(globalPos);
}

void LumekAppEngine::execMediaClipContextMenu(const QPoint &globalPos, quint32)
{
    QMenu menu;
    if (stateActive(this, "Select"))
        addModelActions(menu, mediaClipPropertyModel(), {0});
    // Outside Select, or when the model has no action 0, nothing was added and no empty popup is
    // opened.
    if (!menu.isEmpty())
        menu.exec(globalPos);
}

void LumekAppEngine::execSceneContextMenu(const QPoint &globalPos, quint32 sceneId)
{
    QMenu menu;
    // The two blocks are independent. With simulation and Select both active the menu holds
    // Activate, Edit... and the model's action 0; in EditScene alone it holds just Edit....
    if (stateActive(this, "ProjectSimulationActive")) {
        QAction *activate = addOwnEntry(menu, "SceneContextMenu", QT_TRANSLATE_NOOP("SceneContextMenu", "Activate"),
                                        QStringLiteral("media_play"));
        // The largest fade means the scene's own default fade.
        connect(activate, &QAction::triggered, activate,
                [sceneId] { PlaybackAPI::startScene(sceneId, 0x7FFFFFFF, PlaybackAPI::currentTime()); });
        menu.addSeparator();
    }
    const bool select = stateActive(this, "Select");
    if (select || stateActive(this, "EditScene")) {
        QAction *edit = addOwnEntry(menu, "SceneContextMenu", QT_TRANSLATE_NOOP("SceneContextMenu", "Edit..."),
                                    QStringLiteral("edit"));
        SceneEditor *editor = sceneEditor();
        // The entry is its own connection context, so the connection ends with the menu. The
        // editor is looked up once, while the menu is built.
        connect(edit, &QAction::triggered, edit, [editor, sceneId] {
            if (editor)
                editor->editScene(sceneId);
        });
        menu.addSeparator();
        if (select)
            addModelActions(menu, scenePropertyModel(), {0});
    }
    if (!menu.isEmpty())
        menu.exec(globalPos);
}

void LumekAppEngine::execFixtureContextMenu(const QPoint &globalPos, bool shortForm, quint32 fixtureId,
                                            quint32 referenceInstance)
{
    if (!stateActive(this, "Select"))
        return;
    // Without the model there is no menu at all: its entries come from the model, and the reset
    // below uses the pointer unchecked.
    FixturePropertyModel *model = fixturePropertyModel();
    if (!model)
        return;
    using F = FixturePropertyModel;
    // The actions lend their data to this menu only: whatever ends it, they
    // carry none afterwards.
    struct DataReset
    {
        // Declared before the menu and so destroyed after it: a triggered action has already run
        // inside exec, with its data still set, when the data is cleared.
        FixturePropertyModel *model;
        ~DataReset()
        {
            for (int id : {F::AlignWithThisXAction, F::AlignWithThisYAction, F::CombineAction})
                if (QAction *action = model->action(id))
                    action->setData(QVariant());
        }
    } reset{model};

    QMenu menu;
    addModelActions(menu, model, {F::CloneAction});
    if (shortForm) {
        menu.addSeparator();
    } else {
        if (QAction *combine = model->action(F::CombineAction)) {
            // Combine carries the fixture's id, while the two align-with-this actions further down
            // carry the instance's id; the two are not interchangeable.
            combine->setData(fixtureId);
            menu.addAction(combine);
        }
        QMenu *spaces = menu.addMenu(QCoreApplication::translate("FixtureContextMenu", "Change space"));
        const QAbstractItemModel *spaceList = model->spaceFilterModel();
        const int rows = spaceList ? spaceList->rowCount() : 0;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = spaceList->index(row, 0);
            bool ok = false;
            const quint32 spaceId = index.data(Qt::UserRole + 1).toUInt(&ok);
            // A name is text: its ampersands are no shortcut marks.
            QAction *entry = spaces->addAction(
                index.data(Qt::DecorationRole).value<QIcon>(),
                index.data(Qt::DisplayRole).toString().replace(QLatin1Char('&'), QLatin1String("&&")));
            entry->setShortcut(QKeySequence());
            // A row whose id does not convert to a number sends 0 as the space.
            const quint32 target = ok ? spaceId : 0;
            connect(entry, &QAction::triggered, entry, [model, target] { model->setValue(F::Space, target); });
        }
        // With no spaces the submenu stays visible but cannot be opened.
        spaces->setEnabled(rows > 0);
        menu.addSeparator();
        // Set before exec, because the actions can fire only while it runs.
        for (int id : {F::AlignWithThisXAction, F::AlignWithThisYAction})
            if (QAction *action = model->action(id))
                action->setData(referenceInstance);
        QMenu *align = menu.addMenu(QCoreApplication::translate("FixtureContextMenu", "Align"));
        addModelActions(*align, model,
                        {F::AlignLeftAction, F::AlignHorizontalCentreAction, F::AlignRightAction, F::AlignTopAction,
                         F::AlignVerticalCentreAction, F::AlignBottomAction, -1, F::AlignWithThisXAction,
                         F::AlignWithThisYAction, -1, F::DistributeHorizontallyAction, F::DistributeVerticallyAction,
                         -1, F::ReflectHorizontallyAction, F::ReflectVerticallyAction});
        menu.addSeparator();
        addModelActions(menu, model, {F::RemoveFromCanvasAction});
    }
    // Both forms end here; the short one is Clone, Unpatch and Delete, with separators between.
    addModelActions(menu, model, {F::UnpatchAction, -1, F::DeleteAction});
    menu.exec(globalPos);
}
