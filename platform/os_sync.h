// Locks, events, deadlines and sleep: the operating-system layer the solver library waits and
// guards with, on POSIX threads. A lock is a re-entrant critical section owned by the caller; an
// event is an auto-reset signal held through an `OsHandle`. Every routine reports misuse (a NULL
// argument) by its return value and never blocks or crashes on it.
#ifndef PLATFORM_OS_SYNC_H
#define PLATFORM_OS_SYNC_H

#include <pthread.h>

#include <cstdint>

// A critical section: re-entrant for its owning thread, spins briefly before it blocks.
struct OsLock {
  pthread_mutex_t mutex;
};

// An operating-system object (event or thread) behind an opaque handle.
struct OsObject;
typedef OsObject *OsHandle;

// A point in wall-clock time, in whole seconds since 1970-01-01 00:00 UTC.
struct OsDeadline {
  int64_t seconds;
  int32_t subsecond;  // always 0
};

// Results of the event waits.
constexpr int kOsWaitSignalled = 0;
constexpr int kOsWaitTimedOut = 1;
constexpr int kOsWaitFailed = 5;
constexpr int kOsWaitBadArgument = 6;

// Prepares `lock` for use. Returns 0, or 1 when `lock` is NULL or the system refused.
int os_lock_init(OsLock *lock);
// Enters, leaves or deletes the lock. Each returns 1 when given NULL, else 0.
int os_lock_enter(OsLock *lock);
int os_lock_leave(OsLock *lock);
int os_lock_delete(OsLock *lock);

// Creates an unnamed auto-reset event, not signalled, and stores its handle in `*event` (NULL
// when the system refused). Returns 1 when `event` is NULL, else 0.
int os_event_create(OsHandle *event);
// Signals the event: releases one waiter, or the next wait if none waits. Returns 1 when the
// pointer or the event is NULL, else 0.
int os_event_set(OsHandle *event);
// Closes an event or thread handle. Returns 1 when the pointer or the handle is NULL, else 0.
// The variable is cleared so that a second close reports 1 instead of touching freed memory.
int os_handle_close(OsHandle *handle);

// The wait half of a condition. The caller holds `lock`; the event is reset (a signal given
// before the wait is discarded), the lock left, the event awaited without a limit and the lock
// entered again. Returns kOsWaitSignalled, kOsWaitFailed, or kOsWaitBadArgument for a NULL
// pointer, event or lock.
int os_event_wait(OsHandle *event, OsLock *lock);
// As os_event_wait, but gives up at `deadline` (whole seconds). Returns kOsWaitSignalled,
// kOsWaitTimedOut when the time ran out or none was left (the lock is held again in every case),
// kOsWaitFailed, or kOsWaitBadArgument for a NULL pointer, event, lock or deadline.
int os_event_timed_wait(OsHandle *event, OsLock *lock, const OsDeadline *deadline);

// Sets `deadline` (ignored when NULL) to the current wall-clock seconds plus `seconds`.
void os_deadline_init(OsDeadline *deadline, int seconds);
// Suspends the calling thread for `milliseconds` (nothing for zero or less).
void os_sleep(int milliseconds);

#endif
