// Internal: the objects behind an OsHandle. Events and threads share one handle type so that
// one close routine serves both, as the callers expect.
#ifndef PLATFORM_OS_OBJECT_H
#define PLATFORM_OS_OBJECT_H

#include <pthread.h>

#include "platform/os_sync.h"

enum class OsObjectKind { kEvent, kThread };

struct OsObject {
  OsObjectKind kind;
};

// An auto-reset event: `signalled` under `mutex`, waiters woken through `cond` (which runs on
// the monotonic clock so that setting the system time never shortens or stretches a wait).
struct OsEventObject : OsObject {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  bool signalled;
};

struct OsThreadObject : OsObject {
  pthread_t thread;
  bool joined;
};

// Waits for the event without a limit and consumes its signal. Returns 0, or kOsWaitFailed.
int os_event_await(OsEventObject *event);
// Releases a thread object: detaches the thread unless it was joined.
void os_thread_object_close(OsThreadObject *thread);

#endif
