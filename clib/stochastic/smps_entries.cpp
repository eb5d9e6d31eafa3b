// The entry lines of a STOCH file: each line's position in the core (right-hand side, stochastic
// parameter, objective, bound or matrix coefficient), the events still growing as pending
// records, and their addition through the event builders when they are complete.
#include <cstring>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "sampling/distr_codes.h"
#include "stochastic/smps_stoch_int.h"
#include "stochastic/spex.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

// A resolved position: the caller's (row or row code, column or column code), its stage, and
// where the value fields of the line begin (one place further right on a bound line).
struct Position {
  // A negative row stands for a code (objective or bound) rather than a constraint;
  // second_scenario_pair relies on this. For a stochastic parameter, row holds the parameter's
  // index and col the code kStocPosParameter.
  int row = 0;
  int col = 0;
  // Stays -1 when no stage is found, which independent and scenario entries refuse.
  int stage = -1;
  int value_field = 3;
  bool bound_line() const { return value_field == 4; }
};

// A null on either side is no match, so a missing field or an unset model name never selects a
// case.
bool is(const char *field, const char *word) {
  return field && word && std::strcmp(field, word) == 0;
}

int column_of(StochRead &r, const char *name, int *col) {
  if (!name) return ZKERR_STOC_STOC_ERROR;
  return query_variable_index(r.model, name, col);
}

// The stage of a row or column given in the caller's numbering.
int stage_of(const StocStructure &s, int index, bool row) {
  if (index < 0) return -1;
  // The stage lookup works on stage-ordered indices, while Position keeps the caller's. If
  // from_user[5] is 2, the stage of index 2 is returned and the position still says 5. An index
  // beyond the map gives -1.
  if (s.flags & kStocReordered) {
    const std::vector<int> &from_user = row ? s.row_from_user : s.col_from_user;
    if (index >= static_cast<int>(from_user.size())) return -1;
    index = from_user[static_cast<size_t>(index)];
  }
  return spexio_stage_of_index(&s, index, row ? kStageOfRow : 0);
}

int stoc_par_position(StochRead &r, Position *p) {
  StocParamRefTable *refs = stoc_par_refs(r.model);
  if (!r.instruction_core || !stoch_field(r, 2)) return ZKERR_STOC_MPI_STOC_ERROR;
  int index = -1;
  ZK_CALL(stoc_par_index(r.model, stoch_field(r, 2), &index));
  if (!refs) return ZKERR_NULL_POINTER;
  p->row = index;
  p->col = kStocPosParameter;
  // The stage comes from the reference table, not from the parameter itself, so a parameter the
  // model knows but the table lacks is refused.
  for (int k = 0; k < refs->count; ++k)
    if (refs->entries[k].param == index) {
      p->stage = refs->entries[k].stage;
      return 0;
    }
  return ZKERR_STOC_BAD_PARAM_INDEX;
}

int bound_position(StochRead &r, Position *p) {
  const char *f1 = stoch_field(r, 1);
  // Anything but UP and LO becomes a fixed bound; resolve_position calls this for UP, LO and FX
  // alone. The bound set's name takes field 2, which moves the column to field 3 and the value to
  // field 4.
  p->row = is(f1, "UP") ? kStocPosUpper : is(f1, "LO") ? kStocPosLower : kStocPosFixed;
  p->value_field = 4;
  if (!r.instruction_core && !is(stoch_field(r, 2), r.model->bound_name))
    return ZKERR_STOC_BAD_BOUND_NAME;
  if (!stoch_field(r, 3)) return ZKERR_STOC_MISSING_TOKEN;
  return column_of(r, stoch_field(r, 3), &p->col);
}

