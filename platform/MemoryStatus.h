// How much memory a computation may still take, asked before runs that store a lot and before large
// grids are allocated. Values are in bytes; an unbounded quantity is +infinity.
#pragma once

namespace tv {

struct TMemoryStatus {
    // What can still be committed: available physical memory plus free swap.
    long double AvailPageFile = 0;
    // What this process may still map: the smaller of its address-space limit left and its control
    // group's memory limit left, unbounded when neither is set.
    long double AvailVirtual = 0;
};

class MemoryStatusService {
public:
    virtual ~MemoryStatusService() = default;
    virtual TMemoryStatus Query() = 0;
};

// The installed service: the system's unless a test installed another.
MemoryStatusService& MemoryStatus();
// Installs a service (not owned; it must stay alive while installed); nullptr puts the system's back.
void SetMemoryStatusService(MemoryStatusService* service);

// A scriptable stand-in for tests: answers with Status.
class FakeMemoryStatus final : public MemoryStatusService {
public:
    TMemoryStatus Status;
    TMemoryStatus Query() override { return Status; }
};

} // namespace tv
