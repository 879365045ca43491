#pragma once

// The pages on which a project's site is set: how to set it, a city from
// the list, and the coordinates and time zone themselves.

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "lx_objects/location_data.h"

class LocationPropertyModel;
class LumekAppEngine;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;

class SetLocationHelperMenuPage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum Option { ChooseCity = 0, CustomLocation = 1 };
    Q_ENUM(Option)

    SetLocationHelperMenuPage(QWidget *wizard, LocationPropertyModel *location);
    void retranslateUi() override;

private:
    LocationPropertyModel *m_location;
};

class ChooseCityHelperPage : public HelperListPage
{
    Q_OBJECT

public:
    ChooseCityHelperPage(QWidget *wizard, LumekAppEngine *engine);
    void retranslateUi() override;

    QLineEdit *searchField() const { return m_search; }
    QSortFilterProxyModel *cities() const { return m_cities; }
    // The city of a row of the shown list as a site.
    LocationData cityAt(int row) const;

signals:
    void citySelected(const LocationData &location);

private:
    LumekAppEngine *m_engine;
    QLineEdit *m_search;
    QSortFilterProxyModel *m_cities;
};

class LocationPropertiesHelperPage : public HelperHeaderedPage
{
    Q_OBJECT

public:
    LocationPropertiesHelperPage(QWidget *wizard, LumekAppEngine *engine, LocationPropertyModel *location);
    void retranslateUi() override;
    void entered() override;

    QLabel *summaryLabel() const { return m_summary; }

private:
    void refresh();

    LocationPropertyModel *m_location;
    QLabel *m_summary;
};