// The order of the tests decides: parameter, right-hand side, objective, bound, then matrix
// coefficient. A column named like the right-hand side or UP is therefore not reached as a
// coefficient.
int resolve_position(StochRead &r, Position *p) {
  const StocStructure &s = r.sd->structure;
  const char *f1 = stoch_field(r, 1);
  const char *f2 = stoch_field(r, 2);
  if (is(f1, "INST")) return stoc_par_position(r, p);
  if (!f2) return ZKERR_STOC_STOC_ERROR;
  if (is(f1, r.model->rhs_name)) {
    p->col = kStocPosRhs;
    ZK_CALL(spexio_row_of(r, f2, &p->row));
    p->stage = stage_of(s, p->row, true);
    return 0;
  }
  if (is(f2, r.model->obj_name)) {
    p->row = kStocPosObjective;
    ZK_CALL(column_of(r, f1, &p->col));
    p->stage = stage_of(s, p->col, false);
    return 0;
  }
  if (is(f1, "UP") || is(f1, "LO") || is(f1, "FX")) {
    ZK_CALL(bound_position(r, p));
    p->stage = stage_of(s, p->col, false);
    return 0;
  }
  ZK_CALL(column_of(r, f1, &p->col));
  ZK_CALL(spexio_row_of(r, f2, &p->row));
  // A coefficient belongs to the stage of its row, not of its column: a stage 0 column in a stage
  // 1 row varies in stage 1. Objective and bound entries have no row to go by and use the column.
  p->stage = stage_of(s, p->row, true);
  return 0;
}

// The value field `k`, 2303 when the line lacks it.
int value_of(const StochRead &r, int k, int missing_code, double *value) {
  // Field numbers end at 6, so a larger k counts as a missing field and is not looked up.
  if (k > 6 || !stoch_field(r, k)) return missing_code;
  *value = spexio_number(stoch_field(r, k));
  return 0;
}

int add_pending_indep(StochRead &r) {
  if (!r.indep) return 0;
  const PendingIndep &p = *r.indep;
  // The row is passed a third time as the parameter index, which it is when the position names a
  // parameter. The record is dropped only after the add succeeds.
  ZK_CALL(spex_add_discrete_indep(&r.sd->structure, &r.sd->event_tree, p.row, p.col, p.row,
                                  static_cast<int>(p.values.size()), p.probs.data(),
                                  p.values.data(), p.modify_rule));
  r.indep.reset();
  return 0;
}

int add_pending_block(StochRead &r) {
  if (!r.block) return 0;
  ZK_CALL(spexio_add_block_record(r.sd, r.block.get()));
  r.block.reset();
  return 0;
}

int discrete_outcome(StochRead &r, const Position &p) {
  const int v = p.value_field;
  double value = 0, prob = 0;
  ZK_CALL(value_of(r, v, ZKERR_STOC_MISSING_PARAM_VALUE, &value));
  // The probability stands in the fifth field, or in the fourth on a line of four.
  const int prob_field = stoch_field(r, v + 2) ? v + 2 : v + 1;
  ZK_CALL(value_of(r, prob_field, ZKERR_STOC_MISSING_PARAM_VALUE, &prob));
  // Outcomes gather while consecutive lines name the same position. Lines for A with 0.3, A with
  // 0.7 and then B add A with two outcomes when B arrives, and B waits in turn. Value and
  // probability are read first, so a bad line leaves the pending record unchanged.
  if (!r.indep || r.indep->row != p.row || r.indep->col != p.col) {
    ZK_CALL(add_pending_indep(r));
    r.indep = std::make_unique<PendingIndep>();
    r.indep->modify_rule = r.modify_rule;
    r.indep->row = p.row;
    r.indep->col = p.col;
  }
  r.indep->values.push_back(value);
  r.indep->probs.push_back(prob);
  return 0;
}

int parametric_parameter(StochRead &r, const Position &p) {
  const int v = p.value_field;
  double params[3] = {};
  int count = 1;
  // Only the first parameter is required. Later ones fill the next free slot, so a blank field
  // leaves no gap; count tells the builder how many were given.
  ZK_CALL(value_of(r, v, ZKERR_STOC_MISSING_PARAM_VALUE, &params[0]));
  // The period stands between the first parameter and the others; a bound line, one field
  // further right, has room for two.
  for (int k = v + 2; k <= 6 && count < 3; ++k)
    if (stoch_field(r, k)) params[count++] = spexio_number(stoch_field(r, k));
  const int stoc_par = p.col == kStocPosParameter ? p.row : 0;
  return spex_add_param_dist_indep(&r.sd->structure, &r.sd->event_tree, p.row, p.col, stoc_par,
                                   r.dist_code, count, params, r.modify_rule);
}

