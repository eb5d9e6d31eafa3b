// The generating engine with access to the engine's copy of the loaded model, for the tests of
// that copy and of the displays that read it.
#ifndef TESTS_ENGINE_DISPLAY_GENERATED_COPY_H
#define TESTS_ENGINE_DISPLAY_GENERATED_COPY_H

#include "engine/core/workmem.h"
#include "tests/engine/generating_engine.h"

class GeneratedCopy : public GeneratingEngine {
 protected:
  // Element i of copy array k.
  int32_t copyInt(int32_t k, int32_t i) const {
    return getBlkInt(e.work, e.tpo, e.tpo->PULLBLK[k], i);
  }
  double copyDbl(int32_t k, int32_t i) const {
    return getBlkDbl(e.work, e.tpo, e.tpo->PULLBLK[k], i);
  }
};

#endif
