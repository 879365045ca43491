/*
 * Picks the StoragePlatform defaults, so the tool opens the Linux devices.
 */
#include "storage_prep/storage_prep.h"

namespace storage_prep {

StoragePlatform selectedPlatform()
{
    return StoragePlatform{};
}

} // namespace storage_prep
