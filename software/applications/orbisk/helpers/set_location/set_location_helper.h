#pragma once

// Sets where the project stands: a city from the list or coordinates and a
// time zone typed in. Every choice goes to a working copy; only Commit
// changes the project, as one undo step.

#include "orbisk/widgets/util/helper/helper_widget.h"

class ChooseCityHelperPage;
class LocationPropertiesHelperPage;
class LocationPropertyModel;
class LumekAppEngine;
class SetLocationHelperMenuPage;
struct LocationData;

class SetLocationHelper : public HelperWidget
{
    Q_OBJECT

public:
    enum PageId : HelperPageId
    {
        MenuPage = 0,
        CityPage = 1,
        PropertiesPage = 2
    };

    explicit SetLocationHelper(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~SetLocationHelper() override;

    void retranslateUi() override;
    QString finishButtonText() const override;
    void nextPage(HelperPageId current) override;
    bool finish() override;
    bool cancel() override;

    // The project's location as stored; the empty one without a project.
    static LocationData storedLocation();

    LocationPropertyModel *model() const { return m_model; }
    SetLocationHelperMenuPage *menuPage() const { return m_menuPage; }
    ChooseCityHelperPage *cityPage() const { return m_cityPage; }
    LocationPropertiesHelperPage *propertiesPage() const { return m_propertiesPage; }

private:
    LumekAppEngine *m_engine;
    LocationPropertyModel *m_model;
    SetLocationHelperMenuPage *m_menuPage;
    ChooseCityHelperPage *m_cityPage;
    LocationPropertiesHelperPage *m_propertiesPage;
};
