// Failures on demand: the system-call layer that the fault tests link in
// place of the library's own fails the Nth call of a kind with a chosen
// errno, makes a read or write short, runs out of memory there, or first
// does what another process might do at that moment.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

namespace testing_support::fault {

enum class Call {
    open, read, write, fsync, close, lseek, fstat, fstatat, unlink, link, rename, readlink, pathconf, fchmod, fchown,
    flock, fcntl, mmap, munmap, sync_file_range, writev, exchange,
};
inline constexpr std::size_t call_kinds = 22;
const char* name(Call call);

struct Plan {
    Call call;
    int nth; // counted from 1 since arm()
    int error; // the errno; 0 with `short_transfer`
    bool short_transfer = false; // a read or write that moves half the bytes
    bool out_of_memory = false; // the call throws std::bad_alloc
    // Done just before the call, which then runs as usual (error 0).
    std::function<void()> before = {};
};

// Counts the calls from now on, and fails the one the plan names.
void arm(const Plan& plan);
// Besides the plan, every call of the kind fails with the errno, until
// count_only().
void fail_every(Call call, int error);
// Besides the plan, `act` is done before every call of the kind, until
// count_only().
void before_every(Call call, std::function<void()> act);
// Counts from now on without failing any.
void count_only();
// True once the planned call has failed.
bool fired();
std::array<int, call_kinds> counts();

} // namespace testing_support::fault
