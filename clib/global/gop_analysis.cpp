// Incumbent box selection and the analysis services of the global search (see gop_analysis.h).
#include "global/gop_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/derivative_records.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_predicates.h"
#include "nlp/row_structure.h"
#include "zunka.h"

namespace {

constexpr double kDropped = 1e30;

// |v - best| as the selection measures it.
double difference(double v, double best, int mode, double floor) {
  const double absolute = std::fabs(v - best);
  const double m = std::max(std::fabs(v), std::fabs(best));
  const double relative = m < floor ? absolute : std::fabs((v - best) / m);
  switch (mode) {
    case 0:
      return absolute;
    case 1:
      return relative;
    case 2:
      return std::min(absolute, relative);
    default:
      return 0;
  }
}

// Root mean square of the scaled differences of the points of boxes j and k (0 without
// variables).
double point_distance(const GopBoxList *h, int j, int k) {
  const int n = h->nvars;
  if (n <= 0) return 0;
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const double a = h->pt[static_cast<size_t>(j) * n + i];
    const double b = h->pt[static_cast<size_t>(k) * n + i];
    const double d = (a - b) / std::max({std::fabs(a), std::fabs(b), 1.0});
    sum += d * d;
  }
  return std::sqrt(sum / n);
}

// Box j into slot `to` of the same holder.
void move_box(GopBoxList *h, int j, int to) {
  if (j == to) return;
  const size_t n = static_cast<size_t>(std::max(h->nvars, 0));
  h->node_no[to] = h->node_no[j];
  h->floorval[to] = h->floorval[j];
  h->ptval[to] = h->ptval[j];
  h->ptinf[to] = h->ptinf[j];
  h->mptype[to] = h->mptype[j];
  std::copy_n(h->lb + j * n, n, h->lb + to * n);
  std::copy_n(h->ub + j * n, n, h->ub + to * n);
  std::copy_n(h->pt + j * n, n, h->pt + to * n);
}

// Box j joins the kept boxes unless it duplicates one; of a duplicate pair the larger value goes.
void keep_unless_duplicate(GopBoxList *h, int j, double dist, std::vector<int> *kept) {
  for (int &k : *kept) {
    if (point_distance(h, j, k) >= dist) continue;
    if (h->ptval[j] < h->ptval[k]) {
      h->floorval[k] = kDropped;
      k = j;
    } else {
      h->floorval[j] = kDropped;
    }
    return;
  }
  kept->push_back(j);
}

int select_boxes(GopBoxList *h, int *count, double best, int mode, double tol, double dist,
                 double floor) {
  const int boxes = std::min(*count, h->capacity);
  std::vector<int> kept;
  kept.reserve(static_cast<size_t>(std::max(boxes, 0)));
  int j = 0;
  for (; j < boxes; ++j) {
    const bool first = difference(h->ptval[j], best, mode, floor) <= floor + 10 * tol &&
                       h->mptype[j] == kPointBest;
    if (first) break;
    h->floorval[j] = kDropped;
  }
  if (j < boxes) kept.push_back(j++);
  for (; j < boxes; ++j) {
    if (difference(h->floorval[j], best, mode, floor) > tol ||
        difference(h->ptval[j], best, mode, floor) > 10 * tol || h->mptype[j] != kPointBest) {
      h->floorval[j] = kDropped;
      continue;
    }
    keep_unless_duplicate(h, j, dist, &kept);
  }
  int to = 0;
  for (int k = 0; k < boxes; ++k)
    if (h->floorval[k] < kDropped) move_box(h, k, to++);
  h->box_ndx = to - 1;
  *count = to;
  return 0;
}

// A fresh array of `n` entries of `value` in *array (the old one freed).
int fresh_array(int32_t **array, int32_t n, int32_t value) {
  std::free(*array);
  *array = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * std::max(n, 1)));
  if (!*array) return ZKERR_OUT_OF_MEMORY;
  std::fill_n(*array, n, value);
  return 0;
}

