#pragma once

// The KiNET power supplies found on the network: the page that runs a
// discovery over every adapter and shows its progress, and the page that
// lists what answered and adds the chosen supplies to the project.

#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/widgets/util/helper/helper_progress_page.h"

#include <QAbstractProxyModel>

#include <memory>
#include <vector>

class CardButton;
class DiscoveredKinetPowerSupplies;
class LumekAppEngine;
class LumekTitleLabel;
class ProgressHandler;
class QAction;
class QListView;

class KinetRoleToColumnMapper
{
public:
    virtual ~KinetRoleToColumnMapper() = default;
    // The source column whose display text answers the role, or -1.
    virtual int columnForRole(int role) const = 0;
};

class DiscoveredPowerSupplyRoleToColumnMapper : public KinetRoleToColumnMapper
{
public:
    enum Role
    {
        TypeTextRole = 513,
        NameTextRole = 514,
        AddressTextRole = 515
    };
    int columnForRole(int role) const override;
};

// The rows of a supply table as one column of cards; roles from 512 up read
// the display text of the column the mapper names.
class KinetPowerSupplyListModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    KinetPowerSupplyListModel(QAbstractItemModel *source, KinetRoleToColumnMapper *mapper,
                              QObject *parent = nullptr);
    ~KinetPowerSupplyListModel() override;

    void setSourceModel(QAbstractItemModel *source) override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::unique_ptr<KinetRoleToColumnMapper> m_mapper;
    std::vector<QMetaObject::Connection> m_sourceConnections;
};

class DiscoveredKinetPowerSuppliesDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT

public:
    explicit DiscoveredKinetPowerSuppliesDelegate(QObject *parent = nullptr);
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};

class AddDiscoveredKinetOutputsPage : public HelperPage
{
    Q_OBJECT

public:
    AddDiscoveredKinetOutputsPage(QWidget *wizard, LumekAppEngine *engine);
    ~AddDiscoveredKinetOutputsPage() override;

    void retranslateUi() override;
    bool isComplete() const override;

    void updateTitle();
    void onSelectionChanged();
    // Pushes the selected supplies that can be added; whether the command ran.
    bool addSelected();
    bool confirmAdd(bool someWithoutPorts, bool allUsable);

    QAction *refreshAction() const { return m_refresh; }
    CardButton *refreshButton() const { return m_refreshButton; }
    QListView *listView() const { return m_view; }
    LumekTitleLabel *titleLabel() const { return m_title; }
    KinetPowerSupplyListModel *listModel() const { return m_model.get(); }

signals:
    void discoverKinetOutputs();

private:
    bool m_hasSelection = false;
    QAction *m_refresh;
    std::unique_ptr<KinetPowerSupplyListModel> m_model;
    LumekTitleLabel *m_title;
    CardButton *m_refreshButton;
    QListView *m_view;
    LumekAppEngine *m_engine;
};

class DiscoverKinetOutputsPage : public HelperProgressPage
{
public:
    DiscoverKinetOutputsPage(QWidget *wizard, LumekAppEngine *engine);

    void runDiscovery(ProgressHandler &handler);
    void onDiscoveryProgress(ProgressHandler &handler, int current, int total);

private:
    int m_lastProgress = 0;
    bool m_stageOpen = false;
    DiscoveredKinetPowerSupplies *m_discovered;
};