// The second pair of a scenario entry line: the position it names and its value.
int second_scenario_pair(StochRead &r, const Position &first, Position *second, double *value) {
  const int name_field = first.bound_line() ? 5 : 4;
  const char *name = stoch_field(r, name_field);
  *second = first;
  if (first.col == kStocPosParameter) return ZKERR_STOC_STOC_ERROR;
  // With an objective or bound code the row stays and the name is another column; otherwise the
  // column or right-hand side stays and the name is another row. COL1 ROW1 3 ROW2 4 sets 3 at
  // (ROW1, COL1) and 4 at (ROW2, COL1). The stage is looked up anew because it may differ from the
  // first pair's.
  if (first.row < 0) {
    ZK_CALL(column_of(r, name, &second->col));
    second->stage = stage_of(r.sd->structure, second->col, false);
  } else {
    ZK_CALL(spexio_row_of(r, name, &second->row));
    second->stage = stage_of(r.sd->structure, second->row, true);
  }
  if (second->stage < 0) return ZKERR_STOC_STOC_ERROR;
  return value_of(r, name_field + 1, ZKERR_STOC_STOC_ERROR, value);
}

void append_scenario_entry(PendingScenario *s, const Position &p, double value) {
  s->rows.push_back(p.row);
  s->cols.push_back(p.col);
  s->values.push_back(value);
}

}  // namespace

int spexio_row_of(StochRead &r, const char *name, int *row) {
  if (!name) return ZKERR_STOC_STOC_ERROR;
  return query_constraint_index(r.model, name, row);
}

int spexio_indep_entry(StochRead &r) {
  if (r.dist_code == kDistrUnknown) return ZKERR_DIST_BAD_TYPE;
  Position p;
  ZK_CALL(resolve_position(r, &p));
  if (p.stage < 0) return ZKERR_STOC_STOC_ERROR;
  // Discrete outcomes wait in a pending record until their position is complete; other
  // distributions fit on one line and are added at once.
  if (r.dist_code == kStocEventDiscrete) return discrete_outcome(r, p);
  return parametric_parameter(r, p);
}

int spexio_block_line(StochRead &r) {
  if (r.dist_code == kDistrLinearTransform) return ZKERR_NOT_SUPPORTED;
  const char *name = stoch_field(r, 2);
  double prob = 0;
  ZK_CALL(value_of(r, 4, ZKERR_STOC_STOC_ERROR, &prob));
  if (!stoch_field(r, 3)) return ZKERR_STOC_STOC_ERROR;
  // A longer name than the format allows is refused rather than cut to a name it may share.
  if (std::strlen(name) > kBlockNameMax) return ZKERR_STOC_STOC_ERROR;
  int stage = -1;
  ZK_CALL(stoc_stage_index(r.model, stoch_field(r, 3), &stage));
  // A repeated name opens another outcome of the same block: one more probability and one more
  // empty list each of rows, columns and values, which must stay equal in number.
  if (r.block && r.block_name == name) {
    r.block->probs.push_back(prob);
    r.block->rows.emplace_back();
    r.block->cols.emplace_back();
    r.block->values.emplace_back();
    return 0;
  }
  // The previous block must be added before r.block is replaced, or its outcomes would be lost.
  ZK_CALL(add_pending_block(r));
  r.block = std::make_unique<PendingBlock>();
  r.block->kind = r.dist_code;
  r.block->modify_rule = r.modify_rule;
  r.block->stage = stage;
  r.block->probs.push_back(prob);
  r.block->rows.emplace_back();
  r.block->cols.emplace_back();
  r.block->values.emplace_back();
  r.block_name = name;
  return 0;
}

int spexio_block_entry(StochRead &r) {
  Position p;
  ZK_CALL(resolve_position(r, &p));
  if (!r.instruction_core && p.row < 0 && p.col < 0) return ZKERR_STOC_STOC_ERROR;
  if (!r.block) return ZKERR_INTERNAL_ERROR;
  double value = 0;
  ZK_CALL(value_of(r, p.value_field, ZKERR_STOC_STOC_ERROR, &value));
  // The last list belongs to the outcome that the latest block line opened, so entries must follow
  // their block line.
  r.block->rows.back().push_back(p.row);
  r.block->cols.back().push_back(p.col);
  r.block->values.back().push_back(value);
  // A second entry of the same column (or right-hand side) on a matrix core: a row in the
  // fourth field, its value in the fifth. A bound line's fourth field is its value, so it
  // carries one entry.
  if (r.instruction_core || p.bound_line() || p.col == kStocPosParameter || !stoch_field(r, 5))
    return 0;
  // The second pair shares the column or right-hand side code of the first: RHS ROW1 5 ROW2 6 sets
  // both rows' right-hand sides.
  int row = -1;
  ZK_CALL(spexio_row_of(r, stoch_field(r, 4), &row));
  r.block->rows.back().push_back(row);
  r.block->cols.back().push_back(p.col);
  r.block->values.back().push_back(spexio_number(stoch_field(r, 5)));
  return 0;
}

