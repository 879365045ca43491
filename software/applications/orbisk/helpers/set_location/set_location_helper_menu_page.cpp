/*
 * Offers two ways into the wizard, a city or a custom location, and keeps the second entry's
 * wording in step with the shared model.
 */
#include "orbisk/helpers/set_location/set_location_helper_menu_page.h"

#include "orbisk/property_models/project_information_property_models.h"

namespace {

QVariant option(SetLocationHelperMenuPage::Option value)
{
    return QVariant::fromValue(value);
}

} // namespace

SetLocationHelperMenuPage::SetLocationHelperMenuPage(QWidget *wizard, LocationPropertyModel *model)
    : HelperMenuPage(wizard), m_model(model)
{
    qRegisterMetaType<SetLocationHelperMenuPage::Option>("SetLocationHelperMenuPage::Option");
    // The option is the key by which setItemText and setItem find an entry again, so the texts can
    // stay empty until retranslateUi.
    addItem(HelperMenuItem{QString(), QString(), 1, option(ChooseCity)});
    addItem(HelperMenuItem{QString(), QString(), 1, option(CustomLocation)});
    connect(m_model, &AbstractPropertyModel::valueChanged, this, [this] { updateCustomEntry(); });
    retranslateUi();
}

void SetLocationHelperMenuPage::retranslateUi()
{
    setTitle(tr("Select a location"));
    setSubtitle(tr("The location is used to calculate sunrise, sunset and daylight savings."));
    setItemText(option(ChooseCity), tr("Choose a city"));
    updateCustomEntry();
}

void SetLocationHelperMenuPage::updateCustomEntry()
{
    // Latitude alone decides: once it is set, the entry becomes an edit and carries the model's
    // summary.
    if (!m_model->location().latitude.isSet())
        setItem(option(CustomLocation), tr("Enter a custom location"), QString());
    else
        setItem(option(CustomLocation), tr("Edit location"),
                m_model->value(LocationPropertyModel::Summary).toString());
}
