// One-shot worker threads: start a routine on its own thread, then join it and collect the
// value it returned. A record belongs to the thread that starts and joins it; the worker writes
// only the result and then signals the completion event.
#ifndef PLATFORM_OS_THREAD_H
#define PLATFORM_OS_THREAD_H

#include <cstdint>

#include "platform/os_sync.h"

// The routine a worker runs: one pointer argument, a pointer-sized result.
typedef intptr_t (*OsThreadRoutine)(void *argument);

struct ThreadHandle {
  OsHandle thread;     // the running thread, NULL when none was started
  uint32_t thread_id;  // a number of this process, unique per started thread
  intptr_t result;     // what the routine returned
  OsThreadRoutine routine;
  void *argument;
  OsHandle done_event;  // signalled when the routine has returned
};

// Starts `routine(argument)` on a new thread with the default stack size; `unused` is ignored.
// Returns 0 when the thread runs, 1 when it could not be started (or `record` is NULL), in which
// case the record holds no thread and no event.
int os_thread_start(ThreadHandle *record, void *unused, OsThreadRoutine routine, void *argument);
// The body of a worker: runs the routine, stores its result, signals the completion event.
// Returns the thread's exit code, 0.
unsigned os_thread_entry(ThreadHandle *record);
// Waits for a started worker, stores its result through `result` (when not NULL), and closes
// the completion event and the thread handle, each when present (their fields are cleared).
// A record whose thread was never started leaves `result` untouched. Returns 0, or 1 when the
// wait failed or `record` is NULL.
int os_thread_join(ThreadHandle *record, intptr_t *result);

#endif
