/*
 * Chooses the variable on which a box of the global search is split and, for some choices, how and
 * where to split it. A call condenses its query into a Scan (variable types, auxiliary operators,
 * the count of special auxiliaries, tolerances), which the scoring steps then only read. Depending
 * on the mode, candidates are scored by box width or by how far the relaxation's rows are violated
 * at the point y, and the best overall and the best non-continuous candidate are kept. When a rule
 * names no variable, or one too narrow, the selection runs once more with the relative-width mode
 * 2.
 */
#include "global/gop_branch_select.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "global/global_params.h"
#include "global/gop_boxlist.h"
#include "model/nlp_code.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "nlp/code_compare.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {

constexpr int kConstraintProgram = 1;
constexpr int kSkipRowFlags = 0x02 | 0x40;  // rows the row scores leave out
constexpr double kNoScore = -1e300;

struct Tolerances {
  double flt;    // FLTTOL
  double opt;    // OPTTOL
  double width;  // WIDTOL
  double J;      // BOXTOL, or DELTATOL when special auxiliaries exist
};

// Two winners are kept because int_option 1 takes the best non-continuous variable even when a
// continuous one scored higher. An index of -1 means none was found.
struct Winners {
  int all = -1;
  double all_score = kNoScore;
  int nonc = -1;  // best non-continuous candidate
  double nonc_score = kNoScore;
};

// What one call works from, beside the query.
struct Scan {
  // Held by reference, so the scan must not outlive the query.
  const GopBranchQuery &q;
  int n = 0;
  const char *types = nullptr;         // om's variable types over the first n
  const int32_t *operators = nullptr;  // am's operator per auxiliary (NULL: none recorded)
  int num_operators = 0;
  int n_int = 0;
  int first_int = -1;
  int specials = 0;
  Tolerances tol{};
};

double lb(const Scan &s, int j) {
  return s.q.box->lb[j];
}
double ub(const Scan &s, int j) {
  return s.q.box->ub[j];
}
double width(const Scan &s, int j) {
  return ub(s, j) - lb(s, j);
}
double root_width(const Scan &s, int j) {
  return s.q.root->ub[j] - s.q.root->lb[j];
}
// Without types every variable counts as continuous, which leaves n_int at 0 and turns the integer
// rules off.
bool continuous(const Scan &s, int j) {
  return !s.types || s.types[j] == 'C';
}
// Only the value 1 counts as a flag here, and without a flag array no variable is flagged.
bool flagged(const Scan &s, int j) {
  return s.q.flags && s.q.flags[j] == 1;
}

int op_of(const Scan &s, int j) {
  return j < s.num_operators ? s.operators[j] : 0;
}

// A special auxiliary for the count: an IF or POWER whose operand interval is undecided, a PEB.
bool is_special(const Scan &s, int j) {
  const int op = op_of(s, j);
  const double l = lb(s, j), u = ub(s, j);
  if (op == EP_IF) return l * u <= 0;
  // A power is undecided around 0 or around 1: [0.5, 2] counts because (-0.5) * 1 is negative, [2,
  // 3] does not.
  if (op == EP_POWER) return l * u <= 0 || (l - 1) * (u - 1) < 0;
  return op == EP_PEB;
}

// A special auxiliary in the scoring loops.
bool qualifies_special(const Scan &s, int j) {
  const int op = op_of(s, j);
  const double l = lb(s, j), u = ub(s, j);
  // Wider than the count in one way and stricter in another: any recorded operator qualifies, but
  // the interval must have zero strictly inside, so [0, 5] does not pass this test.
  if (op != 0 && l * u < 0) return true;
  return (op == EP_POWER && (l - 1) * (u - 1) < 0) || op == EP_PEB;
}

double priority_weight(const Scan &s, int j) {
  const SolverModel *om = s.q.om;
  if (!om->var_priorities || j >= om->num_cols) return 1;
  const int p = om->var_priorities[j];
  // Priority 3 weighs 4; priority 0 weighs 1, the same as having no priorities.
  return p != 0 ? p + 1.0 : 1.0;
}

void offer(const Scan &s, Winners *w, int j, double score) {
  // The strict comparison leaves a tie with the variable offered first, which is the lowest index.
  if (score > w->all_score) {
    w->all_score = score;
    w->all = j;
  }
  if (!continuous(s, j) && score > w->nonc_score) {
    w->nonc_score = score;
    w->nonc = j;
  }
}

