#pragma once

#include <cstdint>

// The records of the minidump layout that the crash dumps use, so that the usual minidump tools
// can read them.
namespace Os::Minidump {

// Minidump records, laid out as the format defines them (4-byte packing).
#pragma pack(push, 4)
struct MdLocation
{
    uint32_t dataSize;
    uint32_t rva;
};
struct MdMemoryDescriptor
{
    uint64_t start;
    MdLocation memory;
};
struct MdHeader
{
    uint32_t signature;
    uint32_t version;
    uint32_t streamCount;
    uint32_t directoryRva;
    uint32_t checksum;
    uint32_t timeDateStamp;
    uint64_t flags;
};
struct MdDirectory
{
    uint32_t streamType;
    MdLocation location;
};
struct MdThread
{
    uint32_t threadId;
    uint32_t suspendCount;
    uint32_t priorityClass;
    uint32_t priority;
    uint64_t teb;
    MdMemoryDescriptor stack;
    MdLocation context;
};
struct MdException
{
    uint32_t threadId;
    uint32_t alignment;
    uint32_t code;
    uint32_t flags;
    uint64_t record;
    uint64_t address;
    uint32_t parameterCount;
    uint32_t unusedAlignment;
    uint64_t parameters[15];
    MdLocation context;
};
struct MdSystemInfo
{
    uint16_t processorArchitecture;
    uint16_t processorLevel;
    uint16_t processorRevision;
    uint8_t processorCount;
    uint8_t productType;
    uint32_t majorVersion;
    uint32_t minorVersion;
    uint32_t buildNumber;
    uint32_t platformId;
    uint32_t csdVersionRva;
    uint16_t suiteMask;
    uint16_t reserved2;
    uint8_t cpu[24];
};
struct MdModule
{
    uint64_t base;
    uint32_t size;
    uint32_t checksum;
    uint32_t timeDateStamp;
    uint32_t nameRva;
    uint32_t versionInfo[13];
    MdLocation cvRecord;
    MdLocation miscRecord;
    uint64_t reserved0;
    uint64_t reserved1;
};
struct MdContextAmd64
{
    uint64_t home[6];
    uint32_t contextFlags;
    uint32_t mxCsr;
    uint16_t cs, ds, es, fs, gs, ss;
    uint32_t eflags;
    uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
    uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
    uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    uint64_t rip;
    uint8_t floatSave[512];
    uint8_t vectorRegisters[26 * 16];
    uint64_t vectorControl;
    uint64_t debugControl;
    uint64_t lastBranchToRip;
    uint64_t lastBranchFromRip;
    uint64_t lastExceptionToRip;
    uint64_t lastExceptionFromRip;
};
// The first form of the misc-info stream: debuggers take the process id from it.
struct MdMiscInfo
{
    uint32_t sizeOfInfo;
    uint32_t flags1;
    uint32_t processId;
    uint32_t processCreateTime;
    uint32_t processUserTime;
    uint32_t processKernelTime;
};
#pragma pack(pop)

static_assert(sizeof(MdHeader) == 32, "minidump header");
static_assert(sizeof(MdDirectory) == 12, "minidump directory");
static_assert(sizeof(MdThread) == 48, "minidump thread");
static_assert(sizeof(MdException) == 168, "minidump exception stream");
static_assert(sizeof(MdSystemInfo) == 56, "minidump system info");
static_assert(sizeof(MdModule) == 108, "minidump module");
static_assert(sizeof(MdContextAmd64) == 1232, "AMD64 context");
static_assert(sizeof(MdMiscInfo) == 24, "minidump misc info");

constexpr uint32_t MD_SIGNATURE = 0x504D444Du; // "MDMP"
constexpr uint32_t MD_VERSION = 0xA793u;
constexpr uint32_t STREAM_THREAD_LIST = 3;
constexpr uint32_t STREAM_MODULE_LIST = 4;
constexpr uint32_t STREAM_MEMORY_LIST = 5;
constexpr uint32_t STREAM_EXCEPTION = 6;
constexpr uint32_t STREAM_SYSTEM_INFO = 7;
constexpr uint32_t STREAM_MISC_INFO = 15;
constexpr uint32_t MISC1_PROCESS_ID = 0x1u;
// Lines of /proc/<pid>/maps, as the Linux extension of the format defines it.
constexpr uint32_t STREAM_LINUX_MAPS = 0x47670009u;
constexpr uint32_t PLATFORM_LINUX = 0x8201u;
constexpr uint32_t CONTEXT_AMD64_FULL = 0x0010000Bu; // control, integer and floating point
constexpr uint32_t CPU_AMD64 = 9;
// Code-view record of an ELF module: "BpEL" then the build id.
constexpr uint32_t CV_ELF_BUILD_ID = 0x4270454Cu;

} // namespace Os::Minidump
