// loadScalarRow (see scalar_row.h). The statement executor records a row's tuple at position t
// of ROWTUPBLK as n, then the n index sets, then the n member numbers.
#include "engine/interpreter/scalar_row.h"

#include <algorithm>

#include "engine/core/model_tables.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"

bool loadScalarRow(const WORKAREA *work, const TPOTYPE *tpo, int32_t row,
                   std::vector<int32_t> *tuple, ScalarRowCode *code) {
  if (row < 1 || row > tpo->NROWS) return false;
  const int32_t start = blockIntAt(work, tpo, tpo->ROWIBLK[kRowTuple], row);
  const int32_t code_start = blockIntAt(work, tpo, tpo->ROWIBLK[kRowInt5], row);
  if (start < 1 || code_start < 1 || start > tpo->NROWTUP) return false;
  const int32_t n = blockIntAt(work, tpo, tpo->ROWTUPBLK, start);
  if (n < 0 || int64_t{start} + 2 * int64_t{n} > tpo->NROWTUP) return false;
  tuple->resize(static_cast<size_t>(n));
  for (int32_t c = 1; c <= n; ++c) {
    (*tuple)[static_cast<size_t>(c - 1)] = blockIntAt(work, tpo, tpo->ROWTUPBLK, start + n + c);
  }
  code->number = row;
  code->code_start = code_start;
  code->run = tuple->data();
  code->run_length = n;
  return true;
}

std::vector<int32_t> copyInstructionList(const WORKAREA *work, const TPOTYPE *tpo) {
  std::vector<int32_t> code(static_cast<size_t>(std::max(tpo->NUMINS, 0)));
  for (int32_t p = 1; p <= tpo->NUMINS; ++p) {
    code[static_cast<size_t>(p - 1)] = blockIntAt(work, tpo, tpo->INSBLK, p);
  }
  return code;
}
