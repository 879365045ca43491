#pragma once

// The pages of the DALI discovery wizard that find and address ballasts:
// whether discovery can start, the discovered ballasts, moving one ballast
// to a new short address, and resolving a clash.

#include "orbisk/helpers/controller/discovery_start_page.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/card_action_event_handler.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"

#include <QIcon>

class AbstractDaliDiscoveryDeviceInterface;
class CardButton;
class DaliBallastHighlightBuffer;
class DaliBallastHighlighter;
class DaliDiscoveryHelperEngine;
class LumekHeaderLabel;
class NodeWatcher;
class QLabel;
class QListView;
class QSpinBox;

class DaliDiscoveryStartPage : public DiscoveryStartPage
{
    Q_OBJECT

public:
    DaliDiscoveryStartPage(QWidget *wizard, NodeWatcher *watcher);

protected:
    QString titleText(bool ready) const override;
    QString cloudOnlyText() const override;
};

class DiscoveredDaliBallastDelegate : public LumekItemDelegate, public CardActionEventHandler<const QModelIndex &>
{
    Q_OBJECT

public:
    static constexpr int HighlightButton = 1;

    DiscoveredDaliBallastDelegate(DaliBallastHighlightBuffer *buffer, DaliBallastHighlighter *highlighter,
                                  QObject *parent = nullptr);

    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool actionPressed(int id, const QModelIndex &index) override;
    void reloadIcons();

signals:
    void edited(const QModelIndex &index);

private:
    DaliBallastHighlightBuffer *m_buffer;
    DaliBallastHighlighter *m_highlighter;
    QIcon m_ballastIcon;
    QIcon m_clashIcon;
    QIcon m_highlightIcon;
};

class DiscoveredDaliBallastsPage : public HelperPage
{
    Q_OBJECT

public:
    DiscoveredDaliBallastsPage(QWidget *wizard, DaliDiscoveryHelperEngine *engine);

    void retranslateUi() override;
    void updatePalette() override;
    void updateButtonDescriptions();

    LumekHeaderLabel *header() const { return m_header; }
    QListView *list() const { return m_list; }
    CardButton *addressButton() const { return m_addressButton; }
    CardButton *readdressButton() const { return m_readdressButton; }
    CardButton *discoverButton() const { return m_discoverButton; }
    DiscoveredDaliBallastDelegate *delegate() const { return m_delegate; }

signals:
    void ballastActivated(uint address);

private:
    void updateSubtitle();

    DaliDiscoveryHelperEngine *m_engine;
    LumekHeaderLabel *m_header;
    QListView *m_list;
    CardButton *m_addressButton;
    CardButton *m_readdressButton;
    CardButton *m_discoverButton;
    DiscoveredDaliBallastDelegate *m_delegate;
};

class DaliBallastAddressPage : public HelperPage
{
    Q_OBJECT

public:
    DaliBallastAddressPage(QWidget *wizard, AbstractDaliDiscoveryDeviceInterface *device);

    void setAddress(int address);
    void retranslateUi() override;
    bool isComplete() const override;
    bool canLeave(HelperLeaveReason reason) override;
    void updateWarning();

    QSpinBox *addressSpin() const { return m_addressSpin; }
    QLabel *warningLabel() const { return m_warningLabel; }
    LumekHeaderLabel *header() const { return m_header; }

private:
    bool targetClashes() const;

    AbstractDaliDiscoveryDeviceInterface *m_interface;
    LumekHeaderLabel *m_header;
    QLabel *m_questionLabel;
    QSpinBox *m_addressSpin;
    QLabel *m_warningLabel;
    int m_currentAddress = -1;
};

class DaliBallastClashResolutionPage : public HelperProgressPage
{
    Q_OBJECT

public:
    DaliBallastClashResolutionPage(QWidget *wizard, AbstractDaliDiscoveryDeviceInterface *device);
    void setAddress(int address) { m_address = address; }
    int address() const { return m_address; }

private:
    AbstractDaliDiscoveryDeviceInterface *m_interface;
    int m_address = -1;
};
