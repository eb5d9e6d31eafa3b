// The diagnostic sink: one process-wide slot guarded by a mutex, so that a sink sees whole texts
// even when several threads report at once.
#include "core/diag_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct SinkSlot {
  std::mutex lock;
  DiagSink sink = nullptr;
  void *user_data = nullptr;
};

SinkSlot &slot() {
  static SinkSlot s;
  return s;
}

}  // namespace

void diag_set_sink(DiagSink sink, void *user_data) {
  SinkSlot &s = slot();
  std::lock_guard<std::mutex> guard(s.lock);
  s.sink = sink;
  s.user_data = user_data;
}

bool diag_has_sink() {
  SinkSlot &s = slot();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.sink != nullptr;
}

void diag_printf(const char *format, ...) {
  SinkSlot &s = slot();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.sink) return;
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(length) < sizeof small) {
    va_end(again);
    s.sink(small, s.user_data);
    return;
  }
  // A long text gets a block of its own; without memory it is dropped like any diagnostic
  // nobody can read.
  const size_t size = static_cast<size_t>(length) + 1;
  char *text = static_cast<char *>(std::malloc(size));
  if (text) {
    std::vsnprintf(text, size, format, again);
    s.sink(text, s.user_data);
    std::free(text);
  }
  va_end(again);
}
