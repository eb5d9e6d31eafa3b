// Row variable lists, row linear lists and the quadratic-row cache (see row_structure.h).
#include "nlp/row_structure.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "nlp/execute_instruct.h"
#include "nlp/nlp_params.h"
#include "nlp/term_chains.h"
#include "zunka.h"

namespace {

bool has_nonlinear_rows(const NlpCode *c) {
  return c->obj_nl_vars + c->con_nl_entries > 0;
}

int32_t num_cons(const NlpCode *c) {
  return c->lists[1] ? c->lists[1]->num_rows : 0;
}

// Marks the matrix entries of nonlinear uses, by their place in the column-wise matrix.
std::vector<uint8_t> nonlinear_entries(const SolverModel *m) {
  std::vector<uint8_t> marks(static_cast<size_t>(std::max(m->nz_storage, 0)), 0);
  if (!m->nlp_col_begin || !m->nlp_col_len || !m->nlp_slot_pos) return marks;
  for (int32_t j = 0; j < m->num_cols; ++j)
    for (int32_t t = m->nlp_col_begin[j]; t < m->nlp_col_begin[j] + m->nlp_col_len[j]; ++t) {
      const int64_t e = static_cast<int64_t>(m->col_begin[j]) + m->nlp_slot_pos[t];
      if (e >= 0 && e < static_cast<int64_t>(marks.size())) marks[e] = 1;
    }
  return marks;
}

// Structure pass over a code range: the variables used nonlinearly, ascending, become the
// current list. Slot 0's chains go back to the pool.
int range_varlist(SolverModel *model, int program, int start, int end, const double *point,
                  RowVarLists *lists) {
  NlpCode *c = model->nlp_code;
  double constant = 0.0;
  ZK_CALL(executenlp_run(model, 0, program, -1, 0, start, end, point, nullptr, nullptr, &constant,
                         nullptr, nullptr, nullptr));
  DerivTermPool *pool = &c->term_pool;
  lists->list.clear();
  for (int32_t node = c->linear_head.data[0]; node >= 0; node = pool->next[node])
    if (pool->inner[node]) lists->list.push_back(pool->var[node]);
  executenlp_release_chain(c->linear_head.data[0], pool);
  c->linear_head.data[0] = -1;
  executenlp_release_slot_chains(c->quad_head.data, 0, pool);
  std::reverse(lists->list.begin(), lists->list.end());
  return 0;
}

// Stores the terms of a quadratic chain with two real variables at their Hessian entries.
int store_quadratic_terms(const DerivTermPool *pool, int32_t head, const RowVarLists &lists,
                          std::vector<double> *block) {
  const int64_t n = lists.count;
  for (int32_t row = head; row >= 0; row = pool->next[row]) {
    const int32_t i = pool->var[row];
    if (i < 0) continue;
    for (int32_t col = pool->inner[row]; col >= 0; col = pool->next[col]) {
      const int32_t j = pool->var[col];
      if (j < 0) continue;
      const int32_t pi = lists.map[i], pj = lists.map[j];
      if (pi < 0 || pj < 0) return ZKERR_INTERNAL_ERROR;
      const double c = pool->coef[col];
      (*block)[deriv_second(n, std::max(pi, pj), std::min(pi, pj))] += i == j ? 2 * c : c;
    }
  }
  return 0;
}

// Runs the row with the quadratic check on. *head receives slot 0's quadratic chain (-1 when
// none), which the caller releases. A domain fault of the pass (a constant divisor of 0 in the
// quadratic form) leaves no chain: such a row is evaluated by the full pass.
int examine_row(SolverModel *model, int row, int program, int32_t *head) {
  NlpCode *c = model->nlp_code;
  int32_t &quadchk = model->nlp_params->nlp_quadchk;
  const int32_t saved = quadchk;
  quadchk = 1;
  double constant = 0.0;
  const int rc = executenlp_run(model, 0, program, row, 0, 0, 0, c->vars.start, nullptr, nullptr,
                                &constant, nullptr, nullptr, nullptr);
  quadchk = saved;
  executenlp_release_chain(c->linear_head.data[0], &c->term_pool);
  c->linear_head.data[0] = -1;
  *head = c->quad_head.data[0];
  c->quad_head.data[0] = -1;
  if (rc) executenlp_release_quad_chain(head, &c->term_pool);
  return rc == 11 ? 0 : rc;
}

void collect_form_terms(const DerivTermPool *pool, int32_t head, std::vector<QuadFormTerm> *terms) {
  for (int32_t row = head; row >= 0; row = pool->next[row])
    for (int32_t col = pool->inner[row]; col >= 0; col = pool->next[col])
      terms->push_back({pool->var[row], pool->var[col], pool->coef[col]});
}

void fill_block(NlpCode *c, const std::vector<double> &cached, int64_t fill_len) {
  RowDerivBlock &block = devhescal_row_block(c);
  ++block.writes;
  std::vector<double> &out = block.data;
  out.assign(static_cast<size_t>(std::max<int64_t>(fill_len, cached.size())), 0.0);
  std::copy(cached.begin(), cached.end(), out.begin());
}

}  // namespace

