#include "storage_prep/storage_prep.h"

int main()
{
    storage_prep::StoragePrep tool(storage_prep::selectedPlatform());
    return tool.run();
}
