// The explicit deterministic equivalent of a matrix core: one copy of the core per scenario
// (columns s*n .. s*n+n-1, rows s*m .. s*m+m-1, in stage order, with the scenario's data and its
// costs times the scenario's probability), then the non-anticipativity rows: for every stage
// but the last and every node of it, each later scenario below the node is tied to the node's
// first one, x(s0, c) - x(f, c) = 0 for every column c of the stage.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/error_path.h"
#include "dispatch/model_copy.h"
#include "model/callback_dispatch.h"
#include "model/load_linear.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// The equivalent as it grows: its entries as (column, row, value), the data of its columns and
// rows in their order.
struct Explicit : DeteqMatrix {
  int S = 0, n = 0, m = 0;
  int sense = 1;
  double constant = 0;
  int core_nonzeros = 0;
  int nonant_rows = 0;
};

// The non-anticipativity rows in their order, named "NAC%08d" by their number among them.
int add_nonant_rows(StocData *sd, Explicit *e, DeteqNames *names, SolverModel *target) {
  const StocStructure &s = sd->structure;
  const EventTree &t = sd->event_tree;
  spex_log(sd, 6, "\nAdding non-anticipativity constraints ...\n");
  for (int stage = 0; stage + 1 < s.stage_count; ++stage) {
    const int first = s.col_stage_start[stage], count = s.cols_in_stage[stage];
    const int end = t.first_node[stage + 1];
    for (int k = t.first_node[stage]; k < end; ++k) {
      const int s0 = spex_first_scenario_below(&t, k);
      const int s1 = k + 1 < end ? spex_first_scenario_below(&t, k + 1) : e->S;
      for (int f = s0 + 1; f < s1; ++f) {
        spex_log(sd, 20,
                 "\nLinking scens %d & %d in stage %d, deteqe has %d cons, %d vars, %d (+%d) nonzs",
                 s0, f, stage, e->S * e->m + e->nonant_rows, e->S * e->n,
                 static_cast<int>(e->entries.size()), 2 * count);
        for (int c = first; c < first + count; ++c) {
          const int row = e->S * e->m + e->nonant_rows;
          e->entries.emplace_back(s0 * e->n + c, row, 1.0);
          e->entries.emplace_back(f * e->n + c, row, -1.0);
          e->rhs.push_back(0);
          e->row_types.push_back('E');
          if (names->wanted) names->rows.push_back(spex_deteq_name("NAC", "%08d", e->nonant_rows));
          ++e->nonant_rows;
        }
      }
    }
    if (callback_dispatch(target, sd->build_start, -1, kLocDeteqStep, 1) < 0)
      return ZKERR_USER_INTERRUPT;
  }
  int expected = 0;
  ZK_CALL(spex_count_nonant_rows(sd, &expected));
  return expected == e->nonant_rows ? 0 : ZKERR_INTERNAL_ERROR;
}

// The copies' names; an unnamed core leaves their entries empty.
void append_names(const SolverModel *model, int s, DeteqNames *names) {
  if (!model->conname_text || !model->varname_text) {
    names->rows.resize(names->rows.size() + static_cast<size_t>(model->num_rows));
    names->cols.resize(names->cols.size() + static_cast<size_t>(model->num_cols));
    return;
  }
  for (int i = 0; i < model->num_rows; ++i)
    names->rows.push_back(
        spex_deteq_name(model->conname_text + model->conname_offsets[i], "_SC%06d", s));
  for (int j = 0; j < model->num_cols; ++j)
    names->cols.push_back(
        spex_deteq_name(model->varname_text + model->varname_offsets[j], "_SC%06d", s));
}

// Scenario s's copy of the core, its costs weighed by its probability p.
void append_scenario(const SolverModel *model, int s, double p, Explicit *e) {
  const int row_offset = s * e->m;
  e->core_nonzeros = 0;
  for (int j = 0; j < e->n; ++j) {
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      e->entries.emplace_back(s * e->n + j, model->a_rows[k] + row_offset, model->a_values[k]);
    e->core_nonzeros += model->col_len[j];
    e->cost.push_back(p * model->obj_coef[j]);
    e->lower.push_back(model->lower[j]);
    e->upper.push_back(model->upper[j]);
    e->col_types.push_back(model->var_types ? model->var_types[j] : 'C');
  }
  e->rhs.insert(e->rhs.end(), model->rhs, model->rhs + e->m);
  e->row_types.append(model->con_types, static_cast<size_t>(e->m));
  e->sense = model->obj_sense;
  e->constant = model->obj_const;
}

int add_scenario(StocData *sd, int s, Explicit *e, DeteqNames *names, SolverModel *target) {
  int created = 0;
  SolverModel *model = model_create(target->env, &created);
  if (!model || created != 0) return ZKERR_INTERNAL_ERROR;
  double p = 0;
  int rc = spex_build_scenario_model(sd, model, s, names->wanted ? 1 : 0, &p);
  if (rc == 0 && (model->num_rows != e->m || model->num_cols != e->n)) rc = ZKERR_INTERNAL_ERROR;
  if (rc == 0) {
    append_scenario(model, s, p, e);
    if (names->wanted) append_names(model, s, names);
  }
  model_copy_discard(&model);
  if (rc != 0) return rc;
  spex_log(sd, 20, "\ndeteqe has %d cons, %d vars, %d (+%d) nonzs after scenario %d", e->S * e->m,
           (s + 1) * e->n, static_cast<int>(e->entries.size()), e->core_nonzeros, s);
  if (callback_dispatch(target, sd->build_start, -1, kLocDeteqStep, 1) < 0)
    return ZKERR_USER_INTERRUPT;
  return 0;
}

}  // namespace

int spex_build_deteqe(StocData *sd, DeteqNames *names, SolverModel *target) {
  const StocStructure &s = sd->structure;
  spex_log(sd, 1, "\nBuilding explicit deterministic equivalent (deteqe)...  ");
  if (s.flags & kStocCoreIsInstructions) return spex_build_deteqe_code(sd, names, target);
  Explicit e;
  ZK_CALL(spex_get_info(sd, 2220, -1, &e.S));
  e.n = s.col_count;
  e.m = s.row_count;
  for (int k = 0; k < e.S; ++k) ZK_CALL(add_scenario(sd, k, &e, names, target));
  ZK_CALL(add_nonant_rows(sd, &e, names, target));
  return spex_deteq_load_matrix(&e, e.sense, e.constant, target);
}
