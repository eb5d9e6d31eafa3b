// The chance-constrained deterministic equivalent of a matrix core: the core once with
// scenario 0's data, then for every later scenario a copy of every chance row with that
// scenario's data, each chance row switched off by a binary indicator z(c, s) of its set and
// scenario (a term -M z, or +M z for a 'G' row, M = ZK_DPARAM_STOC_BIGM), and one probability
// row per set: p(0) z(c, 0) + ... + p(S-1) z(c, S-1) <= 1 - alpha(c). Indicator z(c, s) is
// column n + c*S + s; the copy of the chance row at position q (sets in order, rows in order)
// for scenario s is row m + (s-1)*R + q; the probability rows come last.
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
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/deteq_code.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

// A chance row: its set and its row in the scenario models' (stage) order.
struct ChanceRow {
  int set;
  int row;
};

struct Chance : DeteqMatrix {
  int S = 0, n = 0, m = 0, R = 0, C = 0;
  double big_m = 0;
  std::vector<ChanceRow> chance_rows;
  std::vector<double> probs;
  int sense = 1;
  double constant = 0;
};

std::vector<ChanceRow> chance_rows_of(const StocData &sd) {
  const StocStructure &s = sd.structure;
  std::vector<ChanceRow> rows;
  for (size_t c = 0; c < sd.chance_sets.size(); ++c)
    for (int r : sd.chance_sets[c].rows)
      rows.push_back({static_cast<int>(c), (s.flags & kStocReordered) ? s.row_from_user[r] : r});
  return rows;
}

double indicator_term(char row_type, double big_m) {
  return row_type == 'G' ? big_m : -big_m;
}

// The core's names; an unnamed core leaves its entries empty.
void name_core(const SolverModel *model, DeteqNames *names) {
  if (!model->conname_text || !model->varname_text) {
    names->rows.resize(names->rows.size() + static_cast<size_t>(model->num_rows));
    names->cols.resize(names->cols.size() + static_cast<size_t>(model->num_cols));
    return;
  }
  for (int i = 0; i < model->num_rows; ++i)
    names->rows.emplace_back(model->conname_text + model->conname_offsets[i]);
  for (int j = 0; j < model->num_cols; ++j)
    names->cols.emplace_back(model->varname_text + model->varname_offsets[j]);
}

// Scenario 0: the core with its data, its chance rows switched by z(c, 0).
void add_core(const SolverModel *model, Chance *e) {
  for (int j = 0; j < e->n; ++j) {
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      e->entries.emplace_back(j, model->a_rows[k], model->a_values[k]);
    e->cost.push_back(model->obj_coef[j]);
    e->lower.push_back(model->lower[j]);
    e->upper.push_back(model->upper[j]);
    e->col_types.push_back(model->var_types ? model->var_types[j] : 'C');
  }
  e->rhs.assign(model->rhs, model->rhs + e->m);
  e->row_types.assign(model->con_types, static_cast<size_t>(e->m));
  e->sense = model->obj_sense;
  e->constant = model->obj_const;
  for (const ChanceRow &q : e->chance_rows)
    e->entries.emplace_back(e->n + q.set * e->S, q.row,
                            indicator_term(model->con_types[q.row], e->big_m));
}

// Scenario s >= 1: a copy of every chance row with the scenario's data.
void add_copies(const SolverModel *model, int s, Chance *e, DeteqNames *names) {
  std::vector<int> position(static_cast<size_t>(e->m), -1);
  for (int q = 0; q < e->R; ++q) position[e->chance_rows[q].row] = q;
  const int base = e->m + (s - 1) * e->R;
  for (int j = 0; j < e->n; ++j)
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      if (position[model->a_rows[k]] >= 0)
        e->entries.emplace_back(j, base + position[model->a_rows[k]], model->a_values[k]);
  for (int q = 0; q < e->R; ++q) {
    const ChanceRow &row = e->chance_rows[q];
    const char type = model->con_types[row.row];
    e->rhs.push_back(model->rhs[row.row]);
    e->row_types.push_back(type);
    e->entries.emplace_back(e->n + row.set * e->S + s, base + q, indicator_term(type, e->big_m));
    if (names->wanted)
      names->rows.push_back(
          model->conname_text
              ? spex_deteq_name(model->conname_text + model->conname_offsets[row.row], "_SC%06d", s)
              : std::string());
  }
}

