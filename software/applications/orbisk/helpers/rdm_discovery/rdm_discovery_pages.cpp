/*
 * Builds the wizard's pages and fills in the cards that show their rows. The pages with results
 * read a shared RdmDiscoveryHelperModel and follow its signals, while the delegates turn model
 * roles into titles, subtitles and icons. Addresses are 0-based in the models and gain 1 only
 * where a card's text is made. The constructors connect models and views but set no wording;
 * retranslateUi() supplies it and can be run again after a language change. entered() refreshes
 * what may have changed since the page was last shown.
 */
#include "orbisk/helpers/rdm_discovery/rdm_discovery_pages.h"

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper_model.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_interfaces.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lumek_style/lumek_style.h"

#include "hardware/controller_network/node_watcher.h"

#include "lx_objects/display_names.h"

#include "tarnix_core/models/unique_proxy_model.h"

#include <QCoreApplication>
#include <QListView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The cards' wording is looked up under this one context and not under each delegate's class, so
// tr() would miss these translations.
QString delegateText(const char *text)
{
    return QCoreApplication::translate("QStyledItemDelegate", text);
}

// An empty or foreign variant counts as not in the library, so callers can pass a role's data
// without checking it first.
bool isLibraryType(const QVariant &value)
{
    if (!value.canConvert<FixtureModelKey>())
        return false;
    const FixtureModelKey key = value.value<FixtureModelKey>();
    return key.isValid() && key.isLibraryKey();
}

// Ids are padded to four hex digits and the personality to two: 0x21A4, 0x5 and 0x1C give
// "Manufacturer 0x21a4 Model 0x0005 Personality 0x1c". The text is not translated.
QString identity(const RdmKey &key)
{
    return QStringLiteral("Manufacturer 0x%1 Model 0x%2 Personality 0x%3")
        .arg(key.estaId, 4, 16, QLatin1Char('0'))
        .arg(key.rdmModelId, 4, 16, QLatin1Char('0'))
        .arg(uint(key.personality), 2, 16, QLatin1Char('0'));
}

// The list is for reading only, so selection is off. Mouse tracking delivers move events with no
// button held, which hover effects on the cards depend on. The page owns the list as its parent.
QListView *cardList(QWidget *page)
{
    auto *list = new QListView(page);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    return list;
}

// Passing the page to the constructor also installs the layout on it. The zero margins leave any
// outer spacing to whatever holds the page.
QVBoxLayout *pageColumn(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Makes a menu entry that has only its value. The title comes later from setItem(), which is given
// the same value to say which entry is meant.
HelperMenuItem choice(const QVariant &data)
{
    HelperMenuItem item;
    item.kind = 1;
    item.data = data;
    return item;
}

// Makes the same call as the progress text of the search, so the universe is worded alike in both
// places.
QString universeText(const UniverseKey &key)
{
    return DisplayNames::universeKeyDescription(key, false);
}

} // namespace

// --- Delegates -----------------------------------------------------------------

RdmDiscoveredDeviceItemDelegate::RdmDiscoveredDeviceItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    setSubtitleRole(RdmDeviceFilterModel::TypeTextRole);
    reloadIcons();
}

// Adds flags with |= so that those already set on the card are kept. The title is not touched
// here.
void RdmDiscoveredDeviceItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.flags |= CardStyle::ShowIcon | CardStyle::ShowSubtitle;
    card.icon = m_icon;
    card.subtitle = index.data(RdmDeviceFilterModel::TypeTextRole).toString();
}

// Icons are cached, so this has to run again after a theme change; the page does that in
// updatePalette().
void RdmDiscoveredDeviceItemDelegate::reloadIcons()
{
    m_icon = themeIcon(QStringLiteral("fixtures"));
}

RdmFixtureTypeDelegate::RdmFixtureTypeDelegate(const FixtureLibrary *library, QObject *parent)
    : AbstractLumekItemDelegate(parent), m_library(library)
{
    reloadIcons();
}

