#include "gui/engine_state.h"

#include <cstdlib>

#include "tarpf.h"

EngineState::~EngineState() {
  reset();
}

bool EngineState::start(const HOSTCALLBACKS &callbacks) {
  reset();
  SETHOSTCALLBACKS(&callbacks);
  state_ = static_cast<TPOTYPE *>(std::calloc(1, static_cast<size_t>(SIZEOFTPOTYPE())));
  if (!state_) return false;
  INIT(state_);
  // Model actions need the solver library's environment; without one they report its failure.
  CREATEZUNKA(state_);
  WNDPARAM(state_);
  return true;
}

void EngineState::attachWorkMemory(WORKAREA *memory, int64_t bytes) {
  work_ = memory;
  ATTACHWORKMEM(work_, state_, &bytes);
}

void EngineState::reset() {
  if (!state_) return;
  FREELIBRARY(state_);
  DELETEZUNKA(state_);
  // The database log-in texts are not left behind in freed memory.
  WIPEDBLOGIN(state_);
  std::free(state_);
  state_ = nullptr;
  work_ = nullptr;
}
