// The chance-constrained deterministic equivalent of a core held as instruction lists, in the
// layout of the matrix form (deteq_chance.cpp): the core's objective once (weight 1) and its rows
// with scenario 0's data, then for every later scenario the copies of the chance rows with its
// data, sets in order and rows in order; a chance row of set c in scenario s gets the term
// z(c, s) * M, added to a 'G' row and subtracted from any other, so that z = 1 switches it off;
// last, per set, the probability row p(0) z(c, 0) + ... + p(S-1) z(c, S-1) - (1 - alpha) <= 0.
// The columns: the core's, then the binary indicators z(c, s) at n + c*S + s.
#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/callback_dispatch.h"
#include "model/model_structures.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/deteq_code.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

struct ChanceCode {
  int S = 0, n = 0, m = 0, R = 0, C = 0;
  int one = 0, zero = 0, big_m = 0;  // value-table indices
  std::vector<double> probs;
  DeteqCode code;
};

std::string name_of(const char *text, const int32_t *offsets, int k) {
  return text ? std::string(text + offsets[k]) : std::string();
}

void append_indicator_term(const ChanceCode &e, int set, int s, char row_type, DeteqCode *d) {
  d->code.insert(d->code.end(), {EP_PUSH_VAR, e.n + set * e.S + s, EP_PUSH_NUM, e.big_m,
                                 EP_MULTIPLY, row_type == 'G' ? EP_PLUS : EP_MINUS});
}

// Core row `row` with scenario s's data, switched by z(set, s) when set >= 0.
int append_row(const StocStructure &s, const ChanceCode &e, int row, int set, int scenario,
               DeteqCode *d) {
  ZK_CALL(spex_deteq_append_row(s, row, 0, d));
  if (set < 0) return 0;
  append_indicator_term(e, set, scenario, d->row_types.back(), d);
  d->row_len.back() = static_cast<int>(d->code.size()) - d->row_begin.back();
  return 0;
}

// Scenario 0: the objective with the weight 1 and every core row; the columns.
int add_core(StocData *sd, ChanceCode *e, DeteqNames *names) {
  StocStructure &s = sd->structure;
  DeteqCode &d = e->code;
  ZK_CALL(spex_deteq_append_shifted(s.code, 0, s.objective_code_length, 0, &d.objective));
  d.objective[static_cast<size_t>(s.objective_code_length) - 2] = e->one;
  d.sense = s.core_copy->nlp_code->lists[0]->row_type[0] == 'G' ? -1 : 1;
  for (int i = 0; i < e->m; ++i) ZK_CALL(append_row(s, *e, i, sd->row_chance_set[i], 0, &d));
  spex_deteq_append_core_cols(s, &d);
  for (int k = 0; k < e->S * e->C; ++k) {
    d.col_types.push_back('B');
    d.lower.push_back(0);
    d.upper.push_back(1);
  }
  if (!names->wanted) return 0;
  const SolverModel *core = s.core_copy;
  for (int i = 0; i < e->m; ++i)
    names->rows.push_back(name_of(core->conname_text, core->conname_offsets, i));
  for (int j = 0; j < e->n; ++j)
    names->cols.push_back(name_of(core->varname_text, core->varname_offsets, j));
  for (int c = 0; c < e->C; ++c)
    for (int k = 0; k < e->S; ++k)
      names->cols.push_back(spex_deteq_name(("CC" + std::to_string(c)).c_str(), "_SC%06d", k));
  return 0;
}

// Scenario k >= 1: the copies of the chance rows, sets in order.
int add_copies(StocData *sd, int k, ChanceCode *e, DeteqNames *names) {
  const StocStructure &s = sd->structure;
  const SolverModel *core = s.core_copy;
  for (size_t c = 0; c < sd->chance_sets.size(); ++c)
    for (int row : sd->chance_sets[c].rows) {
      ZK_CALL(append_row(s, *e, row, static_cast<int>(c), k, &e->code));
      if (names->wanted)
        names->rows.push_back(
            core->conname_text
                ? spex_deteq_name(core->conname_text + core->conname_offsets[row], "_SC%06d", k)
                : std::string());
    }
  return 0;
}

int add_probability_rows(StocData *sd, ChanceCode *e, DeteqNames *names) {
  StocStructure *s = &sd->structure;
  DeteqCode &d = e->code;
  for (int c = 0; c < e->C; ++c) {
    const int begin = static_cast<int>(d.code.size());
    d.code.insert(d.code.end(), {EP_PUSH_NUM, e->zero});
    for (int k = 0; k < e->S; ++k) {
      int p = 0;
      ZK_CALL(spex_deteq_value_index(s, e->probs[k], &p));
      d.code.insert(d.code.end(),
                    {EP_PUSH_VAR, e->n + c * e->S + k, EP_PUSH_NUM, p, EP_MULTIPLY, EP_PLUS});
    }
    int bound = 0;
    ZK_CALL(spex_deteq_value_index(s, 1 - sd->chance_sets[c].probability, &bound));
    d.code.insert(d.code.end(), {EP_PUSH_NUM, bound, EP_MINUS});
    spex_deteq_close_row(&d, begin, 'L');
    if (names->wanted) names->rows.push_back(spex_deteq_name("P_CC", "%d", c));
  }
  return 0;
}

}  // namespace

int spex_build_deteqc_code(StocData *sd, DeteqNames *names, SolverModel *target) {
  StocStructure &s = sd->structure;
  if (s.objective_count != 1 || !s.core_copy || !s.core_copy->nlp_code) return ZKERR_INTERNAL_ERROR;
  spex_log(sd, 1, "\nConstructing master instruction list (deteqc-ilist)...  ");
  ChanceCode e;
  ZK_CALL(spex_get_info(sd, 2220, -1, &e.S));
  e.n = s.col_count;
  e.m = s.row_count;
  e.R = sd->chance_row_count;
  e.C = static_cast<int>(sd->chance_sets.size());
  ZK_CALL(spex_deteq_value_index(&s, 1.0, &e.one));
  ZK_CALL(spex_deteq_value_index(&s, 0.0, &e.zero));
  ZK_CALL(spex_deteq_value_index(&s, sd->dou_params[ZK_DPARAM_STOC_BIGM - kStocFirstParamId],
                                 &e.big_m));
  for (int k = 0; k < e.S; ++k) {
    double p = 0;
    ZK_CALL(spex_load_scenario_outcomes(sd, k, &p));
    e.probs.push_back(p);
    ZK_CALL(k == 0 ? add_core(sd, &e, names) : add_copies(sd, k, &e, names));
    spex_log(sd, 20, "\ndeteqc has %d cons, %d vars, %d (+%d) nonzs after scenario %d",
             static_cast<int>(e.code.row_begin.size()), static_cast<int>(e.code.col_types.size()),
             spex_deteq_nonzeros(target), spex_deteq_nonzeros(s.core_copy), k);
    if (callback_dispatch(target, sd->build_start, -1, kLocDeteqStep, 1) < 0)
      return ZKERR_USER_INTERRUPT;
  }
  ZK_CALL(add_probability_rows(sd, &e, names));
  return spex_deteq_load_code(s, e.code, target);
}
