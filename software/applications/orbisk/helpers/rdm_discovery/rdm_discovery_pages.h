/*
 * Declares what the wizard shows at each step: a start page, the devices found, the choice of
 * fixture types, questions about existing patch and clashes, a failure notice and two
 * confirmations. Pages with lists pair a model with a delegate that fills in a card for each row.
 * The pages borrow the helper model, which must outlive them, and own their widgets, filters and
 * delegates as QObject children. The read-only accessors expose those parts without handing over
 * ownership.
 */
#pragma once

// The pages and card delegates of the RDM discovery wizard.

#include "orbisk/helpers/controller/discovery_start_page.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/universe.h"

#include <QIcon>

class CardButton;
class FixtureLibrary;
class LumekHeaderLabel;
class QListView;
class RdmDiscoveryHelperModel;
class RdmDiscoveryPatchFilterModel;
class RdmDiscoveryReaddressFilterModel;
namespace Tarnix {
class UniqueProxyModel;
}

// --- Delegates -----------------------------------------------------------------

class RdmDiscoveredDeviceItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    explicit RdmDiscoveredDeviceItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    void reloadIcons();

private:
    // Filled by reloadIcons(), so that a theme icon is not looked up for each card.
    QIcon m_icon;
};

// One card for each kind of device found, pairing the ids it reported with the library type
// matched to it.
class RdmFixtureTypeDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    explicit RdmFixtureTypeDelegate(const FixtureLibrary *library, QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    void reloadIcons();

    // The card's texts, as it shows them.
    QString typeText(const QModelIndex &index) const;
    // Static because the ids come from the row alone, whereas typeText() needs the library for a
    // name.
    static QString identityText(const QModelIndex &index);

private:
    // Borrowed and may be null; typeText() then answers "Unknown".
    const FixtureLibrary *m_library;
    QIcon m_known;
    QIcon m_unknown;
};

class RdmSelectFixtureTypeItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    using AbstractLumekItemDelegate::AbstractLumekItemDelegate;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

// Shows what will be patched: the 1-based address and the name of the type.
class RdmDiscoveryPatchItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    explicit RdmDiscoveryPatchItemDelegate(const FixtureLibrary *library, QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    // Public so that the title can be read for an index without painting a card.
    QString text(const QModelIndex &index) const;

private:
    // Borrowed and may be null, in which case the card shows the address and no name.
    const FixtureLibrary *m_library;
};

class RdmDiscoveryReaddressItemDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    explicit RdmDiscoveryReaddressItemDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    static QString text(const QModelIndex &index);
};

// --- Pages ---------------------------------------------------------------------

class RdmDiscoveryStartPage : public DiscoveryStartPage
{
    Q_OBJECT

public:
    RdmDiscoveryStartPage(QWidget *wizard, NodeWatcher *watcher);

protected:
    QString titleText(bool ready) const override;
    QString cloudOnlyText() const override;
};

// Lists the devices found and offers another search. It is complete as soon as there is a row.
class RdmDiscoveredDevicesPage : public HelperPage
{
    Q_OBJECT

public:
    RdmDiscoveredDevicesPage(QWidget *wizard, RdmDiscoveryHelperModel *model);

    void retranslateUi() override;
    bool isComplete() const override;
    void updatePalette() override;

    LumekHeaderLabel *header() const { return m_header; }
    QListView *list() const { return m_list; }
    CardButton *discoverButton() const { return m_discoverButton; }
    RdmDiscoveredDeviceItemDelegate *delegate() const { return m_delegate; }

private:
    // Split in three because different signals drive them: a change of controller, of the rows and
    // of the node's state.
    void updateTitle();
    void updateSubtitle();
    void updateButton();

    RdmDiscoveryHelperModel *m_model;
    LumekHeaderLabel *m_header;
    QListView *m_list;
    CardButton *m_discoverButton;
    // Kept under its own type because updatePalette() calls reloadIcons(), which the base delegate
    // pointer of the view may not offer.
    RdmDiscoveredDeviceItemDelegate *m_delegate;
};

