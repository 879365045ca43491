/*
 * Runs a KiNET discovery with progress, lists what answered as cards and adds the chosen supplies
 * through an undoable command. Both pages share the engine's DiscoveredKinetPowerSupplies table: a
 * run fills it, and the proxy model mirrors its rows for the list. The list page does not search
 * by itself; Refresh only emits discoverKinetOutputs(), and the action stays off during a run
 * until progress reaches its total. On adding, the selected rows are read back into descriptions,
 * filtered, confirmed with the user and pushed as one command.
 */
#include "orbisk/helpers/configure_outputs/kinet_discovery_pages.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_gui/models/discovered_kinet_power_supplies.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "os/network_interfaces.h"

#include "tarnix_core/util/progress_handler.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <numeric>
#include <set>
#include <string>

// --- Mapping and list model

int DiscoveredPowerSupplyRoleToColumnMapper::columnForRole(int role) const
{
    // These numbers are the source table's columns: type, name, address. The -1 makes data()
    // answer an empty value.
    switch (role) {
    case TypeTextRole:
        return 0;
    case NameTextRole:
        return 1;
    case AddressTextRole:
        return 2;
    default:
        return -1;
    }
}

// The mapper is owned from here on and may be null, in which case roles from 512 up answer
// nothing. The source is not owned.
KinetPowerSupplyListModel::KinetPowerSupplyListModel(QAbstractItemModel *source,
                                                     KinetRoleToColumnMapper *mapper, QObject *parent)
    : QAbstractProxyModel(parent), m_mapper(mapper)
{
    setSourceModel(source);
}

KinetPowerSupplyListModel::~KinetPowerSupplyListModel()
{
    // Qt would drop these connections only in ~QObject, when this class's part is already gone;
    // cutting them first keeps a source signal from reaching a half-destroyed model.
    for (const auto &connection : m_sourceConnections)
        disconnect(connection);
}

void KinetPowerSupplyListModel::setSourceModel(QAbstractItemModel *source)
{
    // The reset spans the whole swap, so views drop their indexes before rowCount() answers for
    // the new source. With a null source the model is simply empty.
    beginResetModel();
    for (const auto &connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // The source is a flat table: its top-level rows are this model's rows.
        m_sourceConnections = {
            connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); }),
            connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); }),
            connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                    [this](const QModelIndex &, int first, int last) {
                        // Row numbers pass unchanged because rows map one to one. The begin call
                        // has to go out before the source changes and the end call after it, which
                        // is why both source signals are forwarded.
                        beginInsertRows(QModelIndex(), first, last);
                    }),
            connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); }),
            connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex &, int first, int last) {
                        beginRemoveRows(QModelIndex(), first, last);
                    }),
            connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); }),
            // Flags follow the project's supplies: a card greys as its address comes into use.
            connect(source, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &from, const QModelIndex &to) {
                        // A change in any column concerns the card, so the column is replaced by
                        // 0. No roles are named, which tells a view that all may have changed.
                        emit dataChanged(index(from.row(), 0), index(to.row(), 0));
                    }),
        };
    }
    endResetModel();
}

int KinetPowerSupplyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int KinetPowerSupplyListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QModelIndex KinetPowerSupplyListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || parent.isValid() || !sourceModel())
        return QModelIndex();
    const QModelIndex source = sourceModel()->index(row, column);
    return source.isValid() ? createIndex(row, column, source.internalPointer()) : QModelIndex();
}

QModelIndex KinetPowerSupplyListModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

QModelIndex KinetPowerSupplyListModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return QModelIndex();
    return sourceModel()->index(proxyIndex.row(), 0);
}

QModelIndex KinetPowerSupplyListModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    // Any cell of a source row stands for its card: row 3, column 2 maps to row 3, column 0.
    return index(sourceIndex.row(), 0);
}

QVariant KinetPowerSupplyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !sourceModel())
        return QVariant();
    // The source's own roles pass only below 512, so those that addSelected() reads through this
    // model must stay under it. From 512 up the mapper picks the column: NameTextRole (514) on row
    // 3 gives the display text of source row 3, column 1.
    if (role < 512)
        return sourceModel()->data(mapToSource(index), role);
    const int column = m_mapper ? m_mapper->columnForRole(role) : -1;
    if (column < 0)
        return QVariant();
    return sourceModel()->index(index.row(), column).data(Qt::DisplayRole);
}

Qt::ItemFlags KinetPowerSupplyListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !sourceModel())
        return Qt::NoItemFlags;
    // A row that the source does not let be selected also loses its enabled flag, so the view
    // draws it disabled.
    if (sourceModel()->flags(mapToSource(index)).testFlag(Qt::ItemIsSelectable))
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::NoItemFlags;
}

// --- Cards

DiscoveredKinetPowerSuppliesDelegate::DiscoveredKinetPowerSuppliesDelegate(QObject *parent)
    : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowSubtitle;
}

void DiscoveredKinetPowerSuppliesDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.title = index.data(DiscoveredPowerSupplyRoleToColumnMapper::AddressTextRole).toString();
    card.subtitle = index.data(DiscoveredPowerSupplyRoleToColumnMapper::TypeTextRole).toString();
}

// --- What was found

AddDiscoveredKinetOutputsPage::AddDiscoveredKinetOutputsPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(wizard), m_refresh(new QAction(this)), m_title(new LumekTitleLabel(this)),
      m_refreshButton(new CardButton(this)), m_view(new QListView(this)), m_engine(engine)
{
    DiscoveredKinetPowerSupplies *discovered = engine->discoveredKinetPowerSupplies();
    connect(m_refresh, &QAction::triggered, this, &AddDiscoveredKinetOutputsPage::discoverKinetOutputs);
    connect(discovered, &DiscoveredKinetPowerSupplies::progress, this,
            [this](int current, int total) { m_refresh->setEnabled(current == total); });
    // A run may already be under way when the page is built, before any progress signal reaches
    // it.
    m_refresh->setEnabled(!discovered->isRunning());
    m_refreshButton->setDefaultAction(m_refresh);

    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setItemDelegate(new DiscoveredKinetPowerSuppliesDelegate(m_view));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_refreshButton);
    layout->addLayout(row);
    layout->addWidget(m_view, 1);

    m_model =
        std::make_unique<KinetPowerSupplyListModel>(discovered, new DiscoveredPowerSupplyRoleToColumnMapper);
    connect(m_model.get(), &QAbstractItemModel::modelReset, this,
            &AddDiscoveredKinetOutputsPage::updateTitle);
    connect(m_model.get(), &QAbstractItemModel::rowsInserted, this,
            &AddDiscoveredKinetOutputsPage::updateTitle);
    connect(m_model.get(), &QAbstractItemModel::rowsRemoved, this,
            &AddDiscoveredKinetOutputsPage::updateTitle);
    m_view->setModel(m_model.get());
    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddDiscoveredKinetOutputsPage::onSelectionChanged);
    setFocusProxy(m_view);
}

AddDiscoveredKinetOutputsPage::~AddDiscoveredKinetOutputsPage()
{
    // The view lets go of the model before the model goes.
    m_view->setModel(nullptr);
}

void AddDiscoveredKinetOutputsPage::retranslateUi()
{
    setFinishButtonText(tr("Add"));
    m_refresh->setText(tr("Refresh"));
    updateTitle();
}

bool AddDiscoveredKinetOutputsPage::isComplete() const
{
    return m_hasSelection;
}

void AddDiscoveredKinetOutputsPage::updateTitle()
{
    const int n = m_model->rowCount();
    m_title->setText(n > 0 ? tr("%n power supply(s) discovered.", nullptr, n)
                           : tr("No power supplies discovered on network"));
}

void AddDiscoveredKinetOutputsPage::onSelectionChanged()
{
    const bool has = m_view->selectionModel()->hasSelection();
    // Completeness depends on there being a selection, not on its size: going from one card to
    // three emits nothing.
    if (has == m_hasSelection)
        return;
    m_hasSelection = has;
    emit validityChanged();
}

// Rows without ports, with an address in use or with an address repeated in the selection are left
// out, and the two flags record why. Take four rows: one without ports, one in use and two usable
// ones sharing a free address. They leave one entry, with someWithoutPorts true and allUsable
// false. A refused confirmation returns false and pushes nothing.
bool AddDiscoveredKinetOutputsPage::addSelected()
{
    std::multiset<VastelOperations::KinetPowerSupplyDescription> entries;
    std::set<quint32> addresses;
    bool someWithoutPorts = false;
    bool allUsable = true;
    for (const QModelIndex &index : m_view->selectionModel()->selectedIndexes()) {
        const QString type = index.data(DiscoveredKinetPowerSupplies::TypeNameRole).toString();
        const QString name = index.data(DiscoveredPowerSupplyRoleToColumnMapper::NameTextRole).toString();
        VastelOperations::KinetPowerSupplyDescription entry;
        entry.type.name = type.isEmpty() ? name : type;
        entry.name = name;
        entry.type.portCount = index.data(DiscoveredKinetPowerSupplies::PortCountRole).toUInt();
        entry.type.protocolVersion =
            quint8(index.data(DiscoveredKinetPowerSupplies::ProtocolVersionRole).toUInt());
        entry.type.chromasic = index.data(DiscoveredKinetPowerSupplies::ChromasicRole).toBool();
        entry.address = index.data(DiscoveredKinetPowerSupplies::AddressRole).toUInt();
        if (entry.type.portCount == 0)
            someWithoutPorts = true;
        // Address 0 is not looked up as in use, but the set below still lets it through only once.
        const bool used = entry.address != 0 && UsageTracker::isKinetPowerSupplyUsed(entry.address);
        if (used || entry.type.portCount == 0) {
            allUsable = false;
            continue;
        }
        if (!addresses.insert(entry.address).second) {
            allUsable = false;
            continue;
        }
        entries.insert(entry);
    }
    if (!confirmAdd(someWithoutPorts, allUsable))
        return false;
    return m_engine->undoManager()->push(
        std::make_unique<CreateKinetPowerSuppliesCommand>(m_engine, entries));
}

