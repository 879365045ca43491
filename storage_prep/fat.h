#pragma once

#include <cstdint>
#include <vector>

class ProgressHandler;

namespace storage_prep {

// Writes an empty FAT16 or FAT32 file system into partition `partitionIndex`
// of an open drive (GPT when valid, else MBR). fatType 0 and clusterBytes 0
// choose automatically. Progress is set on the caller's stage, which this ends.
bool formatFat(int fd, uint32_t partitionIndex, uint32_t fatType, uint32_t clusterBytes, const char *label,
               ProgressHandler *progress);

// A classic MBR with up to four partitions, the list ending at its first 0:
// a positive size is a percentage of the space behind the first partition's
// start, a negative one a count of KiB.
bool writeMbr(int fd, const std::vector<int32_t> &sizes);

} // namespace storage_prep
