#pragma once

// Finds the RDM devices on one DMX universe of the project's controller,
// gives unknown types a fixture type, readdresses clashing devices over RDM
// and patches them as fixtures in one undo step.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/universe.h"

#include <QPersistentModelIndex>

#include <memory>

class AbstractRdmDiscoveryHelperInterface;
class ConfirmPatchPage;
class ConfirmReaddressPage;
class HelperInfoPage;
class HelperProgressPage;
class LumekAppEngine;
class LumekFixtureLibraryProxyModel;
class NodeLoginPage;
class RdmDiscoveredDevicesPage;
class RdmDiscoveryHelperModel;
class RdmFixtureTypesPage;
class RdmSelectFixtureTypePage;

class RdmDiscoveryHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        StartPage = 0,
        LoginPage = 1,
        DiscoveryPage = 2,
        DevicesPage = 3,
        FixtureTypesPage = 4,
        SelectFixtureTypePage = 5,
        ExistingPatchQuestionPage = 6,
        PerfectClashesPage = 7,
        BestFitFailedQuestionPage = 8,
        ReaddressPage = 9,
        ReaddressingPage = 10,
        CapacityPage = 11,
        PatchPage = 12,
        PageCount = 13
    };

    RdmDiscoveryHelper(LumekAppEngine *engine, const UniverseKey &universe, QWidget *parent = nullptr);
    // For tests: the wizard over interfaces of the caller's.
    RdmDiscoveryHelper(LumekAppEngine *engine, const UniverseKey &universe,
                       std::unique_ptr<AbstractRdmDiscoveryHelperInterface> interface, QWidget *parent = nullptr);
    ~RdmDiscoveryHelper() override;

    void retranslateUi() override;
    void nextPage(HelperPageId current) override;
    bool finish() override;
    void updatePalette() override;

    RdmDiscoveryHelperModel *model() const { return m_model.get(); }
    HelperPage *page(Page id) const { return m_pages[size_t(id)]; }
    HelperPageId currentPageId() const;
    NodeLoginPage *loginPage() const { return m_loginPage; }
    LumekFixtureLibraryProxyModel *libraryProxy() const { return m_libraryProxy; }

private:
    void build();
    void place(Page id, HelperPage *page, HelperNavigationMask mask);
    void discoverBehindDevices();
    void patchStep();
    void addressStep();
    void readdressOrFail();
    void capacityStep();
    void afterReaddressing();
    bool askToContinueWithUnknownTypes();
    void onTypeRowClicked(const QModelIndex &index);
    void onTypeActivated(const QVariant &data);

    LumekAppEngine *m_engine;
    UniverseKey m_universe;
    std::unique_ptr<AbstractRdmDiscoveryHelperInterface> m_interface;
    std::unique_ptr<RdmDiscoveryHelperModel> m_model;
    NodeLoginPage *m_loginPage = nullptr;
    HelperProgressPage *m_discoveryPage = nullptr;
    HelperProgressPage *m_readdressingPage = nullptr;
    HelperInfoPage *m_capacityPage = nullptr;
    LumekFixtureLibraryProxyModel *m_libraryProxy = nullptr;
    QPersistentModelIndex m_typeRow;
    HelperPage *m_pages[PageCount] = {};
};
