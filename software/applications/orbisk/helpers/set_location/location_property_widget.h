#pragma once

#include "tarnix_widgets/property/abstract_property_widget.h"
#include "tarnix_widgets/translatable_widget.h"

class GeoCoordEditWidget;
class LumekAppEngine;
class QComboBox;
class QLabel;
struct DaylightSavingRule;

// Latitude, longitude and time zone of a location model; the daylight-saving
// rules that follow from the zone are shown, not edited.
class LocationPropertyWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit LocationPropertyWidget(LumekAppEngine *engine, QWidget *parent = nullptr);

    void retranslateUi() override;

    // A rule as the page words it; empty when there is no rule.
    static QString ruleText(const DaylightSavingRule &rule);

    GeoCoordEditWidget *latitudeField() const { return m_latitude; }
    GeoCoordEditWidget *longitudeField() const { return m_longitude; }
    QComboBox *timeZoneList() const { return m_timeZone; }
    QLabel *latitudeCaption() const { return m_latitudeCaption; }
    QLabel *longitudeCaption() const { return m_longitudeCaption; }
    QLabel *timeZoneCaption() const { return m_timeZoneCaption; }
    QLabel *dstStartCaption() const { return m_startCaption; }
    QLabel *dstEndCaption() const { return m_endCaption; }
    QLabel *dstStartText() const { return m_startText; }
    QLabel *dstEndText() const { return m_endText; }

protected:
    void onValueChanged(int32_t propertyId, const QVariant &value) override;
    void onFlagsChanged(int32_t propertyId, AbstractPropertyModel::Flags flags) override;

private:
    void onTimeZoneActivated(int row);

    LumekAppEngine *m_engine;
    QLabel *m_latitudeCaption;
    GeoCoordEditWidget *m_latitude;
    QLabel *m_longitudeCaption;
    GeoCoordEditWidget *m_longitude;
    QLabel *m_timeZoneCaption;
    QComboBox *m_timeZone;
    QLabel *m_startCaption;
    QLabel *m_startText;
    QLabel *m_endCaption;
    QLabel *m_endText;
};