// The filter of modes 0, 1, 3 and the flagged branch of modes 4 to 6.
bool passes_filter(const Scan &s, int j) {
  if (!flagged(s, j)) return false;
  // Special auxiliaries come first; without them, a model with non-continuous variables offers
  // only those, and continuous ones are candidates when there are no others.
  if (s.specials > 0) return qualifies_special(s, j);
  return s.n_int == 0 || !continuous(s, j);
}

bool passes_mode2_filter(const Scan &s, int j) {
  // Unlike passes_filter, this admits non-continuous variables without a flag and keeps continuous
  // ones beside them.
  if (!flagged(s, j) && continuous(s, j)) return false;
  return s.specials == 0 || qualifies_special(s, j);
}

// Modes -2 and 0 to 3: the width rules.
Winners score_by_width(const Scan &s, int mode) {
  Winners w;
  const double J = s.tol.J;
  for (int j = 0; j < s.n; ++j) {
    const bool mode2 = mode == 2 || mode == -2;
    if (mode2 ? !passes_mode2_filter(s, j) : !passes_filter(s, j)) continue;
    const double wj = width(s, j), D = root_width(s, j), weight = priority_weight(s, j);
    double score = 0;
    switch (mode) {
      case 0:
        score = wj * weight;
        // The weight is already in the score here, so a high priority can lift a narrow variable
        // over the tolerance; the other modes test the bare width.
        if (J >= score) continue;
        break;
      case 1:
        if (J >= wj) continue;
        // Width relative to the larger bound, with 1 as the least divisor: [90, 110] scores 20 /
        // 110, about 0.18.
        score = wj / std::max({1.0, std::fabs(ub(s, j)), std::fabs(lb(s, j))}) * weight;
        break;
      case 3: {
        const double qj = s.q.q ? s.q.q[j] : 0.5 * (lb(s, j) + ub(s, j));
        // The distance from the point to the nearer bound: for [0, 10], a point at 2 and a root
        // width of 20, room is 2 and the score 0.1 before weighting.
        const double room = std::min(ub(s, j) - qj, qj - lb(s, j));
        if (J >= wj || J >= room || J > D) continue;
        score = room / D * weight;
        break;
      }
      default:
        if (J >= wj || J > D) continue;
        // The share of the root width still left: [2, 4] out of [0, 10] scores 0.2. The test on D
        // above keeps the divisor from being tiny.
        score = wj / D * weight;
        break;
    }
    offer(s, &w, j, score);
  }
  // Variable 0 stands in when nobody qualified, so mode 2 ends with a name to return. Mode 3 keeps
  // -1 and is thereby sent on to mode 2.
  if (w.all < 0 && mode != 3) w.all = 0;
  return w;
}

// The number of inline words after the opcode at `pc`.
int inline_words(const int32_t *code, int pc, int end) {
  const OpcodeInfo *info = loadnlp_opcode_info(code[pc]);
  if (!info) return 0;
  switch (info->inline_words) {
    case InlineWords::kOne:
      return 1;
    case InlineWords::kTwo:
      return 2;
    case InlineWords::kCountedList:
      // The count word plus its entries: a count of 3 gives 4 words. A negative count is taken as
      // 0, so a walk over the code still moves forward.
      return 1 + (pc + 1 < end ? std::max(code[pc + 1], 0) : 0);
    case InlineWords::kNone:
    default:
      return 0;
  }
}

// The variables the words [b, e) push, in code order.
void pushed_vars(const int32_t *code, int b, int e, std::vector<int> *vars) {
  vars->clear();
  // Operand words are stepped over because a variable index could equal an opcode. A variable
  // pushed twice is listed twice and so collects a row's score twice.
  for (int pc = b; pc < e; pc += 1 + inline_words(code, pc, e)) {
    if (code[pc] == EP_PUSH_VAR && pc + 1 < e) vars->push_back(code[pc + 1]);
    if (code[pc] == EP_VPUSH_VAR && pc + 1 < e)
      for (int k = 0; k < code[pc + 1] && pc + 2 + k < e; ++k) vars->push_back(code[pc + 2 + k]);
  }
}

bool scored_row(const InstructionList *rows, int r) {
  return !(rows->row_flags[r] & kSkipRowFlags);
}

