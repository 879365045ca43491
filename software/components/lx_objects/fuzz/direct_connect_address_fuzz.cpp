// A typed direct connection address, as the address dialog hands it over:
// any text is either taken, with a port the network layer can open, or
// refused; a text taken once is added and removed again.

#include "lx_objects/direct_connect_addresses.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const bool valid = DirectConnectAddresses::isValidAddress(text);
    DirectConnectAddresses set;
    if (set.canAdd(text) != valid)
        std::abort();
    if (valid) {
        const int colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0 && text.mid(colon + 1).toUInt() > 65535)
            std::abort();
        set.add(text);
        if (set.canAdd(text) || !set.canRemove(text))
            std::abort();
    }
    return 0;
}
