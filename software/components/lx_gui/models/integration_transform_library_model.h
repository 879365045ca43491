#pragma once

#include "lx_objects/integrations/integration_property_registry.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

class IntegrationBinding;
class IntegrationTransformDefinition;
class IntegrationTransformLibrary;

// Every transform of the library, in the library's order.
class IntegrationTransformLibraryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        RowRole = 257,
        InputTypeRole = 258,
        OutputTypeRole = 259,
        DescriptionRole = 260,
    };

    explicit IntegrationTransformLibraryModel(const IntegrationTransformLibrary &library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    const IntegrationTransformLibrary &m_library;
};

// The transforms that fit a source and a target, by name.
class IntegrationTransformLibrarySortFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit IntegrationTransformLibrarySortFilterModel(QObject *parent = nullptr);

    void setValueTypes(IntegrationValueType input, IntegrationValueType output);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    IntegrationValueType m_input = IntegrationValueType::Unknown;
    IntegrationValueType m_output = IntegrationValueType::Unknown;
};

// Presets a transform newly given to the binding for DALI scene numbers 0 to 15.
void applyDaliSceneTransformDefaults(const IntegrationBinding &binding, IntegrationTransformDefinition &definition);
