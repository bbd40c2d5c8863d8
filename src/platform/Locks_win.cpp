#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "Locks.h"

namespace {

// Both types are one pointer, which the declarations in Locks.h stand for.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

PSRWLOCK SlimLock(void*& lock) { return reinterpret_cast<PSRWLOCK>(&lock); }

} // namespace

void TMutex::lock() { AcquireSRWLockExclusive(SlimLock(Lock)); }

bool TMutex::try_lock() { return TryAcquireSRWLockExclusive(SlimLock(Lock)) != 0; }

void TMutex::unlock() { ReleaseSRWLockExclusive(SlimLock(Lock)); }

void TConditionVariable::wait(std::unique_lock<TMutex>& lock) {
  SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&Condition), SlimLock(lock.mutex()->Lock), INFINITE,
                            0);
}

void TConditionVariable::notify_one() noexcept { WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&Condition)); }

void TConditionVariable::notify_all() noexcept {
  WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&Condition));
}
