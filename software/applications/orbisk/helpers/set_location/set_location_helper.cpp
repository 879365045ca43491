/*
 * Runs the wizard that changes a project's location. A LocationPropertyModel, loaded from the
 * stored project at the start, is shared by the menu and properties pages, and a picked city is
 * written into it as a whole. From the menu the user goes to the city list or straight to the
 * properties page, and both roads end there. finish turns the model's location into one undo
 * command, while cancel compares it with the stored one to decide whether to ask first.
 */
#include "orbisk/helpers/set_location/set_location_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/set_location/choose_city_helper_page.h"
#include "orbisk/helpers/set_location/location_properties_helper_page.h"
#include "orbisk/helpers/set_location/set_location_helper_menu_page.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/widgets/util/helper/helper_overlays.h"

#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"

#include <QCoreApplication>

SetLocationHelper::SetLocationHelper(LumekAppEngine *engine, QWidget *parent)
    : HelperWidget(parent), m_engine(engine), m_model(new LocationPropertyModel(engine, this))
{
    // Loaded before the pages exist, so they start out from the stored location.
    m_model->setLocation(storedLocation());

    using namespace HelperButton;
    m_menuPage = new SetLocationHelperMenuPage(this, m_model);
    addPage(MenuPage, m_menuPage);
    m_menuPage->setButtonMask(Cancel);
    connect(m_menuPage, &HelperMenuPage::activated, this, [this](const QVariant &data) {
        if (!data.canConvert<SetLocationHelperMenuPage::Option>())
            return;
        switch (data.value<SetLocationHelperMenuPage::Option>()) {
        case SetLocationHelperMenuPage::ChooseCity:
            setCurrentPage(CityPage);
            break;
        case SetLocationHelperMenuPage::CustomLocation:
            setCurrentPage(PropertiesPage);
            break;
        }
    });

    m_cityPage = new ChooseCityHelperPage(this, engine);
    addPage(CityPage, m_cityPage);
    m_cityPage->setButtonMask(Back | Next | Cancel);
    connect(m_cityPage, &ChooseCityHelperPage::citySelected, this, [this](const LocationData &data) {
        m_model->setLocation(data);
        setCurrentPage(PropertiesPage);
    });

    m_propertiesPage = new LocationPropertiesHelperPage(this, engine, m_model);
    addPage(PropertiesPage, m_propertiesPage);
    m_propertiesPage->setButtonMask(Back | Finish | Cancel);

    retranslateUi();
}

SetLocationHelper::~SetLocationHelper() = default;

LocationData SetLocationHelper::storedLocation()
{
    // No project object and a failing archive read end the same way: an empty location.
    try {
        if (const auto properties = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, 0))
            return properties->location;
    } catch (const Archive::archive_exception &) {
    }
    return LocationData();
}

void SetLocationHelper::retranslateUi()
{
    setHeaderText(tr("Set the location of the project"));
    if (m_cityPage)
        m_cityPage->setNextButtonText(tr("Custom..."));
    HelperWidget::retranslateUi();
}

QString SetLocationHelper::finishButtonText() const
{
    return tr("Commit");
}

// Next on the city page means a location typed from scratch, so the working copy is emptied first,
// whereas the menu's custom entry keeps it for editing.
void SetLocationHelper::nextPage(HelperPageId current)
{
    if (current != CityPage)
        return;
    m_model->setLocation(LocationData());
    setCurrentPage(PropertiesPage);
}

bool SetLocationHelper::finish()
{
    LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr;
    if (!undo)
        return true;
    using Command = SetPropertyCommand<ProjectProperties, LocationData>;
    // Refused by the undo manager when nothing differs: no empty step.
    undo->push(std::make_unique<Command>(
        QCoreApplication::translate("QObject", "Set Location"),
        std::vector<Archive::ObjectId>{ProjectProperties::OBJECT_ID}, m_model->location(),
        &ProjectProperties::setLocation, [](const ProjectProperties &p) { return p.location; }));
    return true;
}

// Reads the project afresh, so the question is asked when the working copy differs from what is
// stored now, not from what was loaded at the start; returning an edit to the stored value lets
// the wizard go without it.
bool SetLocationHelper::cancel()
{
    if (m_model->location() == storedLocation())
        return true;
    return confirmDiscardChanges(this);
}