// Falls back to "Unknown" both for a key that is not a library type and when there is no library
// to ask.
QString RdmFixtureTypeDelegate::typeText(const QModelIndex &index) const
{
    const QVariant key = index.data(RdmKeyMappingModel::FixtureModelKeyRole);
    if (isLibraryType(key) && m_library)
        return m_library->getModelSpec(key.value<FixtureModelKey>()).name;
    return delegateText("Unknown");
}

// Reads the ids the device reported, which stay the same whether or not a type has been matched.
// Data that holds no RdmKey yields a default key and its ids.
QString RdmFixtureTypeDelegate::identityText(const QModelIndex &index)
{
    return identity(index.data(RdmKeyMappingModel::RdmKeyRole).value<RdmKey>());
}

// Matched and unmatched rows differ in icon and title colour, but both carry the chevron, so a
// matched type can be opened as well.
void RdmFixtureTypeDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const bool known = isLibraryType(index.data(RdmKeyMappingModel::FixtureModelKeyRole));
    card.flags |= CardStyle::ShowIcon | CardStyle::ShowSubtitle | CardStyle::ShowChevron;
    card.icon = known ? m_known : m_unknown;
    card.title = typeText(index);
    card.subtitle = identityText(index);
    if (!known) {
        // A card may come without a style; the installed palette then supplies the colour.
        card.titleColour =
            (card.style ? card.style->palette() : LumekStyle::installedPalette()).colour(LumekStyle::Negative);
    }
}

void RdmFixtureTypeDelegate::reloadIcons()
{
    m_known = themeIcon(QStringLiteral("checkmark_active"));
    m_unknown = themeIcon(QStringLiteral("checkmark"));
}

// Only rows that hold a library type get the chevron. Other rows of the tree, such as one that
// merely groups types, stay without it.
void RdmSelectFixtureTypeItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    if (isLibraryType(index.data(FixtureLibraryRoles::Key)))
        card.flags |= CardStyle::ShowChevron;
}

RdmDiscoveryPatchItemDelegate::RdmDiscoveryPatchItemDelegate(const FixtureLibrary *library, QObject *parent)
    : AbstractLumekItemDelegate(parent), m_library(library)
{
}

// A new address of 0 for a type named "Wash" gives "1: Wash". The name is empty when there is no
// library or it does not know the key. It is inserted last, so a "%1" inside a name is not taken
// for a placeholder.
QString RdmDiscoveryPatchItemDelegate::text(const QModelIndex &index) const
{
    const FixtureModelKey key = index.data(RdmDiscoveryDeviceModel::FixtureModelKeyRole).value<FixtureModelKey>();
    const FixtureModel *model = m_library ? m_library->findModelData(key) : nullptr;
    return delegateText("%1: %2")
        .arg(index.data(RdmDiscoveryDeviceModel::NewAddressRole).toInt() + 1)
        .arg(model ? model->spec.name : QString());
}

void RdmDiscoveryPatchItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.title = text(index);
}

RdmDiscoveryReaddressItemDelegate::RdmDiscoveryReaddressItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
}

// Both numbers are shifted for display: a current address of 9 and a new one of 0 read as 10 and
// 1.
QString RdmDiscoveryReaddressItemDelegate::text(const QModelIndex &index)
{
    return delegateText("Current address: %1 New Address: %2")
        .arg(index.data(RdmDiscoveryDeviceModel::CurrentAddressRole).toInt() + 1)
        .arg(index.data(RdmDiscoveryDeviceModel::NewAddressRole).toInt() + 1);
}

// The addresses are the title here because they are what the user confirms; the device's own text
// goes underneath.
void RdmDiscoveryReaddressItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    card.flags |= CardStyle::ShowSubtitle;
    card.title = text(index);
    card.subtitle = index.data(Qt::DisplayRole).toString();
}

// --- Start ---------------------------------------------------------------------

