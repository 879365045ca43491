#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class GuiFeatures;

// The names the interface gives a controller's GPIO inputs and outputs.
class GpioProperties
{
public:
    virtual ~GpioProperties() = default;
    virtual QString inputName(int index) const = 0;
    virtual QString outputName(int index) const = 0;
};

// The names of a rotary dial's positions: one run position, then the
// numbered program positions.
class RotaryDialProperties
{
public:
    virtual ~RotaryDialProperties() = default;
    virtual QString runPositionName() const = 0;
    virtual int programPositionCount() const = 0;
    virtual QString programPositionName(int index) const = 0;
};

// What differs between the editions of the application: its number, the
// features a project of the edition starts with, and the hardware names it
// shows.
class FlavourDefinition
{
public:
    FlavourDefinition(std::unique_ptr<RotaryDialProperties> rotaryDial, std::unique_ptr<GpioProperties> gpio);
    virtual ~FlavourDefinition();
    FlavourDefinition(const FlavourDefinition &) = delete;
    FlavourDefinition &operator=(const FlavourDefinition &) = delete;

    // The product code stored in project files.
    virtual quint8 productCode() const = 0;
    quint8 edition() const { return productCode(); }
    // Sets the switches of a new project's feature record.
    virtual void applyFeatureDefaults(GuiFeatures &features) const;
    void applyDefaultFeatures(GuiFeatures &features) const { applyFeatureDefaults(features); }

    static std::unique_ptr<FlavourDefinition> create(const QString &name, bool developerMode);

    QString productName() const;
    QString editionName() const { return productName(); }
    const RotaryDialProperties &rotaryDialProperties() const { return *m_rotaryDial; }
    const GpioProperties &gpioProperties() const { return *m_gpio; }
    // Adds the edition's features at misc slot 2 unless the committed view
    // holds a GuiFeatures there; inside the caller's edit transaction.
    void projectDefaults(quint32 dbId) const;

private:
    std::unique_ptr<RotaryDialProperties> m_rotaryDial;
    std::unique_ptr<GpioProperties> m_gpio;
};

// Only in developer mode does the key choose, compared exactly: "hadrel" and
// "tirnel"; everything else is the main product.
std::unique_ptr<FlavourDefinition> createFlavourDefinition(const QString &key, bool developerMode);
inline std::unique_ptr<FlavourDefinition> FlavourDefinition::create(const QString &name, bool developerMode)
{
    return createFlavourDefinition(name, developerMode);
}
