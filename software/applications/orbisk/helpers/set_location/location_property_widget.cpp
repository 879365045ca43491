/*
 * Edits a location's latitude, longitude and time zone, and displays the daylight-saving rules as
 * plain text. Data runs in a loop through the model: a user's edit goes out by setModelValue, and
 * the model's values come back through onValueChanged, which fills the fields with their signals
 * blocked so that the loop ends there. The widget keeps no copy of the location besides what its
 * fields show. Which daylight-saving rows appear is decided by the model's flags in
 * onFlagsChanged.
 */
#include "orbisk/helpers/set_location/location_property_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/widgets/geo_coord_edit_widget.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_gui/models/time_zone_model.h"
#include "lx_objects/location_data.h"

#include "tarnix_core/util/display_utils.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString degreeSign = QStringLiteral("\u00B0");
const QString primeSign = QStringLiteral("\u2032");
const QString doublePrimeSign = QStringLiteral("\u2033");

} // namespace

LocationPropertyWidget::LocationPropertyWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>(parent), m_engine(engine),
      m_latitudeCaption(new QLabel), m_latitude(new GeoCoordEditWidget(GeoCoordEditWidget::Latitude)),
      m_longitudeCaption(new QLabel), m_longitude(new GeoCoordEditWidget(2)), m_timeZoneCaption(new QLabel),
      m_timeZone(new QComboBox), m_startCaption(new QLabel), m_startText(new QLabel), m_endCaption(new QLabel),
      m_endText(new QLabel)
{
    registerLocationMetaTypes();
    m_latitude->setObjectName(QStringLiteral("latitude"));
    m_longitude->setObjectName(QStringLiteral("longitude"));
    m_timeZone->setObjectName(QStringLiteral("timeZone"));
    // Without an engine the combo box keeps its own empty model; onValueChanged then finds no
    // TimeZoneModel and leaves nothing selected.
    if (m_engine)
        m_timeZone->setModel(m_engine->timeZoneModel());
    // Setting a filled model makes a combo box select its first enabled row, which would look like
    // a zone chosen by the user.
    m_timeZone->setCurrentIndex(-1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_latitudeCaption);
    layout->addWidget(m_latitude);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_longitudeCaption);
    layout->addWidget(m_longitude);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_timeZoneCaption);
    layout->addWidget(m_timeZone);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_startCaption);
    layout->addWidget(m_startText);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_endCaption);
    layout->addWidget(m_endText);
    layout->addStretch();
    // setTabOrder needs both widgets in the same window, so it comes after the layout has made
    // them children of this widget.
    setTabOrder(m_latitude, m_longitude);
    setTabOrder(m_longitude, m_timeZone);
    setFocusProxy(m_latitude);

    connect(m_latitude, &GeoCoordEditWidget::coordinateChanged, this,
            [this](GeoCoord coord) { setModelValue(LocationPropertyModel::Latitude, QVariant::fromValue(coord)); });
    connect(m_longitude, &GeoCoordEditWidget::coordinateChanged, this,
            [this](GeoCoord coord) { setModelValue(LocationPropertyModel::Longitude, QVariant::fromValue(coord)); });
    // activated is emitted for a choice by the user, not for setCurrentIndex, so showing a model
    // value does not write it back.
    connect(m_timeZone, QOverload<int>::of(&QComboBox::activated), this, &LocationPropertyWidget::onTimeZoneActivated);
    retranslateUi();
}

void LocationPropertyWidget::retranslateUi()
{
    // Both spellings give about the same point: 51 + 30/60 + 29.2/3600 is 51.5081. West is
    // negative in the longitude: -(4/60 + 33.4/3600) is -0.0759.
    m_latitudeCaption->setText(
        tr("Set the latitude e.g. 51%1 30%2 29.2%3 N or 51.508113").arg(degreeSign, primeSign, doublePrimeSign));
    m_longitudeCaption->setText(
        tr("Set the longitude e.g. 0%1 04%2 33.4%3 W or -0.075951").arg(degreeSign, primeSign, doublePrimeSign));
    m_timeZoneCaption->setText(tr("Set the time zone"));
    m_startCaption->setText(tr("Daylight saving start"));
    m_endCaption->setText(tr("Daylight saving end"));
}

QString LocationPropertyWidget::ruleText(const DaylightSavingRule &rule)
{
    DstTransitionRule shown;
    shown.month = rule.month;
    shown.weekday = rule.weekday;
    shown.dayOfMonth = rule.day;
    shown.timeReference = rule.timeReference;
    shown.minuteOfDay = rule.minuteOfDay;
    return shown.text();
}

// A zone is stored by its offset and rule name, not by its row, so two zones at offset 60 with
// different rule names stay distinct.
void LocationPropertyWidget::onTimeZoneActivated(int row)
{
    const QModelIndex index = m_timeZone->model()->index(row, 0);
    if (!index.isValid())
        return;
    TimeZoneKey key;
    key.offsetMinutes = index.data(TimeZoneModel::OffsetRole).toInt();
    key.dstRuleName = index.data(TimeZoneModel::DstRuleRole).toString();
    setModelValue(LocationPropertyModel::TimeZone, QVariant::fromValue(key));
}

void LocationPropertyWidget::onValueChanged(int32_t propertyId, const QVariant &value)
{
    switch (propertyId) {
    case LocationPropertyModel::Latitude:
    case LocationPropertyModel::Longitude: {
        GeoCoordEditWidget *field = propertyId == LocationPropertyModel::Latitude ? m_latitude : m_longitude;
        const GeoCoord coord = value.canConvert<GeoCoord>() ? value.value<GeoCoord>() : GeoCoord();
        // Prevents coordinateChanged from sending the value just received back to the model. The
        // earlier blocking state is restored, not simply cleared, so an outer block survives.
        const bool blocked = field->blockSignals(true);
        field->setCoordinate(coord);
        field->blockSignals(blocked);
        break;
    }
    case LocationPropertyModel::TimeZone: {
        const auto *zones = qobject_cast<const TimeZoneModel *>(m_timeZone->model());
        const TimeZoneKey key = value.canConvert<TimeZoneKey>() ? value.value<TimeZoneKey>() : TimeZoneKey();
        const QModelIndex row = zones ? zones->indexOf(key) : QModelIndex();
        const bool blocked = m_timeZone->blockSignals(true);
        m_timeZone->setCurrentIndex(row.isValid() ? row.row() : -1);
        m_timeZone->blockSignals(blocked);
        break;
    }
    case LocationPropertyModel::DstStart:
    case LocationPropertyModel::DstEnd: {
        QLabel *label = propertyId == LocationPropertyModel::DstStart ? m_startText : m_endText;
        // A value that holds no rule empties the label, so the rule of the previous zone does not
        // linger.
        label->setText(value.canConvert<DaylightSavingRule>() ? ruleText(value.value<DaylightSavingRule>())
                                                               : QString());
        break;
    }
    default:
        break;
    }
}

// Caption and text are hidden together; ids other than the two daylight-saving ones are ignored,
// so the fields above stay as they are.
void LocationPropertyWidget::onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags)
{
    const bool shown = flags & AbstractPropertyModel::Visible;
    if (propertyId == LocationPropertyModel::DstStart) {
        m_startCaption->setVisible(shown);
        m_startText->setVisible(shown);
    } else if (propertyId == LocationPropertyModel::DstEnd) {
        m_endCaption->setVisible(shown);
        m_endText->setVisible(shown);
    }
}
