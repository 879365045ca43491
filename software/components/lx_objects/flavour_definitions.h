/*
 * Declares the two editions, each with its own GPIO and rotary dial names. An edition object
 * creates its name providers in its constructor, and callers reach them through the
 * FlavourDefinition accessors.
 */
#pragma once

#include "lx_objects/flavour_definition.h"

class TirnelGpioProperties : public GpioProperties
{
public:
    QString inputName(int index) const override;
    QString outputName(int index) const override;
};

class TirnelRotaryDialProperties : public RotaryDialProperties
{
public:
    QString runPositionName() const override;
    // Callers should pass indices 0 to 3 to programPositionName(), which gives PG1 to PG4.
    int programPositionCount() const override { return 4; }
    QString programPositionName(int index) const override;
};

class HadrelGpioProperties : public GpioProperties
{
public:
    QString inputName(int index) const override;
    QString outputName(int index) const override;
};

class HadrelRotaryDialProperties : public RotaryDialProperties
{
public:
    QString runPositionName() const override;
    int programPositionCount() const override { return 4; }
    QString programPositionName(int index) const override;
};

// The main edition.
class TirnelFlavourDefinition : public FlavourDefinition
{
public:
    TirnelFlavourDefinition();
    // This number goes into project files, so changing it would alter how existing projects are
    // recognised.
    quint8 productCode() const override { return 1; }
    void applyFeatureDefaults(GuiFeatures &features) const override;
};

// The edition made for another firm.
class HadrelFlavourDefinition : public FlavourDefinition
{
public:
    HadrelFlavourDefinition();
    // Must differ from the other edition's code, because productName() looks the name up by this
    // number alone.
    quint8 productCode() const override { return 3; }
    void applyFeatureDefaults(GuiFeatures &features) const override;
};
