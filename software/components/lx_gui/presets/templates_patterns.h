/*
 * Splits each effect family into two layers: a middle class binds a PresetTemplate number and
 * draws the preview, and the concrete classes below it override the hooks for defaults, property
 * reads, property writes and randomising. These hooks are handed the ContentParameters block, so
 * an effect's settings travel in the block and not in the template. PatternSequenceTemplate is the
 * exception, as it also keeps a fade fraction that its doLoad override fills and its descendants
 * share.
 */
#pragma once

// Templates over a 2D pattern, 3D noise and a colour mesh.

#include "lx_gui/presets/template_common.h"

namespace PresetTemplates {

// A colour sequence over a spatial pattern; every template of this type draws
// the same preview and keeps its fade as a fraction of one colour's step.
class PatternSequenceTemplate : public PresetTemplate<209>
{
public:
    using PresetTemplate<209>::PresetTemplate;
    // Returns the remembered value without looking at a block, so it stays 0.0 until a load or a
    // fade write has set it.
    double fadeFraction() const { return m_fraction; }

protected:
    // fraction = fade time ÷ (loop value ÷ number of colours)
    bool doLoad(const ContentParameters &block) override;
    QIcon doPreview(const ContentParameters &block, QSize size) const override;

    // The record holds the fade in milliseconds only, so the fraction is remembered here and
    // multiplied by the new step when the loop or colour count changes. With 4 colours, a 10000 ms
    // loop and 0.5, the fade is 1250 ms; a 20000 ms loop makes it 2500 ms.
    double m_fraction = 0.0;
};

// Has no doLoad of its own, so its fade fraction comes from the inherited formula.
class AcidSymmetryPresetTemplate : public PatternSequenceTemplate
{
    PRESET_TEMPLATE_BUILT_IN(AcidSymmetryPresetTemplate)
    using PatternSequenceTemplate::PatternSequenceTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
};

// Amorphous and Cold Water both inherit this preview, so a change to it shows in both icons.
class GradientNoiseTemplate : public PresetTemplate<207>
{
public:
    using PresetTemplate<207>::PresetTemplate;

protected:
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

class AmorphousPresetTemplate : public GradientNoiseTemplate
{
    PRESET_TEMPLATE_BUILT_IN(AmorphousPresetTemplate)
    using GradientNoiseTemplate::GradientNoiseTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
};

class ColdWaterPresetTemplate : public GradientNoiseTemplate
{
    PRESET_TEMPLATE_BUILT_IN(ColdWaterPresetTemplate)
    using GradientNoiseTemplate::GradientNoiseTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
};

// Aurora and Barcode share this preview in the same way.
class GradientMeshTemplate : public PresetTemplate<219>
{
public:
    using PresetTemplate<219>::PresetTemplate;

protected:
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

class AuroraPresetTemplate : public GradientMeshTemplate
{
    PRESET_TEMPLATE_BUILT_IN(AuroraPresetTemplate)
    using GradientMeshTemplate::GradientMeshTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
};

class BarcodePresetTemplate : public GradientMeshTemplate
{
    PRESET_TEMPLATE_BUILT_IN(BarcodePresetTemplate)
    using GradientMeshTemplate::GradientMeshTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
};

} // namespace PresetTemplates
