/*
 * Puts a universe chooser, usage display and actions in a tool bar above the patch view, and
 * starts fixture discovery for the shown universe. A pick in the chooser only asks the selection
 * manager for that universe; the chooser's row and the discover action follow the model's
 * universeChanged signal. Discovery reads the universe again when triggered, makes sure that a
 * controller is bound, and then launches the helper for the universe's kind.
 */
#include "orbisk/widgets/patch_widget.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/models/patch_universe_proxy_model.h"
#include "orbisk/widgets/patch_usage_widget.h"
#include "orbisk/widgets/patch_view.h"

#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

namespace {


// Packs the key into a list whose positions are its only labels: number 2 on port 1 becomes [kind,
// 2, 1]. The order is part of what the RDM helper receives, so keep it.
QVariant universeKeyValue(const UniverseKey &key)
{
    return QVariantList{key.kind, key.number, key.port};
}

} // namespace

PatchWidget::PatchWidget(LumekAppEngine *engine, QWidget *parent, QAbstractItemModel *universes)
    : TranslatableWidget(parent), m_engine(engine), m_discoverAction(new QAction(this))
{
    // Hidden until onUniverseChanged reports a universe of a kind that can be discovered.
    m_discoverAction->setVisible(false);
    connect(m_discoverAction, &QAction::triggered, this, &PatchWidget::discoverFixtures);

    // Created without a parent; adding it to the layout below makes this widget its parent and
    // owner. It has to exist before the tool bar is filled, which takes the unpatch action from
    // it.
    m_view = new PatchView(engine, nullptr);
    m_view->setObjectName(QStringLiteral("patchView"));
    m_proxy = new PatchUniverseProxyModel(this);
    m_proxy->setDynamicSortFilter(true);
    m_proxy->setSourceModel(universes);
    // Dynamic sorting needs a sort column, and this call sets it. Rows can move when the source
    // changes, so a universe is identified by its id role and not by a remembered row.
    m_proxy->sort(0, Qt::AscendingOrder);
    m_chooser = new QComboBox(this);
    m_chooser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_chooser->setModel(m_proxy);
    // The activated signal comes only from a user's choice, so setting the row from code does not
    // select a universe again.
    connect(m_chooser, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
        LumekSelectionManager *selection = m_engine ? m_engine->selectionManager() : nullptr;
        const QVariant id = m_proxy->index(row, 0).data(PatchUniverseProxyModel::ObjectIdRole);
        if (selection && id.isValid())
            selection->selectUniverse(id.toUInt(), SelectionManager::Replace);
    });
    m_usage = new PatchUsageWidget(engine, this);

    m_toolBar = new QToolBar(this);
    m_toolBar->addWidget(m_chooser);
    // An empty widget that takes the spare width and so pushes the usage display and the actions
    // to the far end.
    auto *spring = new QWidget(m_toolBar);
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spring);
    m_toolBar->addWidget(m_usage);
    m_toolBar->addSeparator();
    if (LiveOutputManager *live = engine ? engine->liveOutputManager() : nullptr)
        m_toolBar->addAction(live->highlightAction());
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_discoverAction);
    m_toolBar->addAction(m_view->unpatchAction());
    m_toolBar->addSeparator();
    if (HelperLaunchActions *helpers = engine ? engine->helperLaunchActions() : nullptr)
        m_toolBar->addAction(helpers->action(4));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    // The stretch of 1 gives the view all the spare height, while the tool bar keeps its own.
    layout->addWidget(m_view, 1);

    if (PatchModel *model = engine ? engine->patchModel() : nullptr)
        connect(model, &PatchModel::universeChanged, this, &PatchWidget::onUniverseChanged);
    m_discoverAction->setIcon(themeIcon(QStringLiteral("discover_fixtures")));
}

PatchWidget::~PatchWidget() = default;

void PatchWidget::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    m_view->onSelectionChanged(deselected, selected);
}

// The discover texts depend on the universe's kind, so a language change has to choose them again.
void PatchWidget::retranslateUi() { updateDiscoverAction(); }

void PatchWidget::changeEvent(QEvent *event)
{
    // The icon was fetched for the old style and is fetched again here. The event still goes on to
    // the base class, which needs to see the other changes.
    if (event->type() == QEvent::StyleChange)
        m_discoverAction->setIcon(themeIcon(QStringLiteral("discover_fixtures")));
    TranslatableWidget::changeEvent(event);
}

