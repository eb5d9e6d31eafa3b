// Locks, events, deadlines and worker threads of the operating-system layer.
#include "platform/os_sync.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/os_thread.h"

namespace {

// The calls report by return value: 0 for success, 1 for a refused argument.
TEST(OsLock, NullArgumentsReturnOne) {
  EXPECT_EQ(os_lock_init(nullptr), 1);
  EXPECT_EQ(os_lock_enter(nullptr), 1);
  EXPECT_EQ(os_lock_leave(nullptr), 1);
  EXPECT_EQ(os_lock_delete(nullptr), 1);
}

// One thread enters twice and leaves twice, so each enter needs its own leave. With a lock that is
// not recursive the second enter would fail or block for ever.
TEST(OsLock, OwnerMayEnterAgain) {
  OsLock lock;
  ASSERT_EQ(os_lock_init(&lock), 0);
  EXPECT_EQ(os_lock_enter(&lock), 0);
  EXPECT_EQ(os_lock_enter(&lock), 0);
  EXPECT_EQ(os_lock_leave(&lock), 0);
  EXPECT_EQ(os_lock_leave(&lock), 0);
  EXPECT_EQ(os_lock_delete(&lock), 0);
}

TEST(OsEvent, NullArguments) {
  OsHandle none = nullptr;
  OsLock lock;
  OsDeadline deadline{0, 0};
  ASSERT_EQ(os_lock_init(&lock), 0);
  EXPECT_EQ(os_event_create(nullptr), 1);
  EXPECT_EQ(os_event_set(nullptr), 1);
  // A null pointer to a handle and a handle that is itself null are both refused, hence the pairs
  // of calls.
  EXPECT_EQ(os_event_set(&none), 1);
  EXPECT_EQ(os_handle_close(nullptr), 1);
  EXPECT_EQ(os_handle_close(&none), 1);
  // The lock is initialised but not entered here, so a bad argument has to be found before any
  // waiting starts.
  EXPECT_EQ(os_event_wait(&none, &lock), kOsWaitBadArgument);
  EXPECT_EQ(os_event_timed_wait(&none, &lock, &deadline), kOsWaitBadArgument);
  OsHandle event = nullptr;
  ASSERT_EQ(os_event_create(&event), 0);
  EXPECT_EQ(os_event_wait(&event, nullptr), kOsWaitBadArgument);
  EXPECT_EQ(os_event_timed_wait(&event, &lock, nullptr), kOsWaitBadArgument);
  EXPECT_EQ(os_handle_close(&event), 0);
  EXPECT_EQ(os_handle_close(&event), 1);  // closed handles are cleared
  os_lock_delete(&lock);
}

// Whether another thread could take the lock right now.
bool lock_is_free_for_others(OsLock *lock) {
  // The probe needs a thread of its own: the owner may enter the lock again, so trying it from the
  // calling thread would succeed even while it is held.
  ThreadHandle probe{};
  auto try_take = [](void *arg) -> intptr_t {
    auto *l = static_cast<OsLock *>(arg);
    if (pthread_mutex_trylock(&l->mutex) != 0) return 0;
    // Gives the lock back at once, so that probing leaves it as it was found.
    pthread_mutex_unlock(&l->mutex);
    return 1;
  };
  // Neither answer of the probe, so a join that delivers no result does not read as free.
  intptr_t free_for_others = -1;
  EXPECT_EQ(os_thread_start(&probe, nullptr, try_take, lock), 0);
  EXPECT_EQ(os_thread_join(&probe, &free_for_others), 0);
  return free_for_others == 1;
}

// The lock is held again on return even when no time was left, and a signal given before the
// wait began is discarded.
TEST(OsEvent, PastDeadlineTimesOutAtOnceAndHoldsTheLock) {
  OsLock lock;
  OsHandle event = nullptr;
  ASSERT_EQ(os_lock_init(&lock), 0);
  ASSERT_EQ(os_event_create(&event), 0);
  OsDeadline past;
  os_deadline_init(&past, -5);
  EXPECT_EQ(past.subsecond, 0);
  os_lock_enter(&lock);
  os_event_set(&event);
  EXPECT_EQ(os_event_timed_wait(&event, &lock, &past), kOsWaitTimedOut);
  EXPECT_FALSE(lock_is_free_for_others(&lock));
  os_lock_leave(&lock);
  // One leave is enough to free the lock, so the timed wait took it back exactly once.
  EXPECT_TRUE(lock_is_free_for_others(&lock));
  os_handle_close(&event);
  os_lock_delete(&lock);
}

// Shared by the waiter and its worker; the worker is joined before the event and lock are
// destroyed.
struct Condition {
  OsLock lock;
  OsHandle event = nullptr;
};

// Signals the condition once the waiter has released the lock inside its wait.
intptr_t signal_under_lock(void *arg) {
  auto *c = static_cast<Condition *>(arg);
  os_lock_enter(&c->lock);
  os_event_set(&c->event);
  os_lock_leave(&c->lock);
  return 0;
}

TEST(OsEvent, WaitsReleaseTheLockAndWakeOnSignal) {
  Condition c;
  ASSERT_EQ(os_lock_init(&c.lock), 0);
  ASSERT_EQ(os_event_create(&c.event), 0);
  OsDeadline later;
  os_deadline_init(&later, 60);
  for (bool timed : {false, true}) {
    ThreadHandle worker{};
    // Taken before the worker starts, so the worker blocks until the wait releases the lock.
    // Otherwise the signal could come before the wait and be discarded, and the untimed wait would
    // never end.
    os_lock_enter(&c.lock);
    ASSERT_EQ(os_thread_start(&worker, nullptr, signal_under_lock, &c), 0);
    int rc =
        timed ? os_event_timed_wait(&c.event, &c.lock, &later) : os_event_wait(&c.event, &c.lock);
    EXPECT_EQ(rc, kOsWaitSignalled) << timed;
    os_lock_leave(&c.lock);
    // Joined in each round, so no worker of the first round can signal the event during the
    // second.
    EXPECT_EQ(os_thread_join(&worker, nullptr), 0);
  }
  os_handle_close(&c.event);
  os_lock_delete(&c.lock);
}

// Reads its input through the pointer, so the caller's int must live until the join: 21 gives 42.
intptr_t answer(void *arg) {
  return *static_cast<int *>(arg) * 2;
}

TEST(OsThread, JoinCollectsTheResultAndClosesHandles) {
  int input = 21;
  ThreadHandle worker{};
  ASSERT_EQ(os_thread_start(&worker, nullptr, answer, &input), 0);
  EXPECT_NE(worker.thread, nullptr);
  EXPECT_NE(worker.done_event, nullptr);
  intptr_t result = 0;
  EXPECT_EQ(os_thread_join(&worker, &result), 0);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(worker.thread, nullptr);
  EXPECT_EQ(worker.done_event, nullptr);
}

// A record with an event but no thread: the join still closes the event and succeeds, but has no
// result to store, so the 7 stays.
TEST(OsThread, JoinOfUnstartedRecordLeavesResultAlone) {
  ThreadHandle record{};
  ASSERT_EQ(os_event_create(&record.done_event), 0);
  intptr_t result = 7;
  EXPECT_EQ(os_thread_join(&record, &result), 0);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(record.done_event, nullptr);
  EXPECT_EQ(os_thread_join(nullptr, &result), 1);
}

TEST(OsSleep, SleepsAtLeastTheTimeAsked) {
  timespec before{}, after{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  os_sleep(20);
  os_sleep(-3);
  clock_gettime(CLOCK_MONOTONIC, &after);
  // The nanosecond difference may be negative, and the seconds make up for it: 1 s and
  // -980,000,000 ns give 1000 - 980 = 20 ms.
  double ms = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
  // Only a lower bound is checked, as the scheduler may delay the return by any amount; 0.1 ms is
  // left for clock granularity.
  EXPECT_GE(ms, 19.9);
}

}  // namespace
