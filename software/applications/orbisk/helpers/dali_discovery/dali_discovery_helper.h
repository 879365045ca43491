#pragma once

// Finds the ballasts on the DALI line of the project's controller, gives
// them short addresses on the line itself, and patches them as fixtures of
// chosen types in one undo step.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include <memory>

class DaliBallastAddressPage;
class DaliBallastClashResolutionPage;
class DaliDiscoveryHelperEngine;
class DaliDiscoveryStartPage;
class DiscoveredDaliBallastsPage;
class LumekAppEngine;
class NodeLoginPage;

class DaliDiscoveryHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum Page : HelperPageId
    {
        StartPage = 0,
        LoginPage = 1,
        SearchPage = 2,
        BallastsPage = 3,
        AddressPage = 4,
        ClashPage = 5,
        AddressingPage = 6,
        ReaddressAllPage = 7,
        OverwritePage = 8,
        AutoAssignPage = 9,
        AssignTypesPage = 10
    };

    explicit DaliDiscoveryHelper(LumekAppEngine *appEngine, QWidget *parent = nullptr);
    ~DaliDiscoveryHelper() override;

    void retranslateUi() override;
    HelperNavigationMask navigationMask() const override;
    void updatePalette() override;

    DaliDiscoveryHelperEngine *engine() const { return m_engine.get(); }
    HelperPage *page(Page id) const { return m_pages[size_t(id)]; }
    NodeLoginPage *loginPage() const { return m_loginPage; }
    DiscoveredDaliBallastsPage *ballastsPage() const { return m_ballastsPage; }
    DaliBallastAddressPage *addressPage() const { return m_addressPage; }
    DaliBallastClashResolutionPage *clashPage() const { return m_clashPage; }
    HelperPageId currentPageId() const;

private:
    void addDiscoveryPages();
    void addAddressingPages();
    void addPatchPages();
    void place(Page id, HelperPage *page, HelperNavigationMask mask);
    bool returnToBallasts();
    void startPageNext();
    void ballastsPageNext();
    void onBallastActivated(uint address);
    void onPatchOverwriteChosen(const QVariant &option);
    void onAutoAssignChosen(const QVariant &choice);
    bool finishTypeAssignment();
    void onBallastsReset();
    bool confirm(const QString &title, const QString &text, const QString &accept);
    bool confirmAddressBallasts();
    bool confirmReaddressAll();
    bool confirmResolveClash(int address);
    bool confirmCommit(const QString &text, const QString &accept);
    void afterPatchQuestion();

    LumekAppEngine *m_appEngine;
    std::unique_ptr<DaliDiscoveryHelperEngine> m_engine;
    NodeLoginPage *m_loginPage = nullptr;
    DiscoveredDaliBallastsPage *m_ballastsPage = nullptr;
    DaliBallastAddressPage *m_addressPage = nullptr;
    DaliBallastClashResolutionPage *m_clashPage = nullptr;
    HelperPage *m_pages[11] = {};
};
