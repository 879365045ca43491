// Runs a fuzz target's input function once per file named on the command
// line, walking folders in name order, so a corpus replays without libFuzzer.
// Any fault shows as the sanitizer's report or an abort; a clean run exits 0.
// As under libFuzzer's malloc limit, a single allocation of more than 1 GiB
// is a fault: a few bytes of input must not ask for that much memory.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

constexpr std::size_t AllocationLimit = std::size_t(1) << 30;

void *allocateOrNull(std::size_t size) noexcept
{
    if (size > AllocationLimit) {
        std::fprintf(stderr, "allocation of %zu bytes is over the replay's limit of %zu\n", size, AllocationLimit);
        std::abort();
    }
    return std::malloc(size ? size : 1);
}

void *allocate(std::size_t size)
{
    if (void *p = allocateOrNull(size))
        return p;
    throw std::bad_alloc();
}

} // namespace

// Every form that the deletes below free, the non-throwing ones too (the
// standard library's temporary buffers use them): under AddressSanitizer a
// block from its own operator new freed here is a mismatch.
void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocateOrNull(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocateOrNull(size); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

bool replay(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's length, so a read past its end is seen.
    std::vector<uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s file-or-folder...\n", argv[0]);
        return 2;
    }
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::vector<std::filesystem::path> files;
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(arg, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            if (files.empty()) {
                std::fprintf(stderr, "%s holds no input\n", argv[i]);
                return 1;
            }
        } else {
            files.push_back(arg);
        }
        for (const auto &file : files) {
            if (!replay(file))
                return 1;
            ++count;
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}