int devhescal_build_row_varlists(SolverModel *model) {
  NlpCode *c = model->nlp_code;
  if (!has_nonlinear_rows(c)) return 0;
  RowVarLists &lists = devhescal_row_lists(c);
  const int32_t m = num_cons(c), n = c->vars.count;
  lists.row_start.assign(static_cast<size_t>(m) + 1, 0);
  lists.vars.clear();
  lists.vars.reserve(static_cast<size_t>(c->total_nl));
  lists.map.assign(static_cast<size_t>(n), -1);
  lists.list.assign(static_cast<size_t>(n), 0);
  lists.count = 0;
  lists.range_begin = -1;
  c->row_list_key = kRowListKeyNone;
  for (int32_t v = 0; v < n && c->obj_nl_mark; ++v)
    if (c->obj_nl_mark[v] == 1) lists.vars.push_back(v);
  if (static_cast<int32_t>(lists.vars.size()) != c->obj_nl_vars) return ZKERR_INTERNAL_ERROR;
  int64_t first = 0;
  for (int32_t r = 0; r < m; ++r) {
    lists.row_start[r] = static_cast<int32_t>(lists.vars.size());
    const int32_t count = c->con_entry_count ? c->con_entry_count[r] : 0;
    for (int64_t k = first + count - 1; k >= first; --k)
      if (c->con_entry_mark[k] == 1) lists.vars.push_back(c->con_entry_var[k]);
    first += count;
  }
  lists.row_start[m] = static_cast<int32_t>(lists.vars.size());
  return static_cast<int32_t>(lists.vars.size()) == c->total_nl ? 0 : ZKERR_INTERNAL_ERROR;
}

int devhescal_build_linear_lists(SolverModel *model) {
  NlpCode *c = model->nlp_code;
  if (!has_nonlinear_rows(c)) return 0;
  RowLinearLists &lists = devhescal_linear_lists(c);
  const int32_t m = num_cons(c), n = model->num_cols;
  const int64_t nodes = static_cast<int64_t>(n) + std::max(model->nz_storage, 0);
  lists.heads.assign(static_cast<size_t>(m) + 1, 0);
  lists.next.assign(static_cast<size_t>(nodes), 0);
  lists.var.assign(static_cast<size_t>(nodes), 0);
  for (int32_t v = 0; v < n && model->obj_coef; ++v) {
    if (model->obj_coef[v] == 0.0 || (c->obj_nl_mark && c->obj_nl_mark[v])) continue;
    lists.var[v] = v;
    lists.next[v] = lists.heads[0];
    lists.heads[0] = v + 1;
  }
  const std::vector<uint8_t> nonlinear = nonlinear_entries(model);
  for (int32_t v = 0; v < n; ++v) {
    for (int32_t e = model->col_begin[v]; e < model->col_begin[v] + model->col_len[v]; ++e) {
      const int32_t r = model->a_rows[e];
      if (model->a_values[e] == 0.0 || nonlinear[e] || r < 0 || r >= m) continue;
      lists.var[n + e] = v;
      lists.next[n + e] = lists.heads[r + 1];
      lists.heads[r + 1] = e + 1;
    }
  }
  return 0;
}