// Step 1 of the row scores: the violation of every nonlinear relaxation row at y, spread over the
// variables it pushes.
void nonlinear_row_scores(const Scan &s, std::vector<double> *score) {
  SolverModel *am = s.q.am;
  const InstructionList *rows = am->nlp_code->lists[kConstraintProgram];
  const int nv = static_cast<int>(score->size());
  const int n_om = s.q.om->nlp_code ? s.q.om->nlp_code->vars.count : s.q.om->num_cols;
  const int32_t *uses = rows->aux_uses;
  std::vector<int> vars;
  for (int r = std::max(am->relax_base_rows, 0); r < rows->num_rows; ++r) {
    if (rows->row_kind[r] == kRowKindLinear || !scored_row(rows, r)) continue;
    double v = 0;
    if (executenlp_run(am, 1, kConstraintProgram, r, 0, 0, 0, s.q.y, nullptr, nullptr, &v, nullptr,
                       nullptr, nullptr) != 0)
      continue;
    const int b = rows->row_begin[r];
    int expr_end = rows->row_end[r];
    // The address of expr_end is passed, so the code scanned below ends wherever this call leaves
    // it.
    const int k = convexr_defined_var(rows, r, &expr_end);
    // The violation is relative to the defined variable's value: 6 at y[k] = 3 gives 2, while
    // values below 1 in size divide by 1.
    double u = std::fabs(v) / std::max(1.0, k >= 0 && k < nv ? std::fabs(s.q.y[k]) : 0.0);
    // An auxiliary beyond om's variables that is used more than twice weighs more: with 4 uses its
    // violation counts threefold.
    if (k >= n_om && k < nv && uses && uses[k] > 2) u *= uses[k] - 1;
    const int32_t *code = rows->code;
    const int last_op = expr_end > b ? code[expr_end - 1] : 0;
    // For an IF only the variable pushed first is charged, and only when the code opens with such
    // a push.
    if (last_op == EP_IF) {
      if (code[b] == EP_PUSH_VAR && code[b + 1] >= 0 && code[b + 1] < nv)
        (*score)[code[b + 1]] += u;
      continue;
    }
    // Operands precede their operator, so a variable pushed right before the final divide is the
    // divisor. In push 4, push 7, divide, variable 7 gets 10 * u and variable 4 gets u.
    const int divisor =
        last_op == EP_DIVIDE && expr_end - b >= 3 && code[expr_end - 3] == EP_PUSH_VAR
            ? code[expr_end - 2]
            : -1;
    pushed_vars(code, b, expr_end, &vars);
    for (int j : vars)
      if (j >= 0 && j < nv) (*score)[j] += j == divisor ? 10 * u : u;
  }
}

// Step 2: a linear defining row passes its defined variable's score on to its other variables.
void linear_row_scores(const Scan &s, std::vector<double> *score) {
  SolverModel *am = s.q.am;
  const InstructionList *rows = am->nlp_code->lists[kConstraintProgram];
  const int nv = static_cast<int>(score->size());
  std::vector<int> vars;
  // A single pass in row order: a score travels along a chain of definitions only as far as the
  // rows that pass it on come later.
  for (int r = std::max(am->relax_base_rows, 0); r < rows->num_rows; ++r) {
    const int b = rows->row_begin[r], e = rows->row_end[r];
    if (rows->row_kind[r] != kRowKindLinear || !scored_row(rows, r) || e - b < 3) continue;
    const int32_t *code = rows->code;
    // The defined variable is the one pushed last, just before the closing plus or minus; the
    // words before it are the other terms.
    if (code[e - 3] != EP_PUSH_VAR || (code[e - 1] != EP_PLUS && code[e - 1] != EP_MINUS)) continue;
    const int v = code[e - 2];
    if (v < 0 || v >= nv || (*score)[v] == 0) continue;
    pushed_vars(code, b, e - 3, &vars);
    for (int j : vars)
      if (j >= 0 && j < nv && j != v) (*score)[j] += (*score)[v];
  }
}

// Step 3: modes 5 and 6 scale the scores of the flagged variables by their largest.
void normalise_scores(const Scan &s, std::vector<double> *score) {
  double m = 0;
  for (int j = 0; j < s.n && j < static_cast<int>(score->size()); ++j)
    if (flagged(s, j)) m = std::max(m, (*score)[j]);
  // Flagged scores 2 and 8 become 0.25 and 1. When the largest does not exceed the tolerance they
  // all become 1, so the width alone tells them apart.
  for (int j = 0; j < s.n && j < static_cast<int>(score->size()); ++j)
    if (flagged(s, j)) (*score)[j] = m > s.tol.flt ? (*score)[j] / m : 1.0;
}

