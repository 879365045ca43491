/*
 * A helper leads from a choice of protocol to pages that list, create or discover its outputs and
 * to a shared page of advanced settings. The constructor registers the pages and connects their
 * signals to navigation. finish() and cancel() look at the current page: on a subordinate page
 * they return false after stepping back, so the helper stays open, and on a main page they can
 * return true to end it. start() saves the universe selection that cancel() puts back.
 */
#include "orbisk/helpers/configure_outputs/configure_outputs_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/helpers/configure_outputs/configure_output_properties_helper_page.h"
#include "orbisk/helpers/configure_outputs/create_universe_helper_pages.h"
#include "orbisk/helpers/configure_outputs/kinet_discovery_pages.h"
#include "orbisk/helpers/configure_outputs/kinet_outputs_pages.h"
#include "orbisk/helpers/configure_outputs/universe_helper_pages.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_gui/models/discovered_kinet_power_supplies.h"

#include <QAction>
#include <QCoreApplication>

ConfigureOutputsHelper::ConfigureOutputsHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent), m_engine(engine)
{
    using namespace HelperButton;
    // A page's position in m_pages must equal its id, because page() and currentPageId() convert
    // between the two by index. Pages therefore have to be added in the order of their
    // HelperPageId values, without gaps.
    const auto add = [this](HelperPageId id, HelperPage *page, HelperNavigationMask mask) {
        addPage(id, page);
        page->setButtonMask(mask);
        m_pages.push_back(page);
    };
    // The protocol pages share one settings page, and onProtocolChosen() has already set it to the
    // right protocol by the time this action can be used.
    const auto toSettings = [this](QAction *settings) {
        connect(settings, &QAction::triggered, this, [this] { goTo(OutputProperties); });
    };

    auto *protocols = new SelectProtocolHelperPage(this, engine);
    add(SelectProtocol, protocols, Finish | Cancel);
    connect(protocols, &HelperMenuPage::activated, this, &ConfigureOutputsHelper::onProtocolChosen);

    auto *dmx = new DmxUniverseHelperPage(this, engine);
    add(DmxUniverses, dmx, Back | Finish | Cancel);
    toSettings(dmx->settingsAction());

    auto *artNet = new ArtNetUniverseHelperPage(this, engine);
    add(ArtNetUniverses, artNet, Back | Finish | Cancel);
    connect(artNet, &UniverseHelperPage::addUniverses, this, [this] { goTo(CreateArtNet); });
    toSettings(artNet->settingsAction());

    m_createArtNet = new CreateArtNetUniverseHelperPage(this);
    // There is no Back button here, but Finish and Cancel both lead back: see finish() and
    // cancel().
    add(CreateArtNet, m_createArtNet, Finish | Cancel);

    auto *sacn = new SacnUniverseHelperPage(this, engine);
    add(SacnUniverses, sacn, Back | Finish | Cancel);
    connect(sacn, &UniverseHelperPage::addUniverses, this, [this] { goTo(CreateSacn); });
    toSettings(sacn->settingsAction());

    m_createSacn = new CreateSacnUniverseHelperPage(this);
    add(CreateSacn, m_createSacn, Finish | Cancel);

    auto *kinet = new KinetOutputsPage(this, engine);
    add(KinetOutputs, kinet, Back | Finish | Cancel);
    connect(kinet, &KinetOutputsPage::addPowerSupply, this, [this] { goTo(CreateKinet); });
    toSettings(kinet->settingsAction());

    auto *createKinet = new CreateKinetOutputsPage(this);
    // Choosing an entry moves on by itself, so Cancel is the only button needed.
    add(CreateKinet, createKinet, Cancel);
    connect(createKinet, &HelperMenuPage::activated, this, &ConfigureOutputsHelper::onKinetChoice);

    m_addDiscovered = new AddDiscoveredKinetOutputsPage(this, engine);
    add(AddDiscoveredKinet, m_addDiscovered, Back | Finish | Cancel);
    connect(m_addDiscovered, &AddDiscoveredKinetOutputsPage::discoverKinetOutputs, this,
            [this] { goTo(DiscoverKinet); });

    auto *discover = new DiscoverKinetOutputsPage(this, engine);
    // The page leaves by itself when discovery completes, going to the list of discovered
    // supplies; Back is the one way out before that.
    add(DiscoverKinet, discover, Back);
    connect(discover, &AbstractHelperProgressPage::complete, this,
            [this] { returnToPage(AddDiscoveredKinet); });

    m_addFromLibrary = new AddKinetOutputsFromLibraryPage(this, engine);
    add(AddKinetFromLibrary, m_addFromLibrary, Back | Finish | Cancel);

    m_properties =
        new ConfigureOutputPropertiesHelperPage(this, engine, engine->configureOutputsPropertyModel());
    add(OutputProperties, m_properties, Finish | Cancel);

    // Must follow the creation of the pages, since it sets button texts on two of them.
    retranslateUi();
}

// Returns null for a negative id or one past the last page.
HelperPage *ConfigureOutputsHelper::page(HelperPageId id) const
{
    return id >= 0 && size_t(id) < m_pages.size() ? m_pages[size_t(id)] : nullptr;
}