RdmDiscoveryStartPage::RdmDiscoveryStartPage(QWidget *wizard, NodeWatcher *watcher)
    : DiscoveryStartPage(wizard, watcher, false)
{
}

// Only the wording is chosen here; whether the search is ready is decided by the caller and passed
// in.
QString RdmDiscoveryStartPage::titleText(bool ready) const
{
    return ready ? tr("RDM discovery is ready to start.") : tr("RDM discovery cannot be started.");
}

QString RdmDiscoveryStartPage::cloudOnlyText() const
{
    return tr("RDM discovery is not supported via cloud.");
}

// --- Discovered devices ------------------------------------------------------------

RdmDiscoveredDevicesPage::RdmDiscoveredDevicesPage(QWidget *wizard, RdmDiscoveryHelperModel *model)
    : HelperPage(wizard), m_model(model), m_header(new LumekHeaderLabel(this)), m_list(cardList(this)),
      m_discoverButton(new CardButton(this)), m_delegate(new RdmDiscoveredDeviceItemDelegate(this))
{
    QVBoxLayout *layout = pageColumn(this);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_discoverButton);
    m_list->setModel(model->discoveredDevicesModel());
    m_list->setItemDelegate(m_delegate);
    // The button triggers the model's action, so the page has no search code of its own and
    // follows the action's enabled state.
    m_discoverButton->setDefaultAction(model->discoverAction());
    // Focus given to the page goes on to the list, so the keyboard can scroll it at once.
    setFocusProxy(m_list);

    QAbstractItemModel *devices = model->discoveredDevicesModel();
    // The count in the subtitle and the page's completeness depend on the same row count, so they
    // are refreshed together.
    const auto changed = [this] {
        updateSubtitle();
        emit validityChanged();
    };
    // Inserts, removals and resets are the ways the row count can change. Leaving one out could
    // let the page stay complete with an empty list, or the reverse.
    connect(devices, &QAbstractItemModel::rowsInserted, this, changed);
    connect(devices, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(devices, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &RdmDiscoveryHelperModel::controllerChanged, this, &RdmDiscoveredDevicesPage::updateTitle);
    // The button's text depends on the controller's connection, which can change while the page is
    // open and no search runs.
    connect(model->controllerWatcher(), &NodeWatcher::nodeChanged, this, &RdmDiscoveredDevicesPage::updateButton);
}

// At least one device is needed to go on. The answer is worked out on each call, so
// validityChanged() must be emitted when it may differ.
bool RdmDiscoveredDevicesPage::isComplete() const
{
    return m_model->discoveredDevicesModel()->rowCount() > 0;
}

void RdmDiscoveredDevicesPage::retranslateUi()
{
    updateTitle();
    updateSubtitle();
    updateButton();
}

void RdmDiscoveredDevicesPage::updateTitle()
{
    m_header->setTitle(tr("Devices discovered on %1 of %2")
                           .arg(universeText(m_model->universe()), m_model->controllerWatcher()->key().serial));
}

// Zero has its own sentence; other counts go through %n, which lets a translation choose its
// plural form.
void RdmDiscoveredDevicesPage::updateSubtitle()
{
    const int rows = m_model->discoveredDevicesModel()->rowCount();
    m_header->setSubtitle(rows > 0 ? tr("%n device(s) discovered.", nullptr, rows) : tr("No devices discovered."));
}

// Being reachable means having a direct address here, so a controller without one is described as
// offline.
void RdmDiscoveredDevicesPage::updateButton()
{
    const NodeWatcher *watcher = m_model->controllerWatcher();
    m_discoverButton->setDescription(watcher->hasDirectAddress() ? tr("Restart discovery")
                                                                 : tr("%1 is offline").arg(watcher->key().serial));
}

// Reloading the icons does not repaint anything by itself, hence the update of the viewport.
void RdmDiscoveredDevicesPage::updatePalette()
{
    m_delegate->reloadIcons();
    m_list->viewport()->update();
}

