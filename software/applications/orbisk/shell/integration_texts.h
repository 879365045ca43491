#pragma once

#include <QString>

#include <functional>
#include <memory>

class FlavourDefinition;
class IntegrationTransformDefinition;
struct GeoCoordinate;
struct IntegrationPropertyKey;

// The sentences with which the application describes interactions.
QString integrationInputDescription(const IntegrationPropertyKey &key, const FlavourDefinition &edition);
QString integrationOutputDescription(const IntegrationPropertyKey &key, const FlavourDefinition &edition);
QString integrationTransformDescription(const std::shared_ptr<IntegrationTransformDefinition> &definition);
QString integrationBindingSummary(quint32 bindingId, const FlavourDefinition &edition);
QString integrationBindingErrorText(quint32 problems);

// The city at a position (empty when the city model has none).
using CityLookup = std::function<QString(const GeoCoordinate &latitude, const GeoCoordinate &longitude)>;
QString locationSummaryText(const GeoCoordinate &latitude, const GeoCoordinate &longitude, const CityLookup &city);
