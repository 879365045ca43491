#pragma once

// The wizard that decides which protocols the project outputs and which
// universes each has: DMX, Art-Net, sACN and KiNET power supplies, and the
// controller's output settings. Every change is a command in the wizard's
// own undo scope: Finish keeps them as one step, Cancel takes them back.

#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/universe.h"

#include "tarnix_core/util/bitvector.h"

#include <QList>

class AddDiscoveredKinetOutputsPage;
class AddKinetOutputsFromLibraryPage;
class ConfigureOutputPropertiesHelperPage;
class CreateArtNetUniverseHelperPage;
class CreateSacnUniverseHelperPage;
class LumekAppEngine;

class ConfigureOutputsHelper : public HelperWidget
{
public:
    enum Page : HelperPageId
    {
        SelectProtocol = 0,
        DmxUniverses = 1,
        ArtNetUniverses = 2,
        CreateArtNet = 3,
        SacnUniverses = 4,
        CreateSacn = 5,
        KinetOutputs = 6,
        CreateKinet = 7,
        AddDiscoveredKinet = 8,
        DiscoverKinet = 9,
        AddKinetFromLibrary = 10,
        OutputProperties = 11
    };

    explicit ConfigureOutputsHelper(LumekAppEngine *engine, QWidget *parent = nullptr);

    void retranslateUi() override;
    bool start() override;
    bool finish() override;
    bool cancel() override;

    bool createUniverses(const QList<UniverseKey> &keys);
    // The id of the page shown, -1 with none.
    HelperPageId currentPageId() const;
    HelperPage *page(HelperPageId id) const;

    AddDiscoveredKinetOutputsPage *addDiscoveredPage() const { return m_addDiscovered; }
    AddKinetOutputsFromLibraryPage *addFromLibraryPage() const { return m_addFromLibrary; }
    CreateArtNetUniverseHelperPage *createArtNetPage() const { return m_createArtNet; }
    CreateSacnUniverseHelperPage *createSacnPage() const { return m_createSacn; }
    ConfigureOutputPropertiesHelperPage *propertiesPage() const { return m_properties; }

private:
    void onProtocolChosen(const QVariant &data);
    void onKinetChoice(const QVariant &data);
    void goTo(HelperPageId id);
    void back();

    LumekAppEngine *m_engine;
    AddDiscoveredKinetOutputsPage *m_addDiscovered = nullptr;
    AddKinetOutputsFromLibraryPage *m_addFromLibrary = nullptr;
    CreateArtNetUniverseHelperPage *m_createArtNet = nullptr;
    CreateSacnUniverseHelperPage *m_createSacn = nullptr;
    ConfigureOutputPropertiesHelperPage *m_properties = nullptr;
    bitvector m_savedSelection;
    std::vector<HelperPage *> m_pages;
};