class RdmFixtureTypesPage : public HelperListPage
{
    Q_OBJECT

public:
    RdmFixtureTypesPage(QWidget *wizard, RdmDiscoveryHelperModel *model);

    void retranslateUi() override;
    void updatePalette() override;
    RdmFixtureTypeDelegate *delegate() const { return m_delegate; }

private:
    // Called from retranslateUi() and whenever the number of unknown types changes.
    void updateSubtitle();

    RdmDiscoveryHelperModel *m_model;
    RdmFixtureTypeDelegate *m_delegate;
};

class RdmSelectFixtureTypePage : public HelperTreePage
{
    Q_OBJECT

public:
    explicit RdmSelectFixtureTypePage(QWidget *wizard);

    void retranslateUi() override;
    void entered() override;
};

class ExistingPatchPage : public HelperMenuPage
{
    Q_OBJECT

public:
    // The values are the menu's data, so the chosen entry is read back as one of these and not by
    // its position.
    enum Option
    {
        KeepAllPatch = 0,
        KeepNonRdmPatch = 1,
        DiscardAllPatch = 2
    };
    Q_ENUM(Option)

    ExistingPatchPage(QWidget *wizard, const UniverseKey &universe);
    void retranslateUi() override;

private:
    // A copy used for the title only.
    UniverseKey m_universe;
};

// Asks a yes or no question whose answer is stored as a bool in the menu's data.
class KeepPerfectClashesPage : public HelperMenuPage
{
    Q_OBJECT

public:
    explicit KeepPerfectClashesPage(QWidget *wizard);
    void retranslateUi() override;
};

class BestFitFailedPage : public HelperInfoPage
{
    Q_OBJECT

public:
    BestFitFailedPage(QWidget *wizard, RdmDiscoveryHelperModel *model);
    void retranslateUi() override;
    void entered() override;

private:
    // Read each time the text is made, since it decides which of the two failures is described.
    RdmDiscoveryHelperModel *m_model;
};

class ConfirmReaddressPage : public HelperPage
{
    Q_OBJECT

public:
    ConfirmReaddressPage(QWidget *wizard, RdmDiscoveryHelperModel *model);

    void retranslateUi() override;
    void entered() override;
    LumekHeaderLabel *header() const { return m_header; }
    QListView *list() const { return m_list; }
    RdmDiscoveryReaddressFilterModel *filter() const { return m_filter; }

private:
    LumekHeaderLabel *m_header;
    QListView *m_list;
    // Narrows the device model to the rows to be confirmed and is re-evaluated in entered().
    RdmDiscoveryReaddressFilterModel *m_filter;
};

class ConfirmPatchPage : public HelperPage
{
    Q_OBJECT

public:
    ConfirmPatchPage(QWidget *wizard, RdmDiscoveryHelperModel *model, const FixtureLibrary *library);

    void retranslateUi() override;
    void entered() override;
    LumekHeaderLabel *header() const { return m_header; }
    QListView *list() const { return m_list; }
    RdmDiscoveryPatchFilterModel *filter() const { return m_filter; }
    RdmDiscoveryPatchItemDelegate *delegate() const { return m_delegate; }

private:
    // Kept after construction, unlike in ConfirmReaddressPage, for the universe in the subtitle
    // and for the device model set again on entry.
    RdmDiscoveryHelperModel *m_model;
    LumekHeaderLabel *m_header;
    QListView *m_list;
    // Sits between the device model and m_filter, keyed on the new address, so m_filter's indexes
    // map to this proxy and not straight to the device model.
    Tarnix::UniqueProxyModel *m_unique;
    RdmDiscoveryPatchFilterModel *m_filter;
    RdmDiscoveryPatchItemDelegate *m_delegate;
};