// --- Fixture types -----------------------------------------------------------------

RdmFixtureTypesPage::RdmFixtureTypesPage(QWidget *wizard, RdmDiscoveryHelperModel *model)
    : HelperListPage(wizard), m_model(model),
      m_delegate(new RdmFixtureTypeDelegate(model->keyMappingModel()->library(), this))
{
    // The rows come from the key mapping model, and the delegate asks that same model for its
    // library, so names and keys belong together.
    setModel(model->keyMappingModel());
    setItemDelegate(m_delegate);
    // Choosing a type can settle the last unknown one while this page exists, and the subtitle
    // must then change without a new visit.
    connect(model->keyMappingModel(), &RdmKeyMappingModel::unknownTypeCountChanged, this,
            &RdmFixtureTypesPage::updateSubtitle);
}

void RdmFixtureTypesPage::retranslateUi()
{
    setTitle(tr("Identify the fixture types"));
    updateSubtitle();
}

void RdmFixtureTypesPage::updateSubtitle()
{
    setSubtitle(m_model->hasUnknownTypes() ? tr("Some of the discovered devices are not in the library.")
                                           : tr("All of the discovered devices have been matched to the library."));
}

void RdmFixtureTypesPage::updatePalette()
{
    m_delegate->reloadIcons();
    view()->viewport()->update();
}

RdmSelectFixtureTypePage::RdmSelectFixtureTypePage(QWidget *wizard) : HelperTreePage(wizard)
{
    // The library key is the role the page reads its data from, the same one the delegate tests
    // for the chevron.
    setDataRole(FixtureLibraryRoles::Key);
    setItemDelegate(new RdmSelectFixtureTypeItemDelegate(this));
    view()->setHeaderHidden(true);
}

void RdmSelectFixtureTypePage::retranslateUi()
{
    setTitle(tr("Select a type"));
    setSubtitle(tr("Choose the type that best fits the device."));
}

// expandAll() opens only the rows present at that moment, so it is repeated on each visit.
void RdmSelectFixtureTypePage::entered()
{
    view()->expandAll();
}

// --- Questions -----------------------------------------------------------------

ExistingPatchPage::ExistingPatchPage(QWidget *wizard, const UniverseKey &universe)
    : HelperMenuPage(wizard), m_universe(universe)
{
    qRegisterMetaType<ExistingPatchPage::Option>("ExistingPatchPage::Option");
    // The entries carry enum values wrapped in QVariant. retranslateUi() has to wrap the same
    // values to reach them, so a new option needs a line in both places.
    setItems({choice(QVariant::fromValue(KeepAllPatch)), choice(QVariant::fromValue(KeepNonRdmPatch)),
              choice(QVariant::fromValue(DiscardAllPatch))});
}

void ExistingPatchPage::retranslateUi()
{
    setTitle(tr("There is existing patch on %1.").arg(universeText(m_universe)));
    setSubtitle(tr("Which of the patch do you want to keep?"));
    setItem(QVariant::fromValue(KeepAllPatch), tr("Keep all patch"), QString());
    setItem(QVariant::fromValue(KeepNonRdmPatch), tr("Keep non-RDM patch"), QString());
    setItem(QVariant::fromValue(DiscardAllPatch), tr("Discard all patch"), QString());
}

KeepPerfectClashesPage::KeepPerfectClashesPage(QWidget *wizard) : HelperMenuPage(wizard)
{
    // The answer is a plain bool: true keeps the clashes, false does not.
    setItems({choice(true), choice(false)});
}

void KeepPerfectClashesPage::retranslateUi()
{
    setTitle(tr("Keep perfect clashes?"));
    setSubtitle(tr("A perfect clash is when multiple devices of the same type are found at the same address."));
    setItem(true, tr("Yes"), QString());
    setItem(false, tr("No"), QString());
}