double row_violation(char type, double v) {
  if (type == 'G') return v < 0 ? -v : 0;
  if (type == 'L') return v > 0 ? v : 0;
  // Types other than 'G' and 'L' count a deviation to either side.
  return std::fabs(v);
}

// Step 4 (mode 6): how well the operation model's rows of each variable's column hold at y.
void row_satisfaction(const Scan &s, std::vector<double> *r) {
  SolverModel *om = s.q.om;
  const InstructionList *rows = om->nlp_code ? om->nlp_code->lists[kConstraintProgram] : nullptr;
  // Rows that are skipped or cannot be evaluated keep 0 and so count as met below.
  std::vector<double> viol(static_cast<size_t>(std::max(om->num_rows, 0)), 0.0);
  for (int i = 0; rows && i < om->num_rows && i < rows->num_rows; ++i) {
    if (!scored_row(rows, i)) continue;
    double v = 0;
    if (executenlp_run(om, 1, kConstraintProgram, i, 0, 0, 0, s.q.y, nullptr, nullptr, &v, nullptr,
                       nullptr, nullptr) == 0)
      viol[i] = row_violation(rows->row_type[i], v);
  }
  const bool matrix = om->col_begin && om->col_len && om->a_rows;
  double t = 0, o = 0;
  for (int j = 0; j < s.n; ++j) {
    double rj = 0;
    const int begin = matrix && j < om->num_cols ? om->col_begin[j] : 0;
    const int end = matrix && j < om->num_cols ? begin + om->col_len[j] : 0;
    // A negative rj counts met rows, a positive one sums violations. The first met row discards
    // the sum, and violations after it are ignored: 3, 0, 5, 0 runs through 3, -1, -1, -2.
    for (int k = begin; k < end; ++k) {
      const int i = om->a_rows[k];
      if (i < 0 || i >= static_cast<int>(viol.size())) continue;
      const double vi = viol[i];
      if (vi < s.tol.flt)
        rj = rj >= 0 ? -1 : rj - 1;
      else if (rj >= 0)
        rj += vi;
    }
    (*r)[j] = rj;
    t = std::max(t, rj);
    o = std::max(o, -rj);
  }
  // Met counts are scaled by the largest count o, sums by the largest sum t. With o = 4 and t =
  // 10, a count of -2 gives 0.5, a sum of 5 gives 0.5 / 4 = 0.125, and a sum of 10 still gives
  // 0.0025 because of the 0.99 limit.
  for (int j = 0; j < s.n; ++j) {
    double &rj = (*r)[j];
    if (o > 0)
      rj = rj < 0 ? std::fabs(rj) / std::max(1.0, o)
                  : (t > 0 ? (1 - std::min(rj / t, 0.99)) / std::max(1.0, o) : 1.0);
    else
      rj = t > 0 ? rj / t : 1.0;
  }
}

// Runs from 0 at a whole number to 1 halfway between two: 3.2 gives 0.4, 2.5 gives 1.
double nearest_int_distance(double x) {
  return 2 * std::fabs(std::fabs(x) - std::round(std::fabs(x)));
}

// Step 5: the score of candidate j in modes 4 to 6; false when it is skipped.
bool violation_score(const Scan &s, int mode, int j, const std::vector<double> &rs,
                     const std::vector<double> &sat, double *out) {
  const double J = s.tol.J, wj = width(s, j), D = root_width(s, j), f = s.tol.flt;
  const bool flag = flagged(s, j);
  double h = 0;
  if (s.specials > 0 || flag) {
    if (s.specials > 0 && !qualifies_special(s, j)) return false;
    if (J >= wj) return false;
    // Mode 4 stays with the bare width; modes 5 and 6 turn it into a share of the root width times
    // the row score.
    h = wj;
    if (mode >= 5) {
      if (J > D) return false;
      h = wj / D * (j < static_cast<int>(rs.size()) ? rs[j] : 0.0);
    }
    if (mode == 6) h *= sat[j];
  }
  if (!continuous(s, j)) {
    // Decided before h is changed, as the bonus below depends on it. For width 3, a point at 1.5
    // and h = 0, the result is 1 / 3, plus 1 when flagged.
    const bool small = h <= 100 * f;
    if (!small) h *= std::max(1.0, 1 + wj);
    // An unflagged variable may arrive here with its width untested, and the next step divides by
    // it.
    if (J > wj) return false;
    const double d = nearest_int_distance(s.q.q ? s.q.q[j] : 0.5 * (lb(s, j) + ub(s, j)));
    h = std::fabs(d) / wj + h;
    if (flag && small) h += 1;
  }
  const SolverModel *om = s.q.om, *am = s.q.am;
  // A variable in at most one counted column entry is scaled down by the tolerance instead of
  // dropped, so it can still win when nothing better is offered. A missing count is read as 0.
  if (!s.q.impvd) {
    const int nl = om->nlp_col_len && j < om->num_cols ? om->nlp_col_len[j] : 0;
    if (nl <= 1) h *= f;
  } else {
    const int lin = am->col_len && j < am->num_cols ? am->col_len[j] : 0;
    if (lin < 2) h *= f;
  }
  *out = h * priority_weight(s, j);
  return true;
}

