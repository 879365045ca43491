#include "storage_prep/platform/fake_atecc_bus.h"
#include "storage_prep/storage_prep.h"

// The test build of the tool: its disk is an image file and its crypto chip a
// simulator whose data block is a file beside it, both fixed when it is built.
namespace storage_prep {

StoragePlatform selectedPlatform()
{
    StoragePlatform platform;
    platform.drivePath = STORAGE_PREP_IMAGE_PATH;
    platform.i2cPath = STORAGE_PREP_CHIP_PATH;
    platform.openBlockDevice = openImageBlockDevice;
    platform.openI2cBus = openFakeAteccBus;
    platform.settleMilliseconds = 0;
    return platform;
}

} // namespace storage_prep
