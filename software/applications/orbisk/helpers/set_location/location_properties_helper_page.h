#pragma once

#include "orbisk/widgets/util/helper/helper_page.h"

class LocationPropertyModel;
class LocationPropertyWidget;
class LumekAppEngine;
class LumekTitleLabel;

// The last page of the location wizard: the working copy's coordinates and
// time zone, edited in place.
class LocationPropertiesHelperPage : public HelperPage
{
    Q_OBJECT

public:
    LocationPropertiesHelperPage(QWidget *wizard, LumekAppEngine *engine, LocationPropertyModel *model);

    void retranslateUi() override;

    LocationPropertyWidget *propertyWidget() const { return m_widget; }
    LumekTitleLabel *titleLabel() const { return m_title; }

private:
    LumekTitleLabel *m_title;
    LocationPropertyWidget *m_widget;
};
