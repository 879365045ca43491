/*
 * Lays out the last wizard page as a title above the editable location fields. The page holds no
 * location data itself: it hands the shared model to its widget, and edits go straight there.
 */
#include "orbisk/helpers/set_location/location_properties_helper_page.h"

#include "orbisk/helpers/set_location/location_property_widget.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/widgets/lumek_header_label.h"

#include <QVBoxLayout>

LocationPropertiesHelperPage::LocationPropertiesHelperPage(QWidget *wizard, LumekAppEngine *engine,
                                                           LocationPropertyModel *model)
    : HelperPage(wizard), m_title(new LumekTitleLabel), m_widget(new LocationPropertyWidget(engine))
{
    m_widget->setModel(model);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_widget);
    // Focus given to the page lands in the fields.
    setFocusProxy(m_widget);
    retranslateUi();
}

void LocationPropertiesHelperPage::retranslateUi()
{
    m_title->setText(tr("Configure the project's location"));
}
