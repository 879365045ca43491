/*
 * Gives themes one QObject per space, with its identity, place in the tree, page templates and
 * live control values as properties. Identity, tree and template properties are CONSTANT, so QML
 * bindings read them once and do not watch them. The intensity and colour values are writable and
 * have notify signals, which come from the wrapped space. The availability and option getters all
 * go through two private helpers that take the runtime's template number.
 */
#pragma once

#include "touch_engine/models/space.h"
#include "touch_engine/models/space_object_model.h"
#include "touch_engine/qml/touch_qml_enums.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace Touch::V1 {

// A theme's view of one space. Reads go to the space each time; one made by
// QML wraps nothing and shows fixed defaults.
class QmlSpace : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint spaceId READ spaceId CONSTANT)
    Q_PROPERTY(uint userNumber READ userNumber CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(std::vector<int> sceneIds READ sceneIds CONSTANT)
    Q_PROPERTY(std::vector<int> childSpaces READ childSpaces CONSTANT)
    Q_PROPERTY(std::vector<int> descendantSpaces READ descendantSpaces CONSTANT)
    Q_PROPERTY(bool hasParent READ hasParent CONSTANT)
    Q_PROPERTY(uint parentSpace READ parentSpace CONSTANT)
    Q_PROPERTY(std::vector<int> siblingSpaces READ siblingSpaces CONSTANT)
    Q_PROPERTY(bool sceneRecallAvailable READ sceneRecallAvailable CONSTANT)
    Q_PROPERTY(bool intensityMasterAvailable READ intensityMasterAvailable CONSTANT)
    Q_PROPERTY(bool intensityOverrideAvailable READ intensityOverrideAvailable CONSTANT)
    Q_PROPERTY(bool colourTemperatureOverrideAvailable READ colourTemperatureOverrideAvailable CONSTANT)
    Q_PROPERTY(bool colourOverrideAvailable READ colourOverrideAvailable CONSTANT)
    Q_PROPERTY(bool hasAnyPageTemplate READ hasAnyPageTemplate CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags sceneRecallOptions READ sceneRecallOptions CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags intensityMasterOptions READ intensityMasterOptions CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags intensityOverrideOptions READ intensityOverrideOptions CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags colourTemperatureOverrideOptions READ
                   colourTemperatureOverrideOptions CONSTANT)
    Q_PROPERTY(Touch::V1::PageTemplateOptionFlags colourOverrideOptions READ colourOverrideOptions CONSTANT)
    Q_PROPERTY(double intensityMaster READ intensityMaster WRITE setIntensityMaster NOTIFY intensityMasterChanged)
    Q_PROPERTY(
        double intensityOverride READ intensityOverride WRITE setIntensityOverride NOTIFY intensityOverrideChanged)
    Q_PROPERTY(QColor colourOverride READ colourOverride WRITE setColourOverride NOTIFY colourOverrideChanged)
    Q_PROPERTY(double colourTemperatureOverride READ colourTemperatureOverride WRITE setColourTemperatureOverride
                   NOTIFY colourTemperatureOverrideChanged)
public:
    // Stands for no space wherever an id is a uint: the largest 32-bit value, given for the id,
    // user number or parent when there is none. QmlSpaceSortFilterModel also uses it for a parent
    // that has not been set.
    static constexpr uint NONE = 0xFFFFFFFFu;

    explicit QmlSpace(QObject *parent = nullptr);
    explicit QmlSpace(Touch::Space *space, QObject *parent = nullptr);

    // Null for a wrapper made by QML and after the space is destroyed, so callers have to check it
    // even when the wrapper itself exists.
    Touch::Space *space() const { return m_space.data(); }

    uint spaceId() const;
    uint userNumber() const;
    QString name() const;
    std::vector<int> sceneIds() const;
    std::vector<int> childSpaces() const;
    std::vector<int> descendantSpaces() const;
    bool hasParent() const;
    uint parentSpace() const;
    std::vector<int> siblingSpaces() const;
    // The numbers passed here are the runtime's, which start at 0. PageTemplateType, the enum for
    // themes, keeps 0 for Invalid and so runs one higher: scene recall is 0 here and 1 there,
    // colour override 4 here and 5 there. Do not pass a theme's value to available or options.
    bool sceneRecallAvailable() const { return available(0); }
    bool intensityMasterAvailable() const { return available(1); }
    bool intensityOverrideAvailable() const { return available(2); }
    bool colourTemperatureOverrideAvailable() const { return available(3); }
    bool colourOverrideAvailable() const { return available(4); }
    // Covers every type below the station bound, while the five flags above each test a single
    // type, so this can be true when all of them are false if such a type lies outside those five.
    bool hasAnyPageTemplate() const;
    PageTemplateOptionFlags sceneRecallOptions() const { return options(0); }
    PageTemplateOptionFlags intensityMasterOptions() const { return options(1); }
    PageTemplateOptionFlags intensityOverrideOptions() const { return options(2); }
    PageTemplateOptionFlags colourTemperatureOverrideOptions() const { return options(3); }
    PageTemplateOptionFlags colourOverrideOptions() const { return options(4); }

    double intensityMaster() const;
    // Writes the space's local value, the same one the getter reads.
    void setIntensityMaster(double value);
    double intensityOverride() const;
    void setIntensityOverride(double value);
    QColor colourOverride() const;
    void setColourOverride(const QColor &colour);
    double colourTemperatureOverride() const;
    void setColourTemperatureOverride(double value);

signals:
    // Relayed from the wrapped space. The setters emit nothing themselves, so a wrapper without a
    // space stays silent when written to.
    void intensityMasterChanged(double value);
    void intensityOverrideChanged(double value);
    void colourOverrideChanged(QColor colour);
    void colourTemperatureOverrideChanged(double value);

private:
    // Takes the runtime's template number, and is false without a space.
    bool available(quint8 type) const;
    // Takes the same number as available and converts the runtime's options to the flags themes
    // know; empty without a space.
    PageTemplateOptionFlags options(quint8 type) const;

    // The space model may be emptied while a theme still holds us.
    QPointer<Touch::Space> m_space;
};

// Whether the space offers any station page template.
bool hasAnyStationTemplate(const Touch::Space &space);

} // namespace Touch::V1

Q_DECLARE_METATYPE(Touch::V1::QmlSpace *)
