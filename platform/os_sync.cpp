// Locks, events, deadlines and sleep on POSIX threads. A lock is a recursive mutex (a critical
// section may be re-entered by its owner) taken after a short spin, because the solver library
// holds it only for a list edit; an event is a flag with a condition variable.
#include "platform/os_sync.h"

#include <cerrno>
#include <ctime>
#include <new>

#include "platform/clock.h"
#include "platform/os_object.h"

namespace {

// Attempts to take a contended lock before blocking on it.
constexpr int kLockSpinCount = 4000;

// Tells an x86 core that it is in a spin loop; elsewhere the body is empty and os_lock_enter
// retries at once.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Gives null for a null handle and for a thread's handle, so os_event_set and the waits report a
// bad argument instead of casting to the wrong type.
OsEventObject *event_of(OsHandle handle) {
  if (!handle || handle->kind != OsObjectKind::kEvent) return nullptr;
  return static_cast<OsEventObject *>(handle);
}

OsEventObject *new_event() {
  auto *event = new (std::nothrow) OsEventObject;
  if (!event) return nullptr;
  event->kind = OsObjectKind::kEvent;
  event->signalled = false;
  pthread_condattr_t attr;
  bool ready = pthread_condattr_init(&attr) == 0;
  // Must be the clock that monotonic_after_ms reads, because pthread_cond_timedwait compares its
  // absolute limit with this clock.
  ready = ready && pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0 &&
          pthread_cond_init(&event->cond, &attr) == 0;
  pthread_condattr_destroy(&attr);
  if (ready && pthread_mutex_init(&event->mutex, nullptr) == 0) return event;
  // `ready` still true means that only the mutex failed, so the condition variable exists and has
  // to be destroyed.
  if (ready) pthread_cond_destroy(&event->cond);
  delete event;
  return nullptr;
}

// No thread may still wait on or signal the event when it is deleted.
void delete_event(OsEventObject *event) {
  pthread_cond_destroy(&event->cond);
  pthread_mutex_destroy(&event->mutex);
  delete event;
}

void reset_event(OsEventObject *event) {
  pthread_mutex_lock(&event->mutex);
  event->signalled = false;
  pthread_mutex_unlock(&event->mutex);
}

// Carries nanoseconds into seconds, as tv_nsec must stay below 1000000000: at 10 s 900000000 ns,
// 1500 ms gives nanos = 1400000000, hence 12 s 400000000 ns.
timespec monotonic_after_ms(int64_t milliseconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t nanos = now.tv_nsec + (milliseconds % 1000) * 1000000;
  now.tv_sec += static_cast<time_t>(milliseconds / 1000 + nanos / 1000000000);
  now.tv_nsec = static_cast<long>(nanos % 1000000000);
  return now;
}

// Waits until the event is signalled or `milliseconds` have passed; consumes the signal.
int await_event_for(OsEventObject *event, int64_t milliseconds) {
  timespec until = monotonic_after_ms(milliseconds);
  int result = kOsWaitSignalled;
  pthread_mutex_lock(&event->mutex);
  // A condition variable may wake without a signal, so the flag decides; the limit is absolute and
  // is not extended by such wakes.
  while (!event->signalled) {
    int rc = pthread_cond_timedwait(&event->cond, &event->mutex, &until);
    if (rc == ETIMEDOUT) {
      // A signal that came in just as the time ran out still counts.
      result = event->signalled ? kOsWaitSignalled : kOsWaitTimedOut;
      break;
    }
    if (rc != 0) {
      result = kOsWaitFailed;
      break;
    }
  }
  if (result == kOsWaitSignalled) event->signalled = false;
  pthread_mutex_unlock(&event->mutex);
  return result;
}

}  // namespace

int os_lock_init(OsLock *lock) {
  if (!lock) return 1;
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return 1;
  int rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  if (rc == 0) rc = pthread_mutex_init(&lock->mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  return rc == 0 ? 0 : 1;
}

int os_lock_enter(OsLock *lock) {
  if (!lock) return 1;
  for (int i = 0; i < kLockSpinCount; ++i) {
    // The owner's trylock on a recursive mutex succeeds at once, so re-entry does not spin; each
    // entry needs its own leave.
    if (pthread_mutex_trylock(&lock->mutex) == 0) return 0;
    spin_pause();
  }
  pthread_mutex_lock(&lock->mutex);
  return 0;
}

int os_lock_leave(OsLock *lock) {
  if (!lock) return 1;
  pthread_mutex_unlock(&lock->mutex);
  return 0;
}

int os_lock_delete(OsLock *lock) {
  if (!lock) return 1;
  pthread_mutex_destroy(&lock->mutex);
  return 0;
}

int os_event_create(OsHandle *event) {
  if (!event) return 1;
  *event = new_event();
  return 0;
}

int os_event_set(OsHandle *event) {
  OsEventObject *object = event ? event_of(*event) : nullptr;
  if (!object) return 1;
  pthread_mutex_lock(&object->mutex);
  object->signalled = true;
  pthread_cond_signal(&object->cond);
  pthread_mutex_unlock(&object->mutex);
  return 0;
}

int os_handle_close(OsHandle *handle) {
  if (!handle || !*handle) return 1;
  OsObject *object = *handle;
  *handle = nullptr;
  // OsObject has no virtual destructor, so the kind picks the type through which the object is
  // deleted.
  if (object->kind == OsObjectKind::kEvent)
    delete_event(static_cast<OsEventObject *>(object));
  else
    os_thread_object_close(static_cast<OsThreadObject *>(object));
  return 0;
}

int os_event_await(OsEventObject *event) {
  int result = kOsWaitSignalled;
  pthread_mutex_lock(&event->mutex);
  while (!event->signalled) {
    if (pthread_cond_wait(&event->cond, &event->mutex) != 0) {
      result = kOsWaitFailed;
      break;
    }
  }
  if (result == kOsWaitSignalled) event->signalled = false;
  pthread_mutex_unlock(&event->mutex);
  return result;
}

// The caller must have entered `lock` exactly once: a single leave does not free a recursive lock
// entered twice.
int os_event_wait(OsHandle *event, OsLock *lock) {
  OsEventObject *object = event ? event_of(*event) : nullptr;
  if (!object || !lock) return kOsWaitBadArgument;
  // Reset while the lock is still held: a setter that takes the same lock can signal only after
  // this, and the flag keeps its signal even if it comes before the wait begins.
  reset_event(object);
  os_lock_leave(lock);
  int result = os_event_await(object);
  os_lock_enter(lock);
  return result;
}

int os_event_timed_wait(OsHandle *event, OsLock *lock, const OsDeadline *deadline) {
  OsEventObject *object = event ? event_of(*event) : nullptr;
  if (!object || !lock || !deadline) return kOsWaitBadArgument;
  reset_event(object);
  os_lock_leave(lock);
  // The wall-clock deadline becomes a span here: deadline 100 at second 97 waits 3000 ms on the
  // monotonic clock, so later changes to the system time do not matter.
  int64_t seconds_left = deadline->seconds - platform::wall_clock().seconds;
  int result = kOsWaitTimedOut;
  if (seconds_left > 0) result = await_event_for(object, seconds_left * 1000);
  os_lock_enter(lock);
  return result;
}

void os_deadline_init(OsDeadline *deadline, int seconds) {
  if (!deadline) return;
  deadline->seconds = platform::wall_clock().seconds + seconds;
  deadline->subsecond = 0;
}

void os_sleep(int milliseconds) {
  platform::sleep_ms(milliseconds);
}
