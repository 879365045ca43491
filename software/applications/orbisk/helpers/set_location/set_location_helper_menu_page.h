#pragma once

#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include <QMetaType>

class LocationPropertyModel;

// The road into the location wizard: a city from the list, or the location
// typed in (edited, once there is one).
class SetLocationHelperMenuPage : public HelperMenuPage
{
    Q_OBJECT

public:
    enum Option : int
    {
        ChooseCity = 0,
        CustomLocation = 1
    };

    SetLocationHelperMenuPage(QWidget *wizard, LocationPropertyModel *model);

    void retranslateUi() override;

private:
    void updateCustomEntry();

    LocationPropertyModel *m_model;
};

Q_DECLARE_METATYPE(SetLocationHelperMenuPage::Option)
