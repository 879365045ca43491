/*
 * Declares presets whose look changes over time, each a set of overrides on a PresetTemplate base
 * with its own numeric argument. All of them read, write and randomise through a ContentParameters
 * block passed in by the caller. The two colour sequence classes share their reading, writing,
 * loading and preview through ColourSequenceTemplate and add only defaults, randomising and one
 * rule about surplus colours. Timing values and colour memory live in the template object beside
 * the block, so object and block have to be kept in step.
 */
#pragma once

// Templates that flicker, chase or step every target in time.

#include "lx_gui/presets/template_common.h"

namespace PresetTemplates {

class BrimstonePresetTemplate : public PresetTemplate<9>
{
    PRESET_TEMPLATE_BUILT_IN(BrimstonePresetTemplate)
    using PresetTemplate<9>::PresetTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

class ChasePresetTemplate : public PresetTemplate<7>
{
    PRESET_TEMPLATE_BUILT_IN(ChasePresetTemplate)
    using PresetTemplate<7>::PresetTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
};

class ColourSamplePresetTemplate : public PresetTemplate<2>
{
    PRESET_TEMPLATE_BUILT_IN(ColourSamplePresetTemplate)
    using PresetTemplate<2>::PresetTemplate;
    double stepTime() const { return m_stepTime; }
    double fadeFraction() const { return m_fraction; }

protected:
    bool doLoad(const ContentParameters &block) override;
    void writeDefaults(ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    void doRandomise(ContentParameters &block) override;
    QIcon doPreview(const ContentParameters &block, QSize size) const override;

private:
    // Both values start at 0 and have no public setter; outside code can read them only through
    // stepTime() and fadeFraction().
    double m_stepTime = 0.0;
    double m_fraction = 0.0;
};

// A list of colours stepped through with crossfades; the step time and the
// fade fraction are kept, the loop and fade times derived from them.
class ColourSequenceTemplate : public PresetTemplate<6>
{
public:
    using PresetTemplate<6>::PresetTemplate;
    double stepTime() const { return m_stepTime; }
    double fadeFraction() const { return m_fraction; }
    // Hands out a reference to the member, not a copy: it shows later edits and is valid only
    // while the template lives.
    const ColourMemory &memory() const { return m_memory; }

protected:
    // Overridden because this class holds state beside the block, which the plainer templates
    // above do not.
    bool doLoad(const ContentParameters &block) override;
    QVariant doValue(const ContentParameters &block, PropertyKey key) const override;
    void doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value) override;
    QIcon doPreview(const ContentParameters &block, QSize size) const override;
    // Writes what both templates share; the loop, fade and spread differ.
    void writeSequenceDefaults(ContentParameters &block, quint32 loopMs, qint32 fadeMs, quint32 spreadMode);
    // Count, colours, step time and fade fraction, in that order.
    void randomiseSequence(ContentParameters &block, bool replaceMemory);
    // Whether a colour index beyond the count still reaches the memory.
    virtual bool colourBeyondCountKept() const = 0;

    // Protected so that the derived sequence templates can reach it as well as the base.
    ColourMemory m_memory;
    double m_stepTime = 0.0;
    double m_fraction = 0.0;
};

class ColourSequenceChasePresetTemplate : public ColourSequenceTemplate
{
    PRESET_TEMPLATE_BUILT_IN(ColourSequenceChasePresetTemplate)
    using ColourSequenceTemplate::ColourSequenceTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    void doRandomise(ContentParameters &block) override;
    // With a count of 3, a colour set at index 5 does not reach the memory here.
    bool colourBeyondCountKept() const override { return false; }
};

class ColourSequencePresetTemplate : public ColourSequenceTemplate
{
    PRESET_TEMPLATE_BUILT_IN(ColourSequencePresetTemplate)
    using ColourSequenceTemplate::ColourSequenceTemplate;

protected:
    void writeDefaults(ContentParameters &block) override;
    void doRandomise(ContentParameters &block) override;
    // The opposite choice to the chase: with a count of 3, a colour set at index 5 is still
    // remembered.
    bool colourBeyondCountKept() const override { return true; }
};

} // namespace PresetTemplates
