// The engine state of the graphical program: the state record, allocated as the engine asks and
// started with INIT after the host's callback table was handed over, and the work memory
// attached to it. The record is freed (credentials wiped first) when the owner goes.
#ifndef GUI_ENGINE_STATE_H
#define GUI_ENGINE_STATE_H

#include <cstdint>

#include "tarpf.h"

struct TPOTYPE;

class EngineState {
 public:
  EngineState() = default;
  ~EngineState();
  EngineState(const EngineState &) = delete;
  EngineState &operator=(const EngineState &) = delete;

  // Hands `callbacks` to the engine, allocates and starts a record (INIT, the solver library's
  // environment, then WNDPARAM) and returns true; false when the record cannot be allocated. A
  // second call replaces the record.
  bool start(const HOSTCALLBACKS &callbacks);
  // Attaches `bytes` of work memory at `memory` (owned by the caller, 8-byte aligned).
  void attachWorkMemory(WORKAREA *memory, int64_t bytes);

  // Frees the record (user library and solver environment first); nothing when none.
  void reset();

  TPOTYPE *state() const { return state_; }
  WORKAREA *work() const { return work_; }

 private:
  TPOTYPE *state_ = nullptr;
  WORKAREA *work_ = nullptr;
};

#endif