void count_pushes(const InstructionList *list, int32_t r, int32_t num_vars, int32_t *uses) {
  const int32_t *code = list->code;
  const int32_t end = list->row_end[r];
  for (int32_t at = list->row_begin[r]; at < end; at += linearz_instruction_words(code, at, end)) {
    if (code[at] != EP_PUSH_VAR || at + 1 >= end) continue;
    const int32_t v = code[at + 1];
    if (v >= 0 && v < num_vars) ++uses[v];
  }
}

// The occurrence counts; the copies of rows the reformulation appended (from minus the marker up
// to the base count) are not counted.
void count_occurrences(const SolverModel *model, int32_t num_vars, int32_t *uses) {
  const NlpCode *c = model->nlp_code;
  const int32_t skip_from = model->reform_marker < 0 ? -model->reform_marker : -1;
  for (int32_t r = 0; r < c->lists[0]->num_rows; ++r) count_pushes(c->lists[0], r, num_vars, uses);
  const InstructionList *con = c->lists[1];
  for (int32_t r = 0; r < con->num_rows; ++r) {
    if (skip_from >= 0 && r >= skip_from && r < model->relax_base_rows) continue;
    count_pushes(con, r, num_vars, uses);
  }
}

// The opcode a relaxation row of length `len` ending at `e` relaxes: a counted operator whose
// operands are pushes, EP_SUMPROD or EP_VLOOKUP of pushes, or the operator just before the
// defined variable's push.
int32_t row_operator(const int32_t *code, int32_t b, int32_t e) {
  const int32_t len = e - b;
  const int32_t g = code[e - 4];
  if (len >= 5) {
    const int32_t op = code[e - 5];
    const int32_t expected = op == EP_SUMIF ? 4 * g + 7 : 2 * g + 5;
    if (linearz_takes_one_operand(op) && len == expected) return op;
  }
  if (len >= 6) {
    const int32_t op = code[e - 6];
    if (op == EP_SUMPROD && len == 2 * code[e - 5] * code[e - 4] + 6) return op;
    if (op == EP_VLOOKUP && len == 4 * code[e - 5] + 8) return op;
  }
  return g;
}

// The plain-variable operand (the push at e - 6) of EP_POWER, EP_LOGX, EP_LNX and EP_PEB, and the
// condition of EP_IF (a push at the row's start), get the operator as their kind.
void mark_operand_kind(const int32_t *code, int32_t b, int32_t e, int32_t f, int32_t num_vars,
                       int32_t *kind) {
  int32_t v = -1;
  const bool pushed_before = e - b >= 6 && code[e - 6] == EP_PUSH_VAR;
  if ((f == EP_POWER || f == EP_LOGX || f == EP_LNX) && pushed_before) v = code[e - 5];
  if (f == EP_PEB && pushed_before && e - b > 3 && code[b + 2] == EP_PUSH_VAR) v = code[e - 5];
  if (f == EP_IF && code[b] == EP_PUSH_VAR) v = code[b + 1];
  if (v >= 0 && v < num_vars) kind[v] = f;
}

// Only an equality expression - v = 0 defines v: a row that merely ends in "- v" bounds it.
void analyse_defining_rows(const SolverModel *model, InstructionList *con, int32_t num_vars) {
  for (int32_t r = std::max(model->relax_base_rows, 0); r < con->num_rows; ++r) {
    const int32_t b = con->row_begin[r], e = con->row_end[r];
    const int32_t v = convexr_defined_var(con, r, nullptr);
    if (v < 0 || v >= num_vars || con->row_type[r] != 'E' || e - b < 4) continue;
    con->def_map[v] = r;
    const int32_t f = row_operator(con->code, b, e);
    con->aux_operator[v] = f;
    mark_operand_kind(con->code, b, e, f, num_vars, con->var_op_kind);
  }
}

}  // namespace