// Step 6: with int_option 1 the widest non-continuous variable stands in for a missing winner.
void widest_non_continuous(const Scan &s, Winners *w) {
  // The first pass looks at flagged variables with their priorities, the second at all
  // non-continuous ones by plain width, and only if the first found none. The result stays -1 when
  // no width exceeds the tolerance.
  int best = -1;
  double best_w = kNoScore;
  for (int pass = 0; pass < 2 && best < 0; ++pass)
    for (int j = 0; j < s.n; ++j) {
      if (continuous(s, j) || (pass == 0 && !flagged(s, j))) continue;
      const double wj = width(s, j) * (pass == 0 ? priority_weight(s, j) : 1.0);
      if (width(s, j) > s.tol.J && wj > best_w) {
        best_w = wj;
        best = j;
      }
    }
  w->nonc = best;
}

int score_by_violation(const Scan &s, int mode, Winners *w) {
  SolverModel *am = s.q.am;
  const bool rows_known = am->nlp_code && am->nlp_code->lists[kConstraintProgram] && s.q.y;
  const int nv = am->nlp_code ? am->nlp_code->vars.count : 0;
  try {
    // Sized for both index ranges: the relaxation's variables in the row scores and the box's
    // variables in the loops.
    std::vector<double> rs(static_cast<size_t>(std::max(nv, s.n)), 0.0);
    // Starts at 1, so mode 6 without a point y leaves the scores unchanged.
    std::vector<double> sat(static_cast<size_t>(s.n), 1.0);
    if (rows_known) {
      // The order matters: the linear rows hand on scores that the nonlinear rows have just set.
      nonlinear_row_scores(s, &rs);
      linear_row_scores(s, &rs);
    }
    if (mode >= 5) normalise_scores(s, &rs);
    if (mode == 6 && s.q.y) row_satisfaction(s, &sat);
    for (int j = 0; j < s.n; ++j) {
      // With int_option -1 an unflagged variable is left out even when it is non-continuous.
      if (s.q.int_option == -1 && !flagged(s, j)) continue;
      if (!flagged(s, j) && continuous(s, j)) continue;
      double h = 0;
      if (violation_score(s, mode, j, rs, sat, &h)) offer(s, w, j, h);
    }
  } catch (const std::bad_alloc &) {
    // Failed vector allocations, including those in the helpers called above, become a return code
    // here.
    return ZKERR_OUT_OF_MEMORY;
  }
  if (s.q.int_option == 1 && w->nonc < 0) widest_non_continuous(s, w);
  return 0;
}

int winner_of(const Scan &s, const Winners &w) {
  if (s.q.int_option == 1 && w.nonc >= 0) return w.nonc;
  return w.all;
}

// Whether a mode-5 or mode-6 winner is too narrow to split while the gap is still open.
bool narrow_winner(const Scan &s, int mode, int j) {
  if (mode < 5 || j < 0 || s.q.keep_mode) return false;
  const double rel = gopbbman_reldiff(2, ub(s, j), lb(s, j), s.tol.flt);
  // With an optimality tolerance of 1e-6 the gap must reach 1e-5 before a narrow winner is turned
  // down.
  const double gap = gopbbman_reldiff(2, s.q.glob_objval, s.q.box->floorval[0], s.tol.flt);
  return rel < s.tol.width && gap >= 10 * s.tol.opt;
}

