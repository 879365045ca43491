/*
 * Draws all numbers except fresh seeds from one engine, so each draw moves it on, and the same
 * seed with the same order of calls repeats the same results.
 */
#include "lx_gui/presets/preset_random.h"

#include <algorithm>
#include <array>

namespace PresetTemplates {

Randomiser::Randomiser() : m_engine(freshSeed()) {}

quint32 Randomiser::freshSeed()
{
    std::random_device source;
    return source();
}

quint32 Randomiser::uniform(quint32 n)
{
    if (n == 0)
        return 0;
    // Reject the incomplete top range so that every residue is equally likely.
    const quint64 range = quint64(1) << 32;
    // For n = 10 the remainder is 6, so draws from 4294967290 up are repeated.
    const quint64 limit = range - range % n;
    quint64 draw;
    do
        draw = m_engine();
    while (draw >= limit);
    return quint32(draw % n);
}

double Randomiser::real()
{
    const quint64 high = m_engine() >> 5; // 27 bits
    const quint64 low = m_engine() >> 6;  // 26 bits
    return double((high << 26) | low) / double(quint64(1) << 53);
}

double Randomiser::fadeFraction()
{
    static constexpr std::array<int, 9> weights{2, 1, 1, 1, 1, 0, 0, 0, 2};
    static constexpr int total = 8;
    // With u = 0.3 the sum passes it at i = 1 (0.375), giving 0.125; with u = 0.8 only i = 8
    // reaches it, giving 1.0.
    const double u = real();
    double cumulative = 0;
    int index = 8;
    for (int i = 0; i < 9; ++i) {
        cumulative += double(weights[size_t(i)]) / total;
        if (weights[size_t(i)] > 0 && cumulative >= u) {
            index = i;
            break;
        }
    }
    return std::clamp(index * 0.125, 0.0, 1.0);
}

} // namespace PresetTemplates
