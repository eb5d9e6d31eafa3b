// The explicit deterministic equivalent of a core held as instruction lists, assembled as one
// master code: per scenario s, the core's objective weighed by p(s) (the operand of its weight
// tail) and its rows, every variable operand shifted by s*n (those of EP_PUSH_VAR and of the
// variable vector pushes alike); the scenario objectives are summed; then the
// non-anticipativity rows x(s0, c) - x(f, c) = 0 in the order of the matrix form, a column of a
// stage being a core column of that stage in increasing index.
#include <string>
#include <vector>

#include "core/error_path.h"
#include "model/callback_dispatch.h"
#include "model/model_structures.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_info.h"
#include "model/stoc_nodes.h"
#include "model/stoc_record.h"
#include "nlp/code_loader.h"
#include "stochastic/deteq.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

struct Master {
  int S = 0, n = 0, m = 0;
  std::vector<int> objective, code, row_begin, row_len;
  std::string row_types;
};

// Appends code[begin, begin + len) with every variable operand shifted by `shift`.
int append_shifted(const std::vector<int> &code, int begin, int len, int shift,
                   std::vector<int> *out) {
  const size_t first = out->size();
  out->insert(out->end(), code.begin() + begin, code.begin() + begin + len);
  for (size_t p = first; p < out->size();) {
    const int op = (*out)[p];
    const OpcodeInfo *info = loadnlp_opcode_info(op);
    if (!info) {
      if (op != EP_NO_OP) return ZKERR_INSTRUCT_WRONG_COUNTS;
      ++p;
      continue;
    }
    switch (info->inline_words) {
      case InlineWords::kNone:
        p += 1;
        break;
      case InlineWords::kOne:
        if (op == EP_PUSH_VAR) (*out)[p + 1] += shift;
        p += 2;
        break;
      case InlineWords::kTwo:
        p += 3;
        break;
      case InlineWords::kCountedList: {
        const int count = (*out)[p + 1];
        if (op == EP_VPUSH_VAR)
          for (int k = 0; k < count; ++k) (*out)[p + 2 + k] += shift;
        p += 2 + static_cast<size_t>(count);
        break;
      }
    }
  }
  return 0;
}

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

int add_scenario(StocData *sd, int k, Master *e, DeteqNames *names, SolverModel *target) {
  StocStructure *s = &sd->structure;
  double p = 0;
  ZK_CALL(spex_load_scenario_outcomes(sd, k, &p));
  ZK_CALL(spex_add_value(s, p));
  int weight = 0;
  if (!spex_find_value(s, p, &weight)) return ZKERR_STOC_NO_OUTCOME;
  const int shift = k * e->n;
  const size_t first = e->objective.size();
  ZK_CALL(append_shifted(s->code, 0, s->objective_code_length, shift, &e->objective));
  e->objective[first + static_cast<size_t>(s->objective_code_length) - 2] = weight;
  if (k > 0) e->objective.push_back(EP_PLUS);
  const InstructionList &rows = *s->core_copy->nlp_code->lists[1];
  for (int i = 0; i < e->m; ++i) {
    e->row_begin.push_back(static_cast<int>(e->code.size()));
    ZK_CALL(append_shifted(s->code, s->row_code_start[i], s->row_code_length[i], shift, &e->code));
    e->row_len.push_back(static_cast<int>(e->code.size()) - e->row_begin.back());
    e->row_types.push_back(rows.row_type[i]);
  }
  if (names->wanted) append_names(s->core_copy, k, names);
  if (callback_dispatch(target, sd->build_start, -1, kLocDeteqStep, 1) < 0)
    return ZKERR_USER_INTERRUPT;
  return 0;
}

int add_nonant_rows(StocData *sd, Master *e, DeteqNames *names) {
  const StocStructure &s = sd->structure;
  const EventTree &t = sd->event_tree;
  int count = 0;
  for (int stage = 0; stage + 1 < s.stage_count; ++stage) {
    const int end = t.first_node[stage + 1];
    for (int k = t.first_node[stage]; k < end; ++k) {
      const int s0 = spex_first_scenario_below(&t, k);
      const int s1 = k + 1 < end ? spex_first_scenario_below(&t, k + 1) : e->S;
      for (int f = s0 + 1; f < s1; ++f)
        for (int c = 0; c < e->n; ++c) {
          if (s.col_stage[c] != stage) continue;
          e->row_begin.push_back(static_cast<int>(e->code.size()));
          e->code.insert(e->code.end(),
                         {EP_PUSH_VAR, s0 * e->n + c, EP_PUSH_VAR, f * e->n + c, EP_MINUS});
          e->row_len.push_back(5);
          e->row_types.push_back('E');
          if (names->wanted) names->rows.push_back(spex_deteq_name("NAC", "%08d", count));
          ++count;
        }
    }
  }
  int expected = 0;
  ZK_CALL(spex_count_nonant_rows(sd, &expected));
  return expected == count ? 0 : ZKERR_INTERNAL_ERROR;
}

int load(const StocStructure &s, const Master &e, SolverModel *target) {
  const NlpCode &c = *s.core_copy->nlp_code;
  const int rows = static_cast<int>(e.row_begin.size()), cols = e.S * e.n;
  std::vector<int> code = e.objective;
  const int shift = static_cast<int>(code.size());
  code.insert(code.end(), e.code.begin(), e.code.end());
  std::vector<int> begins = e.row_begin;
  for (int &b : begins) b += shift;
  std::string var_types;
  std::vector<double> lower, upper;
  for (int k = 0; k < e.S; ++k) {
    if (c.vars.types)
      var_types.append(c.vars.types, static_cast<size_t>(e.n));
    else
      var_types.append(static_cast<size_t>(e.n), 'C');
    lower.insert(lower.end(), s.lower_bounds.begin(), s.lower_bounds.end());
    upper.insert(upper.end(), s.upper_bounds.begin(), s.upper_bounds.end());
  }
  const int sense = c.lists[0]->row_type[0] == 'G' ? -1 : 1, obj_begin = 0, obj_len = shift;
  ZK_CALL(model_set_int_param(target, ZK_IPARAM_INSTRUCT_LOADTYPE, 1));
  ZK_CALL(model_set_int_param(target, ZK_IPARAM_NLP_LINEARZ, 1));
  return loadnlp_load_code(
      target,
      {rows, 1, cols, s.core_value_count + s.added_count, &sense, e.row_types.c_str(),
       var_types.c_str(), code.data(), static_cast<int>(code.size()), nullptr, s.value_table.data(),
       nullptr, &obj_begin, &obj_len, begins.data(), e.row_len.data(), lower.data(), upper.data()});
}

}  // namespace

int spex_build_deteqe_code(StocData *sd, DeteqNames *names, SolverModel *target) {
  StocStructure &s = sd->structure;
  if (s.objective_count != 1 || !s.core_copy || !s.core_copy->nlp_code) return ZKERR_INTERNAL_ERROR;
  spex_log(sd, 1, "\nConstructing master instruction list (deteqe)...  ");
  Master e;
  ZK_CALL(spex_get_info(sd, 2220, -1, &e.S));
  e.n = s.col_count;
  e.m = s.row_count;
  for (int k = 0; k < e.S; ++k) ZK_CALL(add_scenario(sd, k, &e, names, target));
  ZK_CALL(add_nonant_rows(sd, &e, names));
  return load(s, e, target);
}
