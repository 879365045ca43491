/*
 * Offers the properties of a project's library as a flat list, and then the providers of one
 * chosen property as a second list. Each of the two pages owns the display side of one model and
 * puts a natural-order sort model beside it, so a page deals with two sets of row numbers. The
 * direction is kept in both models and both pages, and the provider model also depends on the
 * property. The pages report a choice by signal.
 */
#pragma once

// The pages that choose one end of an interaction: which property, then
// which object (and port) offers it, from the project's property library.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/integrations/integration_property_key.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

#include <memory>

class FlavourDefinition;
class IntegrationBindingEditor;
class IntegrationBindingWaypointWidget;
class IntegrationPropertyLibrary;
class NaturalOrderSortModel;

// The project's library as the wizard found it; null when the project has none.
std::shared_ptr<const IntegrationPropertyLibrary> readIntegrationPropertyLibrary();

// Holds the library through a shared pointer to const: the library lives at least as long as the
// model, and the model can't change it.
class IntegrationPropertyModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit IntegrationPropertyModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setDirection(int direction);
    int direction() const { return m_direction; }

private:
    // May be null, as readIntegrationPropertyLibrary() can return null; check before use.
    std::shared_ptr<const IntegrationPropertyLibrary> m_library;
    int m_direction = 0;
};

class IntegrationPropertyProviderModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit IntegrationPropertyProviderModel(const FlavourDefinition *edition, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setDirection(int direction);
    void setProperty(const QUuid &property);
    int direction() const { return m_direction; }
    const QUuid &property() const { return m_property; }

private:
    void rebuild();

    // A bare pointer that doesn't extend the edition's life, so the edition has to outlive the
    // model.
    const FlavourDefinition *m_edition;
    std::shared_ptr<const IntegrationPropertyLibrary> m_library;
    int m_direction = 0;
    // A default QUuid is the null id, which stands for no property chosen yet.
    QUuid m_property;
    // Stored by value, so the keys don't follow by themselves when m_direction or m_property
    // changes.
    QList<IntegrationPropertyKey> m_keys;
};

class IntegrationPropertyPage : public HelperListPage
{
    Q_OBJECT
public:
    IntegrationPropertyPage(QWidget *wizard, IntegrationBindingEditor *editor);

    void setDirection(int direction);
    void retranslateUi() override;
    IntegrationPropertyModel *model() const { return m_model; }
    IntegrationBindingWaypointWidget *waypoints() const { return m_waypoints; }

signals:
    // Carries the property's id instead of a row, so a receiver needn't know how the rows are
    // sorted.
    void propertyActivated(const QUuid &uuid);

private:
    void updateTitle();

    IntegrationBindingWaypointWidget *m_waypoints;
    int m_direction = 0;
    IntegrationPropertyModel *m_model;
    NaturalOrderSortModel *m_sorted;
};

class IntegrationPropertyProviderPage : public HelperListPage
{
    Q_OBJECT
public:
    IntegrationPropertyProviderPage(QWidget *wizard, const FlavourDefinition *edition,
                                    IntegrationBindingEditor *editor);

    void setDirection(int direction);
    void setProperty(const QUuid &property);
    void selectProvider(const QVariant &key);
    void retranslateUi() override;
    IntegrationPropertyProviderModel *model() const { return m_model; }
    // Indexes of this model and of model() aren't interchangeable; map them before passing one to
    // the other.
    NaturalOrderSortModel *sortedModel() const { return m_sorted; }

signals:
    // Carries no data, so a receiver has to read the choice elsewhere.
    void propertyProviderSelected();

private:
    void updateTitle();

    IntegrationBindingEditor *m_editor;
    IntegrationBindingWaypointWidget *m_waypoints;
    int m_direction = 0;
    IntegrationPropertyProviderModel *m_model;
    NaturalOrderSortModel *m_sorted;
};
