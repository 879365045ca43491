// Writes the seed corpus of the partition-table fuzz target with the tool's
// own table writer: seeds <corpus folder>.

#include "storage_prep/gpt.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool image(const std::string &path, uint32_t sectors, const std::vector<storage_prep::PartitionSpec> &layout)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::vector<char> zeros(size_t(sectors) * 512);
        out.write(zeros.data(), std::streamsize(zeros.size()));
        if (!out)
            return false;
    }
    return storage_prep::rebuildPartitionTable(path, layout, storage_prep::openImageBlockDevice, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/gpt_fuzz";
    std::filesystem::create_directories(folder);
    bool ok = image(folder + "/two-partitions.img", 96, {{u"boot", 8}, {u"data", 16}});
    ok = image(folder + "/other-layout.img", 80, {{u"boot", 4}}) && ok;
    return ok ? 0 : 1;
}
