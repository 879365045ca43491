/*
 * Orders universe keys by kind, then only by fields that kind streams, so a leftover port cannot
 * separate two DMX keys.
 */
#include "lx_objects/universe.h"

bool UniverseKey::less(const UniverseKey &a, const UniverseKey &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    switch (a.kind) {
    case Kinet:
    case WvkDmx:
    case WvkSdi:
        return a.number != b.number ? a.number < b.number : a.port < b.port;
    case TemDmx:
    case Dali:
        return a.number < b.number;
    default:
        return quint16(a.number) < quint16(b.number);
    }
}
