#include "gui/engine_state.h"

#include <cstdlib>
#include <cstring>

#include "engine/commands/engine_entry.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/host/graphical_exports.h"
#include "engine/solve/solver_env.h"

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
  TARPHEAPSZ(state_, &bytes);
  INTMEM(work_, state_);
  // The engine's messages find the model's names and lines through the attached memory.
  state_->WORKADDR = work_;
}

void EngineState::reset() {
  if (!state_) return;
  FREELIBRARY(state_);
  DELETEZUNKA(state_);
  // The database log-in texts are not left behind in freed memory.
  explicit_bzero(state_->DBUSERID, sizeof state_->DBUSERID);
  explicit_bzero(state_->DBPASSWD, sizeof state_->DBPASSWD);
  std::free(state_);
  state_ = nullptr;
  work_ = nullptr;
}
