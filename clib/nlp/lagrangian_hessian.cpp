// The Lagrangian Hessian of instruction-list models (see lagrangian_hessian.h).
#include "nlp/lagrangian_hessian.h"

#include <algorithm>
#include <map>
#include <new>
#include <utility>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "nlp/instruct_routines.h"
#include "nlp/structure_pass.h"
#include "zunka.h"

namespace {

// Rows of the pattern: the objective, then the constraints.
int32_t pattern_rows(const NlpCode *c) {
  return c->lists[0]->num_rows + c->lists[1]->num_rows;
}

void program_row(const NlpCode *c, int32_t i, int *program, int *r) {
  const int32_t objectives = c->lists[0]->num_rows;
  *program = i < objectives ? 0 : 1;
  *r = i < objectives ? i : i - objectives;
}

int build_pattern(NlpCode *c, LagrangianPattern *p) {
  StructurePass pass(c, false);
  pass.record_hessian_pattern();
  RowAnalysis row;
  std::map<std::pair<int32_t, int32_t>, int32_t> entry_of;
  p->rows.clear();
  p->cols.clear();
  p->pairs.clear();
  p->entry.clear();
  p->pair_start.assign(1, 0);
  for (int32_t i = 0; i < pattern_rows(c); ++i) {
    int program = 0, r = 0;
    program_row(c, i, &program, &r);
    const InstructionList *list = c->lists[program];
    if (list->row_nonlinear[r]) {
      ZK_CALL(pass.run(program, list->code, list->row_begin[r], list->row_end[r], &row));
      for (const std::pair<int32_t, int32_t> &pair : row.hessian_pairs) {
        const auto [it, added] = entry_of.emplace(pair, static_cast<int32_t>(p->rows.size()));
        if (added) {
          p->rows.push_back(pair.first);
          p->cols.push_back(pair.second);
        }
        p->pairs.push_back(pair);
        p->entry.push_back(it->second);
      }
    }
    p->pair_start.push_back(static_cast<int32_t>(p->pairs.size()));
  }
  return 0;
}

}  // namespace

bool executenlp_serves_lagrangian(const SolverModel *model) {
  return model->nlp_code && model->nlp_code->lists[0] && model->nlp_code->lists[1] &&
         model->hessdc_cb == reinterpret_cast<ModelRoutine>(executenlp_hesscalc);
}

int executenlp_lagrangian_pattern(SolverModel *model, int *count) {
  NlpCode *c = model->nlp_code;
  if (!c || !c->lists[0] || !c->lists[1]) return ZKERR_INSTRUCT_NOT_LOADED;
  try {
    LagrangianPattern &p = devhescal_row_block(c).lagrangian;
    ZK_CALL(build_pattern(c, &p));
    *count = static_cast<int>(p.rows.size());
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  return 0;
}

void executenlp_lagrangian_entries(const SolverModel *model, int *rows, int *cols) {
  const LagrangianPattern &p = model->nlp_code->row_deriv->lagrangian;
  std::copy(p.rows.begin(), p.rows.end(), rows);
  std::copy(p.cols.begin(), p.cols.end(), cols);
}

int executenlp_lagrangian_values(SolverModel *model, const double *x, const double *u,
                                 double *values) {
  NlpCode *c = model->nlp_code;
  const LagrangianPattern &p = c->row_deriv->lagrangian;
  const int32_t objectives = c->lists[0]->num_rows;
  for (int32_t i = 0; i + 1 < static_cast<int32_t>(p.pair_start.size()); ++i) {
    const double w = u[i < objectives ? 0 : i - objectives + 1];
    if (p.pair_start[i] == p.pair_start[i + 1] || w == 0.0) continue;
    int program = 0, r = 0;
    program_row(c, i, &program, &r);
    ZK_CALL(executenlp_row_second_order(model, program, r, x));
    const RowVarLists &lists = *c->row_var_lists;
    const double *block = c->row_deriv->data.data();
    for (int32_t k = p.pair_start[i]; k < p.pair_start[i + 1]; ++k) {
      const int32_t a = lists.map[p.pairs[k].first], b = lists.map[p.pairs[k].second];
      if (a < 0 || b < 0) continue;
      values[p.entry[k]] += w * block[deriv_second(lists.count, std::max(a, b), std::min(a, b))];
    }
  }
  return 0;
}
