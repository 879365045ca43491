#pragma once

#include <QtGlobal>

#include <random>

namespace PresetTemplates {

// One engine per randomisation, seeded from the non-deterministic source.
class Randomiser
{
public:
    Randomiser();
    explicit Randomiser(quint32 seed) : m_engine(seed) {}

    // Unbiased integer in [0, n); 0 for n 0.
    quint32 uniform(quint32 n);
    // Real in [0, 1) from 53 random bits.
    double real();
    // Single-precision real in [0, 1) from one output of the engine.
    float singleReal() { return float(double(m_engine()) / 4294967296.0); }
    // 0, 0.125 .. 1.0 with weights 2, 1, 1, 1, 1, 0, 0, 0, 2.
    double fadeFraction();
    // A seed for the colour functions, drawn from the non-deterministic source.
    static quint32 freshSeed();

    std::mt19937 &engine() { return m_engine; }

private:
    std::mt19937 m_engine;
};

} // namespace PresetTemplates
