// The explicit deterministic equivalent of a core held as instruction lists: per scenario s, the
// core's objective weighed by p(s) (the operand of its weight tail) and its rows, every variable
// operand moved by s*n; the scenario objectives are summed; then the non-anticipativity rows
// x(s0, c) - x(f, c) = 0 in the order of the matrix form, a column of a stage being a core
// column of that stage in increasing index. The code is assembled whole and loaded at once or,
// with ZK_IPARAM_STOC_ADD_MPI 1, each scenario's part is appended to the equivalent as it comes
// (as ZKaddInstruct appends), the non-anticipativity rows last: the same model either way.
#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/callback_dispatch.h"
#include "model/model_structures.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/deteq_code.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

void append_names(const SolverModel *core, int s, DeteqNames *names) {
  for (int i = 0; i < core->num_rows; ++i)
    names->rows.push_back(
        core->conname_text
            ? spex_deteq_name(core->conname_text + core->conname_offsets[i], "_SC%06d", s)
            : std::string());
  for (int j = 0; j < core->num_cols; ++j)
    names->cols.push_back(
        core->varname_text
            ? spex_deteq_name(core->varname_text + core->varname_offsets[j], "_SC%06d", s)
            : std::string());
}

// Scenario k's objective, rows and columns, its variables at k*n.
int scenario_code(StocData *sd, int k, DeteqCode *d) {
  StocStructure *s = &sd->structure;
  double p = 0;
  ZK_CALL(spex_load_scenario_outcomes(sd, k, &p));
  int weight = 0;
  ZK_CALL(spex_deteq_value_index(s, p, &weight));
  const int shift = k * s->col_count;
  ZK_CALL(spex_deteq_append_shifted(s->code, 0, s->objective_code_length, shift, &d->objective));
  d->objective[static_cast<size_t>(s->objective_code_length) - 2] = weight;
  d->sense = s->core_copy->nlp_code->lists[0]->row_type[0] == 'G' ? -1 : 1;
  for (int i = 0; i < s->row_count; ++i) ZK_CALL(spex_deteq_append_row(*s, i, shift, d));
  spex_deteq_append_core_cols(*s, d);
  return 0;
}

int nonant_code(StocData *sd, int S, DeteqCode *d, DeteqNames *names) {
  const StocStructure &s = sd->structure;
  const EventTree &t = sd->event_tree;
  const int n = s.col_count;
  d->pushes_numbers = false;
  spex_log(sd, 6, "\nAdding non-anticipativity instructions ...\n");
  int count = 0;
  for (int stage = 0; stage + 1 < s.stage_count; ++stage) {
    const int end = t.first_node[stage + 1];
    for (int k = t.first_node[stage]; k < end; ++k) {
      const int s0 = spex_first_scenario_below(&t, k);
      const int s1 = k + 1 < end ? spex_first_scenario_below(&t, k + 1) : S;
      for (int f = s0 + 1; f < s1; ++f)
        for (int c = 0; c < n; ++c) {
          if (s.col_stage[c] != stage) continue;
          const int begin = static_cast<int>(d->code.size());
          d->code.insert(d->code.end(),
                         {EP_PUSH_VAR, s0 * n + c, EP_PUSH_VAR, f * n + c, EP_MINUS});
          spex_deteq_close_row(d, begin, 'E');
          if (names->wanted) names->rows.push_back(spex_deteq_name("NAC", "%08d", count));
          ++count;
        }
    }
  }
  int expected = 0;
  ZK_CALL(spex_count_nonant_rows(sd, &expected));
  return expected == count ? 0 : ZKERR_INTERNAL_ERROR;
}

// `rows` and `cols`: of the equivalent so far.
int scenario_done(StocData *sd, int k, int rows, int cols, DeteqNames *names, SolverModel *target) {
  if (names->wanted) append_names(sd->structure.core_copy, k, names);
  spex_log(sd, 20, "\ndeteqe has %d cons, %d vars, %d (+%d) nonzs after scenario %d", rows, cols,
           spex_deteq_nonzeros(target), spex_deteq_nonzeros(sd->structure.core_copy), k);
  if (callback_dispatch(target, sd->build_start, -1, kLocDeteqStep, 1) < 0)
    return ZKERR_USER_INTERRUPT;
  return 0;
}

// The whole code assembled, then loaded at once.
int build_whole(StocData *sd, int S, DeteqNames *names, SolverModel *target) {
  spex_log(sd, 1, "\nConstructing master instruction list (deteqe)...  ");
  DeteqCode whole;
  for (int k = 0; k < S; ++k) {
    DeteqCode part;
    ZK_CALL(scenario_code(sd, k, &part));
    spex_deteq_join(part, &whole);
    ZK_CALL(scenario_done(sd, k, static_cast<int>(whole.row_begin.size()),
                          static_cast<int>(whole.col_types.size()), names, target));
  }
  DeteqCode nonant;
  ZK_CALL(nonant_code(sd, S, &nonant, names));
  spex_deteq_join(nonant, &whole);
  return spex_deteq_load_code(sd->structure, whole, target);
}

// Scenario 0 loaded, every later scenario and the non-anticipativity rows appended.
int build_by_appending(StocData *sd, int S, DeteqNames *names, SolverModel *target) {
  for (int k = 0; k < S; ++k) {
    DeteqCode part;
    ZK_CALL(scenario_code(sd, k, &part));
    ZK_CALL(k == 0 ? spex_deteq_load_code(sd->structure, part, target)
                   : spex_deteq_add_code(sd->structure, part, target));
    ZK_CALL(scenario_done(sd, k, target->num_rows, target->num_cols, names, target));
  }
  DeteqCode nonant;
  ZK_CALL(nonant_code(sd, S, &nonant, names));
  return spex_deteq_add_code(sd->structure, nonant, target);
}

}  // namespace

int spex_build_deteqe_code(StocData *sd, DeteqNames *names, SolverModel *target) {
  const StocStructure &s = sd->structure;
  if (s.objective_count != 1 || !s.core_copy || !s.core_copy->nlp_code) return ZKERR_INTERNAL_ERROR;
  int S = 0;
  ZK_CALL(spex_get_info(sd, 2220, -1, &S));
  if (sd->int_params[ZK_IPARAM_STOC_ADD_MPI - kStocFirstParamId] == 1)
    return build_by_appending(sd, S, names, target);
  return build_whole(sd, S, names, target);
}