BestFitFailedPage::BestFitFailedPage(QWidget *wizard, RdmDiscoveryHelperModel *model)
    : HelperInfoPage(wizard), m_model(model)
{
}

// Two failures share this page. Without a failed readdressing the devices did not fit into the
// free addresses; otherwise the silent ones are listed by name, separated by commas.
void BestFitFailedPage::retranslateUi()
{
    setTitle(tr("Failed to address the devices"));
    if (!m_model->readdressFailed()) {
        setSubtitle(tr("It was not possible to address the discovered devices within the available space."));
        return;
    }
    QStringList devices;
    for (const Rdm::DeviceId &id : m_model->unconfirmedDevices())
        devices << RdmDiscoveryDeviceModel::deviceText(id);
    setSubtitle(tr("These devices did not answer at their new address and will not be patched: %1")
                    .arg(devices.join(QStringLiteral(", "))));
}

// The wording depends on how the attempt went, which is not known when the page is built, so the
// texts are made again on entry.
void BestFitFailedPage::entered()
{
    retranslateUi();
}

// --- Confirmations -------------------------------------------------------------

ConfirmReaddressPage::ConfirmReaddressPage(QWidget *wizard, RdmDiscoveryHelperModel *model)
    : HelperPage(wizard), m_header(new LumekHeaderLabel(this)), m_list(cardList(this)),
      m_filter(new RdmDiscoveryReaddressFilterModel(this))
{
    QVBoxLayout *layout = pageColumn(this);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    // The page keeps no pointer to the helper model; the filter's source is all it needs after
    // construction.
    m_filter->setSourceModel(model->deviceModel());
    m_list->setModel(m_filter);
    m_list->setItemDelegate(new RdmDiscoveryReaddressItemDelegate(this));
    setFocusProxy(m_list);
}

void ConfirmReaddressPage::retranslateUi()
{
    m_header->setTitle(tr("Readdress devices"));
    m_header->setSubtitle(tr("The following devices need to be readdressed."));
    setNextButtonText(tr("Readdress"));
}

void ConfirmReaddressPage::entered()
{
    // Addresses may have been worked out anew since the last visit, so the filter is evaluated
    // again before sorting.
    m_filter->invalidate();
    m_filter->sort(0, Qt::AscendingOrder);
}

ConfirmPatchPage::ConfirmPatchPage(QWidget *wizard, RdmDiscoveryHelperModel *model, const FixtureLibrary *library)
    : HelperPage(wizard), m_model(model), m_header(new LumekHeaderLabel(this)), m_list(cardList(this)),
      m_unique(new Tarnix::UniqueProxyModel(this)), m_filter(new RdmDiscoveryPatchFilterModel(this)),
      m_delegate(new RdmDiscoveryPatchItemDelegate(library, this))
{
    QVBoxLayout *layout = pageColumn(this);
    layout->addWidget(m_header);
    layout->addWidget(m_list, 1);
    // The chain runs from the device model through the unique proxy and the filter to the list.
    // The role is set before the source, so it is in place when the rows arrive.
    m_unique->setRole(RdmDiscoveryDeviceModel::NewAddressRole);
    m_unique->setSourceModel(model->deviceModel());
    m_filter->setSourceModel(m_unique);
    m_list->setModel(m_filter);
    m_list->setItemDelegate(m_delegate);
    setFocusProxy(m_list);
}

void ConfirmPatchPage::retranslateUi()
{
    m_header->setTitle(tr("Patch the fixtures"));
    m_header->setSubtitle(tr("The following fixtures will be patched on %1.").arg(universeText(m_model->universe())));
}

void ConfirmPatchPage::entered()
{
    // Refreshed from the source outwards: the unique proxy first, then the filter that reads it,
    // then the order. Done the other way round, the filter would judge rows from the previous
    // visit.
    m_unique->setSourceModel(m_model->deviceModel());
    m_filter->invalidate();
    m_filter->sort(0, Qt::AscendingOrder);
}