int gopbbman_select_incumbent_boxes(GopBoxList *holder, int *count, const double *, double best,
                                    int mode, double tol, double dist, double floor) {
  try {
    return select_boxes(holder, count, best, mode, tol, dist, floor);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int gopbbman_analyse_relaxation_rows(SolverModel *model) {
  NlpCode *c = model->nlp_code;
  if (!c) return 0;
  InstructionList *con = c->lists[1];
  const int32_t n = c->vars.count;
  ZK_CALL(fresh_array(&con->aux_uses, n, 0));
  ZK_CALL(fresh_array(&con->def_map, n, -1));
  ZK_CALL(fresh_array(&con->aux_operator, n, 0));
  ZK_CALL(fresh_array(&con->var_op_kind, n, 0));
  count_occurrences(model, n, con->aux_uses);
  analyse_defining_rows(model, con, n);
  return 0;
}

int gopbbman_unflag_equality_vars(SolverModel *model, int *flags) {
  const InstructionList *con = model->nlp_code ? model->nlp_code->lists[1] : nullptr;
  std::vector<char> taken;
  try {
    taken.assign(static_cast<size_t>(std::max(model->num_rows, 0)), 0);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  const auto is_nonlinear_equality = [&](int32_t i) {
    return model->con_types[i] == 'E' && con && i < con->num_rows && con->row_nonlinear[i] != 0;
  };
  for (int32_t j = 0; j < model->num_cols; ++j) {
    if (!flags[j]) continue;
    const int32_t begin = model->col_begin[j], end = begin + model->col_len[j];
    for (int32_t k = begin; k < end; ++k) {
      const int32_t i = model->a_rows[k];
      if (model->a_values[k] == 0.0 || taken[i] || !is_nonlinear_equality(i)) continue;
      flags[j] = 0;
      taken[i] = 1;
      break;
    }
  }
  return 0;
}

void gopbbman_widen_saved_bounds(int n, const double *saved_lo, const double *saved_hi,
                                 const double *lo, const double *hi, double *out_lo,
                                 double *out_hi) {
  for (int i = 0; i < n; ++i) {
    out_lo[i] = std::min(lo[i], saved_lo[i]);
    out_hi[i] = std::max(saved_hi[i], hi[i]);
  }
}

int gopbbman_refresh_row_structures(SolverModel *model) {
  NlpCode *c = model->nlp_code;
  if (!c) return 0;
  for (int program = 0; program < 2; ++program) {
    const InstructionList *list = c->lists[program];
    for (int32_t r = 0; r < list->num_rows; ++r) {
      if (!list->row_nonlinear[r]) continue;
      // The row's own code range: rows the relaxation appended after the load have no list
      // of their own.
      RowVarLists &lists = devhescal_row_lists(c);
      for (int32_t p = 0; p < lists.count && p < static_cast<int32_t>(lists.list.size()); ++p)
        lists.map[lists.list[p]] = -1;
      lists.count = 0;
      c->row_list_key = kRowListKeyNone;
      int n = 0, quadratic = 0;
      ZK_CALL(devhescal_row_varlist(model, -1, program, list->row_begin[r], list->row_end[r],
                                    c->vars.start, &n));
      ZK_CALL(devhescal_row_quadratic(model, r, program, 0, &quadratic));
    }
  }
  return 0;
}

int gopbbman_op_supported(int opcode) {
  switch (opcode) {
    case EP_PPL:
    case EP_PTD:
    case EP_PCX:
    case EP_PBN:
    case EP_PFS:
    case EP_PFD:
    case EP_PHG:
    case EP_RAND:
    case EP_USER:
    case EP_NPV:
    case EP_NORMINV:
    case EP_TRIAINV:
    case EP_EXPOINV:
    case EP_UNIFINV:
    case EP_MULTINV:
      return 0;
    default:
      return 1;
  }
}
