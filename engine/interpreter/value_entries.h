// The value-stack entries of EVALIL and of the statement executor, as parallel arrays indexed
// from 1: a value, its kind (XK_..., instruction_interpreter.h), a reference (a variable, a row
// or a text block by kind) and the number of the deferred-error record that spoilt the value (0
// for none). Both evaluators derive from it beside the walk (instruction_walk.h), which keeps the
// stack's depth.
#ifndef ENGINE_INTERPRETER_VALUE_ENTRIES_H
#define ENGINE_INTERPRETER_VALUE_ENTRIES_H

#include <algorithm>
#include <cstdint>

#include "engine/interpreter/instruction_interpreter.h"
#include "engine/interpreter/instruction_walk.h"

class ValueEntries {
 protected:
  void setNumber(int32_t e, double v) {
    val_[e] = v;
    kind_[e] = XK_NUM;
    ref_[e] = -1;
    mark_[e] = 0;
  }
  void setSpoilt(int32_t e, int32_t mark) {
    val_[e] = 0.0;
    kind_[e] = XK_DEFERR;
    ref_[e] = -1;
    mark_[e] = mark;
  }
  void setText(int32_t e, int32_t blk, int32_t length) {
    val_[e] = length;
    kind_[e] = XK_TEXT;
    ref_[e] = blk;
    mark_[e] = 0;
  }
  void copyEntry(int32_t to, int32_t from) {
    val_[to] = val_[from];
    kind_[to] = kind_[from];
    ref_[to] = ref_[from];
    mark_[to] = mark_[from];
  }
  bool isText(int32_t e) const { return kind_[e] == XK_TEXT; }
  // The largest mark of entries first..first+n-1: the error that an operation on them carries.
  int32_t mergedMark(int32_t first, int32_t n) const {
    int32_t m = 0;
    for (int32_t e = first; e < first + n; ++e) m = std::max(m, mark_[e]);
    return m;
  }

  double val_[kWalkStackMax + 2] = {};
  int32_t kind_[kWalkStackMax + 2] = {};
  int32_t ref_[kWalkStackMax + 2] = {};
  int32_t mark_[kWalkStackMax + 2] = {};
};

#endif