// The kind and point of a special auxiliary's split and of the negative modes.
void kind_and_point(const Scan &s, int mode, int j, int *kind, double *point) {
  // For an ordinary variable in a mode of 0 or more nothing is written, so kind and point keep
  // what the caller put there.
  const double l = lb(s, j), u = ub(s, j);
  if (s.specials > 0) {
    const int op = op_of(s, j);
    if (op == EP_IF) {
      *kind = kBranchIf;
      *point = 0;
    } else if (op == EP_POWER && l * u < 0) {
      *kind = kBranchAtPoint;
      *point = 0;
    } else if (op == EP_POWER && (l - 1) * (u - 1) < 0) {
      *kind = kBranchAtPoint;
      *point = 1;
    } else if (op == EP_PEB && continuous(s, j)) {
      *kind = kBranchAtPoint;
      *point = s.q.box->pt[j];
      // The midpoint is tried first, then the upper and lower bound. Each is rounded and taken
      // only if it still lies in the interval; if none does, the box point stays.
      for (double c : {0.5 * (l + u), u, l}) {
        const double r = linearz_round_tol(c, s.tol.flt);
        if (r >= l && r <= u) {
          *point = r;
          break;
        }
      }
    }
  }
  // Runs last and so overrides a special auxiliary's choice. The point comes from the root bounds,
  // not the box's: [-5, 10] gives 0, [2, 10] gives 6.
  if (mode < 0) {
    const double rl = s.q.root->lb[j], ru = s.q.root->ub[j];
    *kind = kBranchAtPoint;
    *point = rl < -s.tol.J && ru > s.tol.J ? 0.0 : 0.5 * (rl + ru);
  }
}

Scan make_scan(const GopBranchQuery &q) {
  Scan s{q};
  s.n = q.box->nvars;
  const NlpCode *oc = q.om->nlp_code;
  // A type array is used only when it covers all n variables; the operation model's own column
  // types are the second choice.
  s.types = oc && oc->vars.types && oc->vars.count >= s.n ? oc->vars.types
            : q.om->num_cols >= s.n                       ? q.om->var_types
                                                          : nullptr;
  const NlpCode *ac = q.am->nlp_code;
  const InstructionList *rows = ac ? ac->lists[kConstraintProgram] : nullptr;
  if (rows && rows->aux_operator) {
    s.operators = rows->aux_operator;
    // Limited to the box's variables and the recorded ones, which is the bound op_of relies on.
    s.num_operators = std::min(ac->vars.count, s.n);
  }
  for (int j = 0; j < s.n; ++j) {
    if (!continuous(s, j)) {
      if (s.first_int < 0) s.first_int = j;
      ++s.n_int;
    }
    if (is_special(s, j)) ++s.specials;
  }
  const SolverModel *am = q.am;
  s.tol.flt = am->nlp_params->gop_flttol;
  s.tol.opt = am->gop_params->gop_opttol;
  s.tol.width = am->nlp_params->gop_widtol;
  // Has to follow the loop, since the choice of tolerance depends on the finished count of
  // specials.
  s.tol.J = s.specials > 0 ? am->nlp_params->gop_deltatol : am->gop_params->gop_boxtol;
  return s;
}

int select_in_mode(const GopBranchQuery &q, int mode, int *var, int *kind, double *point) {
  const Scan s = make_scan(q);
  Winners w;
  if (mode == -1)
    w.all = s.first_int;
  else if (mode >= 4)
    ZK_CALL(score_by_violation(s, mode, &w));
  else
    w = score_by_width(s, mode);
  // The retry below passes mode 2, which is exempt from the test, so it happens at most once.
  // After it the split point rule for negative modes no longer applies, because kind_and_point
  // then sees mode 2.
  const int j = winner_of(s, w);
  // A rule that found nothing, or a mode-5/6 winner too narrow for an open gap, gives way to the
  // relative-width rule; that rule always names a variable.
  if (mode != 2 && (j < 0 || narrow_winner(s, mode, j)))
    return select_in_mode(q, 2, var, kind, point);
  *var = j;
  kind_and_point(s, mode, j, kind, point);
  return 0;
}

}  // namespace

// On an error *var stays -1. The caller should set kind and point beforehand, as an ordinary split
// leaves them untouched.
int gopbbman_select_branch(const GopBranchQuery &query, int *var, int *kind, double *point) {
  *var = -1;
  return select_in_mode(query, query.mode, var, kind, point);
}
