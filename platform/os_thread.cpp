// One-shot worker threads on POSIX threads. Completion is signalled through an event (not only
// by the thread's end) so that a join sees the result exactly as the worker stored it.
#include "platform/os_thread.h"

#include <atomic>
#include <new>

#include "platform/os_object.h"

namespace {

// Runs a routine on its own thread and hands its result back through a shared ThreadHandle record.
// os_thread_start creates the completion event before the thread, because the worker sets it; the
// worker stores the result and only then sets the event. os_thread_join waits for the event, then
// for the thread, and closes both handles. The record must outlive the worker, which reaches it by
// pointer.
std::atomic<uint32_t> next_thread_id{1};

void *run_worker(void *record) {
  os_thread_entry(static_cast<ThreadHandle *>(record));
  return nullptr;
}

OsThreadObject *start_thread(ThreadHandle *record) {
  auto *thread = new (std::nothrow) OsThreadObject;
  if (!thread) return nullptr;
  thread->kind = OsObjectKind::kThread;
  thread->joined = false;
  if (pthread_create(&thread->thread, nullptr, run_worker, record) == 0) return thread;
  delete thread;
  return nullptr;
}

}  // namespace

void os_thread_object_close(OsThreadObject *thread) {
  if (!thread->joined) pthread_detach(thread->thread);
  delete thread;
}

int os_thread_start(ThreadHandle *record, void * /*unused*/, OsThreadRoutine routine,
                    void *argument) {
  if (!record) return 1;
  record->thread = nullptr;
  record->done_event = nullptr;
  record->routine = routine;
  record->argument = argument;
  os_event_create(&record->done_event);
  // os_event_create returns 0 even when no event was made, so the handle itself is tested.
  if (!record->done_event) return 1;
  OsThreadObject *thread = start_thread(record);
  if (!thread) {
    os_handle_close(&record->done_event);
    return 1;
  }
  record->thread = thread;
  record->thread_id = next_thread_id.fetch_add(1);
  return 0;
}

unsigned os_thread_entry(ThreadHandle *record) {
  record->result = record->routine ? record->routine(record->argument) : 0;
  os_event_set(&record->done_event);
  return 0;
}

int os_thread_join(ThreadHandle *record, intptr_t *result) {
  if (!record) return 1;
  int status = 0;
  if (record->thread) {
    auto *event = static_cast<OsEventObject *>(record->done_event);
    if (!event || os_event_await(event) != kOsWaitSignalled) status = 1;
    auto *thread = static_cast<OsThreadObject *>(record->thread);
    // The join also lets the worker finish inside os_event_set before the event is closed;
    // `joined` then keeps os_thread_object_close from detaching the same thread.
    if (status == 0 && pthread_join(thread->thread, nullptr) == 0) thread->joined = true;
    if (status == 0 && result) *result = record->result;
  }
  os_handle_close(&record->done_event);
  os_handle_close(&record->thread);
  return status;
}
