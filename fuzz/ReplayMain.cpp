// Runs a fuzz target over inputs kept on disk, the way CI replays the
// corpora: every file named on the command line, and every file of every
// folder named (in name order), is given to the target once. A fault ends
// the process under the sanitizers; a run without a single input fails too,
// so that a lost corpus cannot pass for a clean one.
//
// Memory is held to the fuzzer's own limits: no single allocation above
// kMemoryLimitMb (the sanitizer refuses it), and the process ends, naming
// its input, once its resident memory passes the same figure.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// libFuzzer's defaults for -rss_limit_mb and -malloc_limit_mb.
constexpr long kMemoryLimitMb = 2048;

// The sanitizer's options before ASAN_OPTIONS: the allocation limit, the
// same figure.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=2048"; }

namespace fs = std::filesystem;

namespace {

std::mutex currentMutex;
std::string current;

long residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// Looks at the resident memory a few times a second while inputs run.
void watchMemory() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (residentMb() > kMemoryLimitMb) {
            std::lock_guard<std::mutex> lock(currentMutex);
            std::fprintf(stderr, "replay: %s takes more than %ld MB\n", current.c_str(), kMemoryLimitMb);
            std::_Exit(3);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            std::vector<fs::path> files;
            for (const fs::directory_entry& entry : fs::directory_iterator(path, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(path, ec)) {
            inputs.push_back(path);
        } else {
            std::fprintf(stderr, "replay: no input at %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    std::thread(watchMemory).detach();
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
            return 2;
        }
        // Printed before the run, so that a fault names its input.
        std::printf("replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
        std::fflush(stdout);
        {
            std::lock_guard<std::mutex> lock(currentMutex);
            current = path.string();
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs, no fault\n", inputs.size());
    return 0;
}
