// The expression decomposition's driver (see molecule_decompose.h).
#include "nlp/molecule_decompose.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/molecule_degree.h"
#include "nlp/molecule_fold.h"
#include "nlp/molecule_split.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

// Holds ZK_IPARAM_NLP_QUADCHK at 1 for its lifetime and puts the caller's value back.
class QuadraticCheckOn {
 public:
  explicit QuadraticCheckOn(SolverModel *model)
      : value_(model->nlp_params->nlp_quadchk), saved_(value_) {
    value_ = 1;
  }
  ~QuadraticCheckOn() { value_ = saved_; }
  QuadraticCheckOn(const QuadraticCheckOn &) = delete;
  QuadraticCheckOn &operator=(const QuadraticCheckOn &) = delete;

 private:
  int32_t &value_;
  int32_t saved_;
};

// Splits the quadratic rows of `list` below `rows` (rows appended meanwhile are not split) and
// flags those of them that `flags` covers when their split appended constraint rows.
int split_list(SolverModel *model, int list, int32_t rows, std::vector<uint8_t> *flags) {
  for (int32_t r = 0; r < rows; ++r) {
    NlpCode *c = model->nlp_code;
    if (c->lists[list]->row_kind[r] != kRowKindQuadratic) continue;
    const int32_t before = c->lists[1]->num_rows;
    ZK_CALL(molecule_split_quadratic_row(model, list, r));
    if (c->lists[1]->num_rows > before && static_cast<size_t>(r) < flags->size())
      (*flags)[static_cast<size_t>(r)] = 1;
  }
  return 0;
}

// Room for `flags` in *rows without losing what it holds until it is written over.
int make_room(const std::vector<uint8_t> &flags, int32_t **rows, int32_t count) {
  const uint64_t need = std::max<uint64_t>(flags.size() + 1, static_cast<uint64_t>(count));
  return mem_realloc_ints(rows, need, __FILE__, __LINE__);
}

// Writes the ascending indices of the flagged rows over *rows and their number to *count.
void store_flagged(const std::vector<uint8_t> &flags, int32_t *rows, int32_t *count) {
  int32_t n = 0;
  for (size_t r = 0; r < flags.size(); ++r)
    if (flags[r]) rows[n++] = static_cast<int32_t>(r);
  *count = n;
}

int decompose(SolverModel *model) {
  ZK_CALL(molecule_fold_constants(model));
  GrownRowFlags grown;
  ZK_CALL(molecule_reduce_degree(model, &grown));
  const QuadraticCheckOn quadratic_check(model);
  NlpCode *c = model->nlp_code;
  const int32_t objectives = c->lists[0]->num_rows, constraints = c->lists[1]->num_rows;
  ZK_CALL(split_list(model, 0, objectives, &grown.objective));
  ZK_CALL(split_list(model, 1, constraints, &grown.constraints));
  // Both lists are written only once both have room, so a failure leaves them as they were.
  ZK_CALL(make_room(grown.objective, &model->obj_relaxed_rows, model->num_obj_relaxed_rows));
  ZK_CALL(make_room(grown.constraints, &model->con_relaxed_rows, model->num_con_relaxed_rows));
  store_flagged(grown.objective, model->obj_relaxed_rows, &model->num_obj_relaxed_rows);
  store_flagged(grown.constraints, model->con_relaxed_rows, &model->num_con_relaxed_rows);
  return 0;
}

}  // namespace

int molecule_decompose_rows(SolverModel *model) {
  if (!model->instr_loaded || !model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  try {
    return decompose(model);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}