int add_scenario(StocData *sd, int s, Chance *e, DeteqNames *names, SolverModel *target) {
  int created = 0;
  SolverModel *model = model_create(target->env, &created);
  if (!model || created != 0) return ZKERR_INTERNAL_ERROR;
  double p = 0;
  int rc = spex_build_scenario_model(sd, model, s, names->wanted ? 1 : 0, &p);
  if (rc == 0 && (model->num_rows != e->m || model->num_cols != e->n)) rc = ZKERR_INTERNAL_ERROR;
  if (rc == 0) {
    e->probs.push_back(p);
    if (s == 0) {
      add_core(model, e);
      if (names->wanted) name_core(model, names);
    } else {
      add_copies(model, s, e, names);
    }
  }
  const int core_nonzeros = rc == 0 ? spex_deteq_nonzeros(model) : 0;
  model_copy_discard(&model);
  if (rc != 0) return rc;
  spex_log(sd, 20, "\ndeteqc has %d cons, %d vars, %d (+%d) nonzs after scenario %d",
           static_cast<int>(e->rhs.size()), static_cast<int>(e->cost.size()),
           static_cast<int>(e->entries.size()), core_nonzeros, s);
  if (callback_dispatch(target, sd->build_start, -1, kLocDeteqStep, 1) < 0)
    return ZKERR_USER_INTERRUPT;
  return 0;
}

// The indicators z(c, s) and the probability rows.
void add_indicators(const StocData &sd, Chance *e, DeteqNames *names) {
  const int first_probability_row = e->m + (e->S - 1) * e->R;
  for (int c = 0; c < e->C; ++c) {
    for (int s = 0; s < e->S; ++s) {
      e->entries.emplace_back(e->n + c * e->S + s, first_probability_row + c, e->probs[s]);
      e->cost.push_back(0);
      e->lower.push_back(0);
      e->upper.push_back(1);
      e->col_types.push_back('B');
      if (names->wanted)
        names->cols.push_back(spex_deteq_name(("ZZ" + std::to_string(c)).c_str(), "_SC%06d", s));
    }
    e->rhs.push_back(1 - sd.chance_sets[c].probability);
    e->row_types.push_back('L');
    if (names->wanted) names->rows.push_back(spex_deteq_name("P_CC", "%d", c));
  }
}

// The stages of a decomposition into the indicators with the probability rows (stage 0) and the
// core's columns with the core and its copies (stage 1).
void set_stages(StocData *sd, const SolverModel *target) {
  const int n = sd->structure.col_count, C = static_cast<int>(sd->chance_sets.size());
  const int probability_rows = target->num_rows - C;
  sd->deteqc_row_stages.assign(static_cast<size_t>(target->num_rows), 1);
  std::fill(sd->deteqc_row_stages.begin() + probability_rows, sd->deteqc_row_stages.end(), 0);
  sd->deteqc_col_stages.assign(static_cast<size_t>(target->num_cols), 0);
  std::fill(sd->deteqc_col_stages.begin(), sd->deteqc_col_stages.begin() + n, 1);
}

int build_from_matrix(StocData *sd, DeteqNames *names, SolverModel *target) {
  const StocStructure &s = sd->structure;
  Chance e;
  ZK_CALL(spex_get_info(sd, 2220, -1, &e.S));
  e.n = s.col_count;
  e.m = s.row_count;
  e.chance_rows = chance_rows_of(*sd);
  e.R = static_cast<int>(e.chance_rows.size());
  e.C = static_cast<int>(sd->chance_sets.size());
  e.big_m = sd->dou_params[ZK_DPARAM_STOC_BIGM - kStocFirstParamId];
  for (int k = 0; k < e.S; ++k) ZK_CALL(add_scenario(sd, k, &e, names, target));
  add_indicators(*sd, &e, names);
  return spex_deteq_load_matrix(&e, e.sense, e.constant, target);
}

}  // namespace

int spex_build_deteqc(StocData *sd, DeteqNames *names, SolverModel *target) {
  if (sd->chance_sets.empty()) return ZKERR_STOC_NO_CHANCE_CONSTRAINTS;
  spex_log(sd, 1, "\nBuilding chance-constrained deterministic equivalent (deteqc)...  ");
  ZK_CALL((sd->structure.flags & kStocCoreIsInstructions)
              ? spex_build_deteqc_code(sd, names, target)
              : build_from_matrix(sd, names, target));
  set_stages(sd, target);
  return 0;
}
