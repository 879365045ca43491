/*
 * Builds the wizard's three steps: a menu, a searchable city list and a page that sums up the
 * chosen location. Typing in the search field narrows a proxy over the engine's city model; a
 * click on a row of that proxy is turned by cityAt into a complete LocationData and sent out with
 * citySelected. The pages do not switch to one another: they report through signals or read the
 * shared location model.
 */
#include "orbisk/helpers/set_location/set_location_pages.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_gui/models/city_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

SetLocationHelperMenuPage::SetLocationHelperMenuPage(QWidget *wizard, LocationPropertyModel *location)
    : HelperMenuPage(wizard), m_location(location)
{
    qRegisterMetaType<Option>("SetLocationHelperMenuPage::Option");
    setItems({{QString(), QString(), 1, QVariant::fromValue(ChooseCity)},
              {QString(), QString(), 1, QVariant::fromValue(CustomLocation)}});
    retranslateUi();
}

void SetLocationHelperMenuPage::retranslateUi()
{
    setTitle(tr("Where is the project located?"));
    setSubtitle(tr("The location is used to calculate sunrise and sunset times."));
    // Entries are found by the option value given at construction, so both have to exist before
    // this runs.
    setItem(QVariant::fromValue(ChooseCity), tr("Choose a city"), tr("Select the nearest city from a list"));
    setItem(QVariant::fromValue(CustomLocation), tr("Custom location"), tr("Enter the coordinates and time zone"));
}

ChooseCityHelperPage::ChooseCityHelperPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperListPage(wizard), m_engine(engine), m_search(new QLineEdit), m_cities(new QSortFilterProxyModel(this))
{
    m_search->setObjectName(QStringLiteral("citySearchField"));
    m_search->setClearButtonEnabled(true);
    // The engine must not be null here, as its city model is fetched at once.
    m_cities->setSourceModel(engine->cityModel());
    m_cities->setFilterCaseSensitivity(Qt::CaseInsensitive);
    setModel(m_cities);
    insertWidget(1, m_search);
    // The typed text is matched literally, so a dot or bracket is no pattern; an empty field shows
    // the whole list again.
    connect(m_search, &QLineEdit::textChanged, m_cities, &QSortFilterProxyModel::setFilterFixedString);
    connect(this, &HelperItemViewPage::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit citySelected(cityAt(index.row()));
    });
    setFocusProxy(m_search);
    retranslateUi();
}

// The row counts in the filtered list, so row 0 is the first match and not the first city of the
// model. A row outside the list gives a default LocationData.
LocationData ChooseCityHelperPage::cityAt(int row) const
{
    const QModelIndex index = m_cities->index(row, 0);
    LocationData location;
    if (!index.isValid())
        return location;
    location.latitude = index.data(CityModel::LatitudeRole).value<GeoCoord>();
    location.longitude = index.data(CityModel::LongitudeRole).value<GeoCoord>();
    location.utcOffsetMinutes = qint16(index.data(CityModel::UtcOffsetRole).toInt());
    location.timeZoneName = index.data(CityModel::DstRuleNameRole).toString();
    const DstRules rules = index.data(CityModel::DstRulesRole).value<DstRules>();
    location.dstStart = rules.start;
    location.dstEnd = rules.end;
    return location;
}

void ChooseCityHelperPage::retranslateUi()
{
    setTitle(tr("Choose the nearest city"));
    m_search->setPlaceholderText(tr("Search"));
}

LocationPropertiesHelperPage::LocationPropertiesHelperPage(QWidget *wizard, LumekAppEngine *,
                                                           LocationPropertyModel *location)
    : HelperHeaderedPage(nullptr, wizard, true), m_location(location), m_summary(new QLabel)
{
    m_summary->setObjectName(QStringLiteral("locationSummary"));
    m_summary->setWordWrap(true);
    pageLayout()->addWidget(m_summary);
    pageLayout()->addStretch(1);
    // Which property changed is not looked at: the summary is simply read again after a change of
    // value.
    connect(m_location, &AbstractPropertyModel::valueChanged, this, [this] { refresh(); });
    refresh();
    retranslateUi();
}

void LocationPropertiesHelperPage::refresh()
{
    m_summary->setText(m_location->value(LocationPropertyModel::Summary).toString());
}

void LocationPropertiesHelperPage::entered() { refresh(); }

void LocationPropertiesHelperPage::retranslateUi() { setTitle(tr("Location")); }