bool AddDiscoveredKinetOutputsPage::confirmAdd(bool someWithoutPorts, bool allUsable)
{
    const QList<OverlayButton> ok{OverlayButton{tr("Ok"), 2, true}};
    // Comes first because a row without ports also clears allUsable; the other order would blame
    // the addresses. At most one question is asked.
    if (someWithoutPorts)
        return askQuestion(tr("Some of the power supplies report no ports."),
                           tr("Only power supplies with at least one port can be added."), ok)
            .toBool();
    if (allUsable)
        return true;
    return askQuestion(tr("Some of the power supply IP addresses are in use."),
                       tr("Only power supplies with unique IP addresses will be added to the project."), ok)
        .toBool();
}

// --- Discovery

DiscoverKinetOutputsPage::DiscoverKinetOutputsPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperProgressPage(wizard), m_discovered(engine->discoveredKinetPowerSupplies())
{
    setTask([this](ProgressHandler &handler) { runDiscovery(handler); });
}

void DiscoverKinetOutputsPage::runDiscovery(ProgressHandler &handler)
{
    // The wait below runs an event loop in which the page can be destroyed. self turns null then,
    // and no member may be touched.
    QPointer<DiscoverKinetOutputsPage> self(this);
    // The slot holds the handler by reference, so it must be gone when this method returns; the
    // struct below sees to that on every path, the early return included.
    const QMetaObject::Connection connection =
        connect(m_discovered, &DiscoveredKinetPowerSupplies::progress, this,
                [this, &handler](int current, int total) { onDiscoveryProgress(handler, current, total); });
    struct Disconnect
    {
        QMetaObject::Connection connection;
        ~Disconnect() { QObject::disconnect(connection); }
    } disconnectAtEnd{connection};

    // A negative count becomes 0, since size_t(n) would turn it into a huge size. Three interfaces
    // give the indexes 0, 1, 2.
    const int n = std::max(0, int(Tarnix::interfaceCount()));
    std::vector<int> interfaces(size_t(n), 0);
    std::iota(interfaces.begin(), interfaces.end(), 0);
    const int total = DiscoveredKinetPowerSupplies::progressTotal(n);
    handler.beginStage(uint64_t(total));
    // Set before start(), so the first report finds an open stage and a second run does not begin
    // with the last run's progress.
    m_stageOpen = true;
    m_lastProgress = 0;
    handler.setText(QCoreApplication::translate("AbstractHelperProgressPage", "Starting discovery..."));
    m_discovered->start(interfaces);

    // Each progress report wakes the wait; the timer bounds it, so a leave
    // of the page is seen even while the worker is silent.
    QEventLoop wait;
    QTimer safety;
    safety.setInterval(100);
    connect(&safety, &QTimer::timeout, &wait, &QEventLoop::quit);
    // Connected after onDiscoveryProgress(), so m_lastProgress is already updated when the loop
    // wakes.
    connect(m_discovered, &DiscoveredKinetPowerSupplies::progress, &wait, &QEventLoop::quit);
    safety.start();
    // self is tested first because m_lastProgress belongs to the page. exec() returns on a report
    // or a timer tick, and the conditions are read again.
    while (self && m_lastProgress < total && !handler.isCancelled())
        wait.exec();
    if (!self)
        return;
    if (handler.isCancelled())
        m_discovered->stop();
    // Still open when the wait ended without a final report, as on a cancel; the flag pairs
    // beginStage() with a single endStage().
    if (m_stageOpen) {
        m_stageOpen = false;
        handler.endStage();
    }
}

void DiscoverKinetOutputsPage::onDiscoveryProgress(ProgressHandler &handler, int current, int total)
{
    m_lastProgress = current;
    // The final report closes the stage here, and the flag keeps a repeated one from closing it
    // again.
    if (current == total) {
        if (m_stageOpen) {
            m_stageOpen = false;
            handler.endStage();
        }
    } else {
        handler.setProgress(uint64_t(current));
    }
    const auto text = [](const char *source, int n = -1) {
        return QCoreApplication::translate("AbstractHelperProgressPage", source, nullptr, n);
    };
    // At 0 the starting text stays. The number shown is the table's row count, since current
    // measures progress, not supplies.
    if (current > 0) {
        const int found = m_discovered->rowCount();
        handler.setText(found > 0 ? text("%n KiNET power supplies discovered.", found)
                                  : text("No KiNET power supplies discovered"));
    }
    const int probed = m_discovered->currentInterface();
    // With no interface index to name, the detail line is emptied so that the previous interface
    // does not stay on show.
    if (probed < 0) {
        handler.setDetailText(QString());
        return;
    }
    std::string description;
    Tarnix::interfaceDisplayName(probed, description);
    handler.setDetailText(
        description.empty() ? text("Discovering on unknown interface")
                            : text("Discovering on interface: %1").arg(QString::fromStdString(description)));
}
