#pragma once

#include <QtGlobal>

// The minimal standard generator that stored effects use for repeatable
// randomness; a seed of 0 counts as 1.
class MinStdRandom
{
public:
    explicit MinStdRandom(quint32 seed) : m_state(seed % Modulus == 0 ? 1 : seed % Modulus) {}

    quint32 step()
    {
        m_state = quint32(quint64(m_state) * 48271u % Modulus);
        return m_state;
    }

    int intIn(int lo, int hi)
    {
        const quint32 r = quint32(hi - lo);
        if (r == 0)
            return lo;
        if (r >= 2147483645u)
            return lo + int(step() - 1);
        const quint32 bucket = 2147483646u / (r + 1);
        quint32 q;
        do
            q = (step() - 1) / bucket;
        while (q > r);
        return lo + int(q);
    }

    double realIn(double lo, double hi) { return double(step() - 1) / 2147483646.0 * (hi - lo) + lo; }

    // Single precision; a draw that rounds up to hi is made again.
    float floatIn(float lo, float hi)
    {
        if ((hi - lo) / 2 > 1.7014117e38f)
            return floatIn(lo / 2, hi / 2) * 2;
        float r;
        do
            r = float(step() - 1) * 4.656612873077393e-10f * (hi - lo) + lo;
        while (r >= hi);
        return r;
    }

private:
    static constexpr quint32 Modulus = 2147483647u;
    quint32 m_state;
};