int spexio_scenario_entry(StochRead &r) {
  Position p;
  ZK_CALL(resolve_position(r, &p));
  if (r.instruction_core && p.col == kStocPosRhs) return ZKERR_STOC_MPI_STOC_ERROR;
  if ((!r.instruction_core && p.row < 0 && p.col < 0) || p.stage < 0) return ZKERR_STOC_STOC_ERROR;
  if (!r.scenario) return ZKERR_INTERNAL_ERROR;
  double value = 0;
  ZK_CALL(value_of(r, p.value_field, ZKERR_STOC_STOC_ERROR, &value));
  append_scenario_entry(r.scenario.get(), p, value);
  // Field 5 tells of a second pair on both layouts: it is that pair's value on an ordinary line
  // and its column name on a bound line, whose value is then field 6.
  if (r.instruction_core || !stoch_field(r, 5)) return 0;
  Position second;
  ZK_CALL(second_scenario_pair(r, p, &second, &value));
  append_scenario_entry(r.scenario.get(), second, value);
  return 0;
}

int spexio_individual_chance_line(StochRead &r) {
  ZK_CALL(spexio_add_pending_chance(r));
  const char *name = stoch_field(r, 3);
  if (!name) return ZKERR_STOC_STOC_ERROR;
  // A repeated name, or one more than the count announced, is refused. All checks come before the
  // name is recorded, so a refused line leaves the name list as it was.
  if (r.chance_names.find(name) >= 0 ||
      static_cast<int>(r.chance_names.names.size()) >= r.counts.chance)
    return ZKERR_INTERNAL_ERROR;
  double prob = 0;
  ZK_CALL(value_of(r, 4, ZKERR_STOC_STOC_ERROR, &prob));
  int row = -1;
  ZK_CALL(spexio_row_of(r, name, &row));
  const char *f1 = stoch_field(r, 1);
  if (!is(f1, "G") && !is(f1, "L")) return ZKERR_STOC_STOC_ERROR;
  // The index is the list's size before the name is appended, so the first name gets 0. Swapping
  // these two steps would shift each index by one.
  r.chance_names.index.emplace(name, static_cast<int>(r.chance_names.names.size()));
  r.chance_names.names.emplace_back(name);
  r.chance = std::make_unique<PendingChance>();
  r.chance->sense = f1[0];
  r.chance->prob = prob;
  r.chance->rows.push_back(row);
  return 0;
}

int spexio_add_pending_scenario(StochRead &r) {
  if (!r.scenario) return 0;
  const PendingScenario &p = *r.scenario;
  // The rows also go in as parameter indices: spex_add_scenario asks for those on an
  // instruction-list core and for rows and columns on a matrix core. A scenario without entries
  // passes, since it checks the arrays only for a positive count. Its number must equal the
  // scenarios stored so far, so they have to arrive in order.
  ZK_CALL(spex_add_scenario(&r.sd->structure, &r.sd->event_tree, p.scenario, p.parent, p.stage,
                            p.prob, static_cast<int>(p.values.size()), p.rows.data(), p.cols.data(),
                            p.rows.data(), p.values.data(), p.modify_rule));
  r.scenario.reset();
  return 0;
}

int spexio_add_pending_chance(StochRead &r) {
  if (!r.chance) return 0;
  const PendingChance &p = *r.chance;
  const int rc = spex_add_chance_set(r.sd, p.sense, static_cast<int>(p.rows.size()),
                                     p.rows.empty() ? nullptr : p.rows.data(), p.prob);
  if (rc != 0) {
    spex_log(r.sd, 1, "\nFailed to add chance-constraint data...\n");
    return rc;
  }
  r.chance.reset();
  return 0;
}

// A pending record is otherwise added only when a later line or section pushes it out, so the last
// ones depend on this call. The first failure ends it, and the kinds after that stay pending.
int spexio_flush_pending(StochRead &r) {
  ZK_CALL(add_pending_indep(r));
  ZK_CALL(add_pending_block(r));
  ZK_CALL(spexio_add_pending_scenario(r));
  return spexio_add_pending_chance(r);
}