int devhescal_row_varlist(SolverModel *model, int row, int program, int start, int end,
                          const double *point, int *n) {
  NlpCode *c = model->nlp_code;
  RowVarLists &lists = devhescal_row_lists(c);
  lists.map.resize(static_cast<size_t>(c->vars.count), -1);
  lists.range_begin = -1;
  if (row == -1) {
    ZK_CALL(range_varlist(model, program, start, end, point, &lists));
  } else {
    if (row < 0 || row >= num_cons(c)) return ZKERR_INTERNAL_ERROR;
    lists.list.clear();
    if (!lists.row_start.empty()) {
      const int32_t begin = program == 0 ? 0 : lists.row_start[row];
      const int32_t stop = program == 0 ? lists.row_start[0] : lists.row_start[row + 1];
      lists.list.assign(lists.vars.begin() + begin, lists.vars.begin() + stop);
    }
  }
  lists.count = static_cast<int32_t>(lists.list.size());
  for (int32_t p = 0; p < lists.count; ++p) lists.map[lists.list[p]] = p;
  *n = lists.count;
  return 0;
}

void devhescal_set_range_varlist(NlpCode *code, int program, int start, int end,
                                 const int32_t *vars, int32_t count) {
  RowVarLists &lists = devhescal_row_lists(code);
  lists.map.resize(static_cast<size_t>(code->vars.count), -1);
  for (int32_t p = 0; p < lists.count; ++p) lists.map[lists.list[p]] = -1;
  code->row_list_key = kRowListKeyNone;
  // A piece's list is set before each of its passes: the list keeps its room.
  if (lists.list.size() < static_cast<size_t>(count)) lists.list.resize(static_cast<size_t>(count));
  lists.count = count;
  for (int32_t p = 0; p < count; ++p) {
    lists.list[p] = vars[p];
    lists.map[vars[p]] = p;
  }
  lists.range_program = program;
  lists.range_begin = start;
  lists.range_end = end;
}

int devhescal_row_quadratic(SolverModel *model, int row, int program, int64_t fill_len,
                            int *is_quadratic) {
  *is_quadratic = 0;
  NlpCode *c = model->nlp_code;
  InstructionList *list = c->lists[program];
  if (row < 0 || row >= list->num_rows) return 0;
  int32_t &kind = list->row_kind[row];
  if (kind != kRowKindNonlinear && kind != kRowKindQuadratic) return 0;
  QuadRowCache &cache = devhescal_quad_cache(c);
  cache.blocks.resize(static_cast<size_t>(num_cons(c)) + 1);
  std::vector<double> &block = cache.blocks[program == 0 ? 0 : row + 1];
  if (kind != kRowKindQuadratic || block.empty()) {
    int32_t head = -1;
    ZK_CALL(examine_row(model, row, program, &head));
    if (head < 0) {
      kind = kRowKindNotQuadratic;
      return 0;
    }
    const RowVarLists &lists = devhescal_row_lists(c);
    block.assign(static_cast<size_t>(deriv_record_length(lists.count, 2)), 0.0);
    block[0] = 1.0;
    const int rc = store_quadratic_terms(&c->term_pool, head, lists, &block);
    executenlp_release_quad_chain(&head, &c->term_pool);
    if (rc) {
      block.clear();
      return rc;
    }
    kind = kRowKindQuadratic;
  }
  *is_quadratic = 1;
  if (fill_len > 0) fill_block(c, block, fill_len);
  return 0;
}

int devhescal_row_quadratic_form(SolverModel *model, int row, int program,
                                 std::vector<QuadFormTerm> *terms, int *is_quadratic) {
  *is_quadratic = 0;
  terms->clear();
  InstructionList *list = model->nlp_code->lists[program];
  if (row < 0 || row >= list->num_rows) return ZKERR_INTERNAL_ERROR;
  const int32_t kind = list->row_kind[row];
  int32_t head = -1;
  const int rc = examine_row(model, row, program, &head);
  list->row_kind[row] = kind;
  if (rc || head < 0) return rc;
  try {
    collect_form_terms(&model->nlp_code->term_pool, head, terms);
  } catch (const std::bad_alloc &) {
    executenlp_release_quad_chain(&head, &model->nlp_code->term_pool);
    return ZKERR_OUT_OF_MEMORY;
  }
  executenlp_release_quad_chain(&head, &model->nlp_code->term_pool);
  *is_quadratic = 1;
  return 0;
}
