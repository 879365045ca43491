#pragma once

// The state of the DALI discovery wizard apart from its pages: the device
// interface, the wizard's actions, the ballasts selected for typing, the type
// given to each short address, and the patch commit.

#include "lx_objects/fixture_model_key.h"

#include "tarnix_core/archive/object_base.h"

#include <QIcon>
#include <QIdentityProxyModel>
#include <QObject>

#include <array>
#include <cstdint>
#include <memory>

class AbstractDaliDiscoveryDeviceInterface;
class DaliBallastModel;
class DaliDiscoveryHelperEngine;
class LumekAppEngine;
class LumekFixtureLibraryProxyModel;
class NodeWatcher;
class QAction;

// The project's DALI universe, and whether it holds patch already.
Archive::ObjectId daliUniverseId();
bool daliUniverseHasPatch();

// The discovered ballasts, each labelled with its address and its type.
class DaliBallastTypeMappingModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    DaliBallastTypeMappingModel(DaliDiscoveryHelperEngine *engine, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void reloadIcons();

private:
    bool clashes(const QModelIndex &index) const;

    DaliDiscoveryHelperEngine *m_engine;
    QIcon m_ballastIcon;
    QIcon m_clashIcon;
};

// The library's DALI types, checked as the selected ballasts have them.
class AssignedDaliBallastTypeModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    AssignedDaliBallastTypeModel(DaliDiscoveryHelperEngine *engine, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    FixtureModelKey keyOf(const QModelIndex &index) const;
    void refreshChecks();

    DaliDiscoveryHelperEngine *m_engine;
};

class DaliDiscoveryHelperEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr int ADDRESS_COUNT = 64;

    DaliDiscoveryHelperEngine(LumekAppEngine *appEngine, std::unique_ptr<AbstractDaliDiscoveryDeviceInterface> device);
    ~DaliDiscoveryHelperEngine() override;

    AbstractDaliDiscoveryDeviceInterface *deviceInterface() const { return m_interface.get(); }
    DaliBallastModel *ballastModel() const;
    NodeWatcher *nodeWatcher() const;
    AssignedDaliBallastTypeModel *typeModel() const { return m_typeModel; }
    DaliBallastTypeMappingModel *mappingModel() const { return m_mappingModel; }
    QAction *discoverAction() const { return m_discoverAction; }
    QAction *addressAction() const { return m_addressAction; }
    QAction *readdressAllAction() const { return m_readdressAllAction; }
    QAction *highlightAllAction() const { return m_highlightAllAction; }
    bool discardAllPatch() const { return m_discardAllPatch; }
    void setDiscardAllPatch(bool discard) { m_discardAllPatch = discard; }

    bool hasSingleType() const { return m_singleType.isValid() && m_singleType.isLibraryKey(); }
    FixtureModelKey singleType() const { return m_singleType; }
    QString singleTypeName() const;
    QString assignedTypeName(int address) const;
    FixtureModelKey assignedType(int address) const;
    bool hasSelection() const { return m_selection != 0; }
    uint64_t selection() const { return m_selection; }
    void updateSelection(uint64_t selected, uint64_t deselected);
    Qt::CheckState typeCheckState(const FixtureModelKey &key) const;
    void assignTypeToSelection(const FixtureModelKey &key);
    void assignSingleTypeToAll();
    bool hasAssignedTypes() const;
    bool commitPatch();

    void retranslateUi();
    void reloadIcons();

signals:
    void nodeReadyChanged(bool nodeReady);
    void selectionChanged();
    void assignedTypesChanged();

private:
    void buildTypeModels();
    void onBallastsChanged();
    void onNodeReadyChanged(bool ready);
    void onHighlightAllToggled(bool on);
    void onHighlightBufferChanged();
    void enableActions(bool ready);

    LumekAppEngine *m_appEngine;
    std::unique_ptr<AbstractDaliDiscoveryDeviceInterface> m_interface;
    LumekFixtureLibraryProxyModel *m_libraryProxy = nullptr;
    AssignedDaliBallastTypeModel *m_typeModel = nullptr;
    DaliBallastTypeMappingModel *m_mappingModel = nullptr;
    bool m_discardAllPatch = true;
    FixtureModelKey m_singleType;
    uint64_t m_selection = 0;
    std::array<FixtureModelKey, ADDRESS_COUNT> m_assignedTypes{};
    QAction *m_discoverAction;
    QAction *m_addressAction;
    QAction *m_readdressAllAction;
    QAction *m_highlightAllAction;
};
