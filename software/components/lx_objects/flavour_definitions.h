#pragma once

#include "lx_objects/flavour_definition.h"

// The main edition.
class TirnelFlavourDefinition : public FlavourDefinition
{
public:
    quint8 edition() const override { return 1; }
    void configureFeatures(GuiFeatures &features) const override;
};

// The edition made for another firm.
class HadrelFlavourDefinition : public FlavourDefinition
{
public:
    quint8 edition() const override { return 3; }
    void configureFeatures(GuiFeatures &features) const override;
};
