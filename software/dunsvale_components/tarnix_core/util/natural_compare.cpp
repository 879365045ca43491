#include "tarnix_core/util/natural_compare.h"

namespace Tarnix {

namespace {

inline bool isSpace(ushort c)
{
    return c != 0 && QChar(c).isSpace();
}

inline bool isDigit(ushort c)
{
    return c != 0 && QChar(c).isDigit();
}

struct PassOrder
{
    bool spaceAware;
    bool less(ushort x, ushort y) const
    {
        if (spaceAware) {
            const bool xs = isSpace(x);
            const bool ys = isSpace(y);
            if (xs != ys)
                return !xs;
        }
        return x < y;
    }
};

int compare(const ushort* a, const ushort* b, bool foldCase)
{
    for (;;) {
        bool skipped = false;
        while (isSpace(*a) && isSpace(*b)) {
            ++a;
            ++b;
            skipped = true;
        }
        const PassOrder order{skipped};

        if (isDigit(*a) && isDigit(*b)) {
            if (*a == '0' || *b == '0') {
                for (;;) {
                    const bool da = isDigit(*a);
                    const bool db = isDigit(*b);
                    if (!da && !db)
                        break;
                    if (!da)
                        return -1;
                    if (!db)
                        return 1;
                    if (order.less(*a, *b))
                        return -1;
                    if (order.less(*b, *a))
                        return 1;
                    ++a;
                    ++b;
                }
            } else {
                int bias = 0;
                for (;;) {
                    const bool da = isDigit(*a);
                    const bool db = isDigit(*b);
                    if (!da && !db) {
                        if (bias != 0)
                            return bias;
                        break;
                    }
                    if (!da)
                        return -1;
                    if (!db)
                        return 1;
                    if (bias == 0) {
                        if (order.less(*a, *b))
                            bias = -1;
                        else if (order.less(*b, *a))
                            bias = 1;
                    }
                    ++a;
                    ++b;
                }
            }
        }

        if (*a == 0 && *b == 0)
            return 0;
        const ushort ca = foldCase ? QChar(*a).toUpper().unicode() : *a;
        const ushort cb = foldCase ? QChar(*b).toUpper().unicode() : *b;
        if (order.less(ca, cb))
            return -1;
        if (order.less(cb, ca))
            return 1;
        ++a;
        ++b;
    }
}

} // namespace

int naturalCompare(const QString& a, const QString& b)
{
    return compare(a.utf16(), b.utf16(), false);
}

int naturalCompareNoCase(const QString& a, const QString& b)
{
    return compare(a.utf16(), b.utf16(), true);
}

} // namespace Tarnix
