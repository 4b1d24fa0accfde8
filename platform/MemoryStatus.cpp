/*
 * Answers how much memory is left from the kernel's text files and getrlimit, falling back to
 * defaults when a source cannot be read. Each Query reads the sources afresh, so the answer is a
 * snapshot and no reading is kept between calls. The two file readers report failure as -1, which
 * Query turns into zero or ignores. MemoryStatus hands out the installed service, or the built-in
 * one while the pointer is null.
 */
#include "platform/MemoryStatus.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace tv {

namespace {

constexpr long double Unbounded = std::numeric_limits<long double>::infinity();

// A "Key:   value kB" line of a /proc file in bytes, or -1 when missing.
long double ProcKilobytes(const char* file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    // The colon must follow the key directly, so a longer name that merely begins with it does not
    // match. A matching line without a number is passed over and the search goes on.
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() && line[key.size()] == ':') {
            std::istringstream fields(line.substr(key.size() + 1));
            long double kb = -1;
            if (fields >> kb)
                return kb * 1024;
        }
    return -1;
}

// A cgroup v2 number file of this process's group: its value, +infinity for "max", -1 when unreadable.
long double CgroupValue(const std::string& name) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line, path;
    while (std::getline(groups, line))
        if (line.compare(0, 3, "0::") == 0)
            path = line.substr(3);
    if (path.empty())
        return -1;
    std::ifstream in("/sys/fs/cgroup" + path + "/" + name);
    std::string text;
    if (!(in >> text))
        return -1;
    if (text == "max")
        return Unbounded;
    try {
        return std::stold(text);
    } catch (...) {
        return -1;
    }
}

class SystemMemoryStatus final : public MemoryStatusService {
public:
    TMemoryStatus Query() override {
        TMemoryStatus s;
        const long double available = ProcKilobytes("/proc/meminfo", "MemAvailable");
        const long double swap = ProcKilobytes("/proc/meminfo", "SwapFree");
        // The clamps keep the -1 of a missing line from being added as a byte count; it counts as
        // nothing available.
        s.AvailPageFile = std::max(0.0L, available) + std::max(0.0L, swap);

        long double space = Unbounded;
        rlimit limit{};
        if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            // An unreadable VmSize counts as 0 used, which leaves the whole limit as the answer.
            const long double used = std::max(0.0L, ProcKilobytes("/proc/self/status", "VmSize"));
            space = std::max(0.0L, static_cast<long double>(limit.rlim_cur) - used);
        }
        const long double max = CgroupValue("memory.max");
        const long double current = CgroupValue("memory.current");
        // The group narrows the result only when both numbers were read and the limit is finite.
        // Usage above the limit gives 0, not a negative amount.
        if (max >= 0 && max < Unbounded && current >= 0)
            space = std::min(space, std::max(0.0L, max - current));
        s.AvailVirtual = space;
        return s;
    }
};

SystemMemoryStatus SystemService;
MemoryStatusService* Installed = nullptr;

} // namespace

MemoryStatusService& MemoryStatus() {
    return Installed ? *Installed : SystemService;
}

void SetMemoryStatusService(MemoryStatusService* service) {
    Installed = service;
}

} // namespace tv