// Gives 0 both for no universe and for one that cannot be read, so callers need no separate error
// path.
quint16 PatchWidget::universeKind(Archive::ObjectId universe)
{
    if (universe == Archive::INVALID_OBJECT)
        return 0;
    const Archive::ObjectPtr<Universe> read = Archive::getObject<Universe>(universe, 0);
    return read.isValid() ? read->key().kind : 0;
}

void PatchWidget::onUniverseChanged(Archive::ObjectId universe)
{
    // Stays -1 when there is no universe or no row carries its id, which leaves the chooser with
    // no current entry.
    int row = -1;
    if (universe != Archive::INVALID_OBJECT) {
        for (int r = 0; r < m_proxy->rowCount(); ++r) {
            const QVariant id = m_proxy->index(r, 0).data(PatchUniverseProxyModel::ObjectIdRole);
            // An invalid QVariant converts to 0, so without the first test a row that has no id
            // would match an object id of 0.
            if (id.isValid() && id.toUInt() == universe) {
                row = r;
                break;
            }
        }
    }
    {
        // Keeps the chooser silent while code sets its row. The inner braces end the blocking at
        // once, before the action is updated.
        const QSignalBlocker blocker(m_chooser);
        m_chooser->setCurrentIndex(row);
    }
    const quint16 kind = universeKind(universe);
    m_discoverAction->setVisible(kind == UniverseKey::Dmx || kind == UniverseKey::ArtNet || kind == UniverseKey::Dali);
    updateDiscoverAction();
}

void PatchWidget::updateDiscoverAction()
{
    // Asks the model for the universe, since retranslateUi has none to pass. The model must
    // therefore already report the new universe when it emits universeChanged, or the texts would
    // be those of the old kind.
    PatchModel *model = m_engine ? m_engine->patchModel() : nullptr;
    const Archive::ObjectId universe = model ? model->universeId() : Archive::INVALID_OBJECT;
    if (universe == Archive::INVALID_OBJECT)
        return;
    const quint16 kind = universeKind(universe);
    if (kind == UniverseKey::Dmx || kind == UniverseKey::ArtNet)
        setActionTexts(m_discoverAction, tr("Discover..."), tr("Discover fixtures using RDM"));
    else if (kind == UniverseKey::Dali)
        setActionTexts(m_discoverAction, tr("Discover..."), tr("Discover fixtures using DALI discovery"));
}

void PatchWidget::discoverFixtures()
{
    // The conditional below keeps an invalid id from reaching getObject; a missing engine, model
    // or universe all end at the same early return.
    PatchModel *model = m_engine ? m_engine->patchModel() : nullptr;
    const Archive::ObjectId id = model ? model->universeId() : Archive::INVALID_OBJECT;
    const Archive::ObjectPtr<Universe> universe =
        id == Archive::INVALID_OBJECT ? Archive::ObjectPtr<Universe>() : Archive::getObject<Universe>(id, 0);
    if (!universe.isValid())
        return;
    const quint16 kind = universe->key().kind;
    if (kind == UniverseKey::Dmx || kind == UniverseKey::ArtNet) {
        if (ensureControllerAssigned())
            WizardLauncher::exec(m_engine, QStringLiteral("RdmDiscoveryHelper"), {universeKeyValue(universe->key())});
    } else if (kind == UniverseKey::Dali) {
        if (ensureControllerAssigned()) {
            // Switches highlighting off only once a controller is bound, so giving up on the
            // assignment leaves it as it was. The engine cannot be null here, because the universe
            // id was read through it.
            if (LiveOutputManager *live = m_engine->liveOutputManager())
                live->highlightAction()->setChecked(false);
            WizardLauncher::exec(m_engine, QStringLiteral("DaliDiscoveryHelper"), {});
        }
    }
}

// Returns true at once when a controller is bound. Otherwise it launches the assignment helper and
// tests again, so the result depends on the project and not on how the helper ended. This relies
// on exec returning only after the helper has finished.
bool PatchWidget::ensureControllerAssigned()
{
    // A project whose controller 0 cannot be read counts as not bound.
    const auto bound = [] {
        // Read afresh on each call, so the second test sees what the helper has just assigned. An
        // empty name counts as not bound.
        const Archive::ObjectPtr<Controller> controller = Archive::getObject<Controller>(0, 0);
        return controller.isValid() && !controller->nameFor(0).isEmpty();
    };
    if (bound())
        return true;
    const QString name = deviceModelName(7, 0, false);
    WizardLauncher::exec(m_engine, QStringLiteral("AssignControllerHelper"),
                         {tr("An %1 has not been assigned to the project").arg(name),
                          tr("Discovery requires an %1.").arg(name)});
    return bound();
}