// Returns -1 if there is no current page or it was not registered here. finish() and cancel() then
// take their default branch.
HelperPageId ConfigureOutputsHelper::currentPageId() const
{
    const HelperPage *current = currentPage();
    for (size_t id = 0; current && id < m_pages.size(); ++id) {
        if (m_pages[id] == current)
            return HelperPageId(id);
    }
    return -1;
}

void ConfigureOutputsHelper::goTo(HelperPageId id)
{
    setCurrentPage(id);
}

void ConfigureOutputsHelper::back()
{
    // Through returnToPage, so the page is left with the reason of the
    // Finish or Cancel being handled.
    const HelperPage *target = backTarget();
    // Finds the id that belongs to the target page. Without a target, or with one that is not in
    // m_pages, nothing happens.
    for (size_t id = 0; target && id < m_pages.size(); ++id) {
        if (m_pages[id] == target) {
            returnToPage(HelperPageId(id));
            return;
        }
    }
}

void ConfigureOutputsHelper::retranslateUi()
{
    const auto text = [](const char *source) { return QCoreApplication::translate("HelperWidget", source); };
    setHeaderText(text("Configure Outputs"));
    m_createArtNet->setFinishButtonText(text("Add"));
    m_createSacn->setFinishButtonText(text("Add"));
    undoManager()->undoText = text("Configure outputs");
    HelperWidget::retranslateUi();
}

// Remembers the selected universes before any page can change them.
bool ConfigureOutputsHelper::start()
{
    m_savedSelection = m_engine->selectionManager()->selection(Universe::ARRAY_ID);
    return true;
}

// The settings page gets its protocol before the target page opens, so that its title and values
// fit when the user goes there. A protocol without a page of its own returns early and leaves both
// untouched.
void ConfigureOutputsHelper::onProtocolChosen(const QVariant &data)
{
    const auto protocol = data.value<OutputDriverType>();
    HelperPageId target = -1;
    switch (protocol) {
    case UniverseKey::Dmx:
        target = DmxUniverses;
        break;
    case UniverseKey::ArtNet:
        target = ArtNetUniverses;
        break;
    case UniverseKey::Kinet:
        target = KinetOutputs;
        break;
    case UniverseKey::Sacn:
        target = SacnUniverses;
        break;
    default:
        return;
    }
    m_properties->setProtocol(protocol);
    goTo(target);
}

void ConfigureOutputsHelper::onKinetChoice(const QVariant &data)
{
    const auto option = data.value<CreateKinetOutputsPage::Option>();
    if (option == CreateKinetOutputsPage::FromLibrary) {
        goTo(AddKinetFromLibrary);
    } else if (option == CreateKinetOutputsPage::FromNetwork) {
        DiscoveredKinetPowerSupplies *discovered = m_engine->discoveredKinetPowerSupplies();
        // If supplies are known already or a search is running, the list opens directly. Otherwise
        // the history is set to the list followed by the discovery page, so that the list is there
        // to return to once discovery completes.
        if (discovered->rowCount() > 0 || discovered->isRunning())
            goTo(AddDiscoveredKinet);
        else
            setPageHistory({AddDiscoveredKinet, DiscoverKinet});
    }
}

// Returns whether the command was accepted; finish() leaves the creation page only in that case.
bool ConfigureOutputsHelper::createUniverses(const QList<UniverseKey> &keys)
{
    return m_engine->undoManager()->push(std::make_unique<AddUniverseCommand>(m_engine, keys));
}

// Returning false keeps the helper open. If creating universes fails, the creation page stays
// current with the user's entries still there to correct.
bool ConfigureOutputsHelper::finish()
{
    switch (currentPageId()) {
    case CreateArtNet:
        if (createUniverses(m_createArtNet->keys()))
            back();
        return false;
    case CreateSacn:
        if (createUniverses(m_createSacn->keys()))
            back();
        return false;
    case AddDiscoveredKinet:
        // The selection is added before the page is left. The return then goes straight to the
        // list of outputs, passing over the page where the source was chosen.
        m_addDiscovered->addSelected();
        returnToPage(KinetOutputs);
        return false;
    case AddKinetFromLibrary:
        m_addFromLibrary->addPowerSupplies();
        returnToPage(KinetOutputs);
        return false;
    case OutputProperties:
        back();
        return false;
    default:
        return true;
    }
}

// On a subordinate page this steps back and returns false. The discovered and library pages skip
// the choice of source and return to the list of outputs.
bool ConfigureOutputsHelper::cancel()
{
    switch (currentPageId()) {
    case CreateArtNet:
    case CreateSacn:
    case CreateKinet:
    case OutputProperties:
        back();
        return false;
    case AddDiscoveredKinet:
    case AddKinetFromLibrary:
        returnToPage(KinetOutputs);
        return false;
    default:
        break;
    }
    // Reached from the main pages. The user is asked only if there are changes, and refusing to
    // discard them keeps the helper open.
    if (undoManager()->hasUndoableChanges() && !currentPage()->confirmDiscardChanges())
        return false;
    // An empty saved selection is not restored, so whatever is selected now then stays selected.
    if (m_savedSelection.any())
        m_engine->selectionManager()->selectUniverses(m_savedSelection, SelectionManager::Replace);
    return true;
}
