#pragma once

// A line edit for one latitude or longitude: it takes degrees, minutes and
// seconds or decimal degrees and always shows the normalised form.

#include "lx_objects/location_data.h"

#include "tarnix_widgets/proxy_widget.h"

#include <QLineEdit>
#include <QRegularExpression>

class QRegularExpressionValidator;

class GeoCoordEditWidget : public ProxyWidget<QLineEdit>
{
    Q_OBJECT

public:
    static constexpr int Latitude = 1;

    // Any kind but Latitude is a longitude.
    explicit GeoCoordEditWidget(int kind, QWidget *parent = nullptr);
    ~GeoCoordEditWidget() override;

    void setCoordinate(GeoCoord coordinate);
    GeoCoord coordinate() const { return m_coordinate; }
    int kind() const { return m_kind; }
    const QRegularExpression &expression() const { return m_expression; }

    // The coordinate a text stands for, by the field's rules.
    static GeoCoord parse(const QString &text, int kind, const QRegularExpression &expression);
    static QString text(GeoCoord coordinate, int kind);
    static QString pattern(int kind);

signals:
    void coordinateChanged(GeoCoord geoCoord);

private:
    void onEditingFinished();

    int m_kind;
    GeoCoord m_coordinate;
    QRegularExpression m_expression;
    QRegularExpressionValidator *m_validator;
};
