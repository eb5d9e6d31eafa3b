// The probing passes over the working bounds of a relaxed model. A case is a restriction of the
// working bounds that the sweeps then propagate; the bounds it leaves are kept while the pass
// decides which cases survive.
#include "global/consprop_probe.h"

#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "global/consprop_interval.h"
#include "global/consprop_propagate.h"
#include "global/gop_boxlist.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/linearz_predicates.h"

namespace {

struct CaseBounds {
  std::vector<double> lo, hi;
};

class Probe {
 public:
  Probe(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase, double sense,
        const double *incumbent, double min_width, PackedTimeStamp start, int max_sweeps,
        int extended)
      : relax_(relax),
        parent_(parent),
        box_(box),
        nbase_(nbase),
        sense_(sense),
        incumbent_(incumbent),
        min_width_(min_width),
        start_(start),
        max_sweeps_(max_sweeps),
        extended_(extended),
        vars_(relax->nlp_code->vars),
        lo_(vars_.lower, vars_.lower + vars_.count),
        hi_(vars_.upper, vars_.upper + vars_.count) {}

  // Runs the case that fixes v to [lo, hi]; *feasible tells whether it survived, and `out`
  // receives the bounds it left.
  int run_case(int v, double lo, double hi, bool *feasible, CaseBounds *out) {
    met_ = true;
    load(lo_, hi_);
    set_bounds(v, lo, hi);
    int infeasible = 0;
    ZK_CALL(consprop_propagate_sweeps(relax_, parent_, box_, nbase_, sense_, incumbent_,
                                      &infeasible, min_width_, start_, max_sweeps_, extended_));
    *feasible = infeasible == 0;
    out->lo.assign(vars_.lower, vars_.lower + vars_.count);
    out->hi.assign(vars_.upper, vars_.upper + vars_.count);
    return 0;
  }

  // Narrows v's working interval with [lo, hi]; false when that empties it.
  bool narrow(int v, double lo, double hi) {
    return consprop_intersect(lo_[v], hi_[v], lo, hi, &lo_[v], &hi_[v]) == kIntervalNonEmpty;
  }

  // Narrows the working bounds with the hull of the surviving cases; false when none survived
  // or the result is empty.
  bool keep(const std::vector<const CaseBounds *> &survivors) {
    if (survivors.empty()) return false;
    const int n = count();
    CaseBounds hull = *survivors[0];
    for (const CaseBounds *c : survivors)
      consprop_hull_vec(n, hull.lo.data(), hull.hi.data(), c->lo.data(), c->hi.data(),
                        hull.lo.data(), hull.hi.data());
    return consprop_intersect_vec(n, lo_.data(), hi_.data(), hull.lo.data(), hull.hi.data(),
                                  lo_.data(), hi_.data()) == kIntervalNonEmpty;
  }

  // Writes the working bounds back when a case ran (whatever the pass found).
  void finish() {
    if (!met_) return;
    load(lo_, hi_);
    if (!box_) return;
    for (int j = 0; j < std::min(nbase_, count()); ++j) {
      if (box_->lb) box_->lb[j] = vars_.lower[j];
      if (box_->ub) box_->ub[j] = vars_.upper[j];
      if (box_->pt) box_->pt[j] = vars_.start[j];
    }
  }

  double lo(int v) const { return lo_[v]; }
  double hi(int v) const { return hi_[v]; }
  int count() const { return vars_.count; }

 private:
  void set_bounds(int v, double lo, double hi) {
    vars_.lower[v] = lo;
    vars_.upper[v] = hi;
    if (v < relax_->num_cols) {
      relax_->lower[v] = lo;
      relax_->upper[v] = hi;
    }
  }
  void load(const std::vector<double> &lo, const std::vector<double> &hi) {
    for (int j = 0; j < count(); ++j) set_bounds(j, lo[j], hi[j]);
  }

  SolverModel *relax_;
  SolverModel *parent_;
  GopBoxList *box_;
  const int nbase_;
  const double sense_;
  const double *incumbent_;
  const double min_width_;
  const PackedTimeStamp start_;
  const int max_sweeps_, extended_;
  NlpVarTable &vars_;
  std::vector<double> lo_, hi_;
  bool met_ = false;
};

// The condition of an IF row: c for a row "IF(c, t, f) - x" of ten words where c is a variable
// and t or f is one, else -1.
int if_condition(const InstructionList *cons, int i, int nvars) {
  const int32_t *w = cons->code;
  const int b = cons->row_begin[i], e = cons->row_end[i];
  if (e - b != 10 || w[e - 4] != EP_IF || w[e - 1] != EP_MINUS || w[e - 3] != EP_PUSH_VAR)
    return -1;
  if (cons->row_kind && cons->row_kind[i] == 0) return -1;
  if (w[b] != EP_PUSH_VAR || w[b + 1] < 0 || w[b + 1] >= nvars) return -1;
  if (w[b + 2] != EP_PUSH_VAR && w[b + 4] != EP_PUSH_VAR) return -1;
  return w[b + 1];
}

// Probing one condition c. The value pass takes every nonzero condition as true, so a failed
// case c = 0 says only that c is nonzero: a binary c is then 1, a whole c loses an end at 0, and
// a continuous c keeps its interval.
int probe_condition(Probe *probe, int c, char type, bool *infeasible) {
  const bool binary = type == 'B';
  CaseBounds one, zero;
  bool one_ok = false, zero_ok = false;
  if (binary) {
    ZK_CALL(probe->run_case(c, 1, 1, &one_ok, &one));
    if (!one_ok && !probe->narrow(c, 0, 0)) {
      *infeasible = true;
      return 0;
    }
  }
  ZK_CALL(probe->run_case(c, 0, 0, &zero_ok, &zero));
  if (!zero_ok) {
    if (binary) {
      if (!one_ok || !probe->narrow(c, 1, 1) || !probe->keep({&one})) *infeasible = true;
      return 0;
    }
    if (type != 'C' && probe->lo(c) == 0 && !probe->narrow(c, 1, probe->hi(c))) *infeasible = true;
    if (type != 'C' && probe->hi(c) == 0 && !probe->narrow(c, probe->lo(c), -1)) *infeasible = true;
    return 0;
  }
  if (!binary) return 0;
  std::vector<const CaseBounds *> survivors{&zero};
  if (one_ok) survivors.push_back(&one);
  if (!probe->keep(survivors)) *infeasible = true;
  return 0;
}

// Probing one integer variable k over its working interval [lo, hi].
int probe_integer(Probe *probe, int k, bool *infeasible) {
  const double lo = probe->lo(k), hi = probe->hi(k);
  CaseBounds low, high, middle;
  bool low_ok = false, high_ok = false, middle_ok = false;
  ZK_CALL(probe->run_case(k, lo, lo, &low_ok, &low));
  if (!low_ok && !probe->narrow(k, lo + 1, probe->hi(k))) {
    *infeasible = true;
    return 0;
  }
  ZK_CALL(probe->run_case(k, hi, hi, &high_ok, &high));
  if (!high_ok && !probe->narrow(k, probe->lo(k), hi - 1)) {
    *infeasible = true;
    return 0;
  }
  if (hi - lo >= 2) ZK_CALL(probe->run_case(k, lo + 1, hi - 1, &middle_ok, &middle));
  std::vector<const CaseBounds *> survivors;
  if (low_ok) survivors.push_back(&low);
  if (high_ok) survivors.push_back(&high);
  if (middle_ok) survivors.push_back(&middle);
  if (!probe->keep(survivors)) *infeasible = true;
  return 0;
}

// A product row "a b - x" of eight words with variables a, b and x; false otherwise.
bool product_row(const InstructionList *cons, int i, int nvars, int *a, int *b, int *x) {
  const int32_t *w = cons->code;
  const int begin = cons->row_begin[i], end = cons->row_end[i];
  if (end - begin != 8 || w[begin] != EP_PUSH_VAR || w[begin + 2] != EP_PUSH_VAR ||
      w[begin + 4] != EP_MULTIPLY || w[begin + 5] != EP_PUSH_VAR || w[end - 1] != EP_MINUS)
    return false;
  if (cons->row_kind && cons->row_kind[i] == 0) return false;
  *a = w[begin + 1];
  *b = w[begin + 3];
  *x = w[begin + 6];
  for (int v : {*a, *b, *x})
    if (v < 0 || v >= nvars) return false;
  return true;
}

bool holds_zero(const Probe &probe, int v) {
  return probe.lo(v) <= 0 && probe.hi(v) >= 0;
}
bool can_be_zero(const Probe &probe, int v) {
  return probe.lo(v) * probe.hi(v) <= 0;
}
bool splits_at_zero(const Probe &probe, int v) {
  return holds_zero(probe, v) && probe.lo(v) < probe.hi(v);
}

// Product rows whose bounds force the product to 0, with what the pass knows of their cases.
enum ProductState : int {
  kNothingToProbe = 0,
  kBothOpen = -1,
  kOnlyFirstZero = 1,
  kOnlySecondZero = 2
};
struct ProductRow {
  int row, first, second;
  int state;
};

// The product is 0 when x is fixed at 0, or when x <= 0 while both operands are at least 0;
// only then may each case assume one operand at 0.
bool forced_to_zero(const Probe &probe, int a, int b, int x) {
  const bool x_zero = probe.lo(x) == 0 && probe.hi(x) == 0;
  const bool nonnegative = probe.hi(x) <= 0 && probe.lo(a) >= 0 && probe.lo(b) >= 0;
  return (x_zero || nonnegative) && splits_at_zero(probe, a) && splits_at_zero(probe, b);
}

// What the cases of the probed row p tell every other product row (and p itself). False when
// the box holds no feasible point.
bool update_states(const Probe &probe, const ProductRow &p, bool first_failed, bool second_failed,
                   bool both_survived, const CaseBounds &first_zero, const CaseBounds &second_zero,
                   std::vector<ProductRow> *rows) {
  for (ProductRow &j : *rows) {
    if (j.state == kNothingToProbe) continue;
    if (first_failed && j.first == p.first) {
      if (j.state == kOnlyFirstZero) return false;
      j.state = kOnlySecondZero;
    }
    if (second_failed && j.second == p.second) {
      if (j.state == kOnlySecondZero) return false;
      j.state = kOnlyFirstZero;
    }
    if (!can_be_zero(probe, j.first)) {
      if (!can_be_zero(probe, j.second) || j.state == kOnlyFirstZero) return false;
      j.state = kOnlySecondZero;
    } else if (!can_be_zero(probe, j.second)) {
      if (j.state == kOnlySecondZero) return false;
      j.state = kOnlyFirstZero;
    }
    if (!both_survived || &j == &p) continue;
    auto fixed_zero = [](const CaseBounds &c, int v) { return c.lo[v] == 0 && c.hi[v] == 0; };
    // Each case of p already makes j's product 0, so its own cases add nothing.
    if ((fixed_zero(second_zero, j.first) && fixed_zero(first_zero, j.second)) ||
        (fixed_zero(second_zero, j.second) && fixed_zero(first_zero, j.first)))
      j.state = kNothingToProbe;
  }
  return true;
}

// Probes the open cases of one product row: its first operand at 0, its second at 0. False
// when the box holds no feasible point.
int probe_product(Probe *probe, ProductRow *p, std::vector<ProductRow> *rows, bool *infeasible) {
  CaseBounds first_zero, second_zero;
  bool first_ok = false, second_ok = false;
  const bool try_first = p->state != kOnlySecondZero, try_second = p->state != kOnlyFirstZero;
  if (try_first) ZK_CALL(probe->run_case(p->first, 0, 0, &first_ok, &first_zero));
  if (try_first && !first_ok && !probe->narrow(p->second, 0, 0)) {
    *infeasible = true;
    return 0;
  }
  if (try_second) ZK_CALL(probe->run_case(p->second, 0, 0, &second_ok, &second_zero));
  if (try_second && !second_ok && !probe->narrow(p->first, 0, 0)) {
    *infeasible = true;
    return 0;
  }
  std::vector<const CaseBounds *> survivors;
  if (first_ok) survivors.push_back(&first_zero);
  if (second_ok) survivors.push_back(&second_zero);
  if (!probe->keep(survivors)) {
    *infeasible = true;
    return 0;
  }
  if (first_ok != second_ok) p->state = first_ok ? kOnlyFirstZero : kOnlySecondZero;
  const bool both = first_ok && second_ok;
  if (!update_states(*probe, *p, try_first && !first_ok, try_second && !second_ok, both, first_zero,
                     second_zero, rows))
    *infeasible = true;
  return 0;
}

bool enters_nonlinearly(const SolverModel *relax, int k) {
  return relax->nlp_col_len && k < relax->num_cols && relax->nlp_col_len[k] > 0;
}

int report(Probe *probe, int rc, bool found, int *infeasible) {
  probe->finish();
  if (found && infeasible) *infeasible = 1;
  return rc;
}

}  // namespace

int consprop_probe_if_rows(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                           double sense, const double *incumbent, int *infeasible, double min_width,
                           PackedTimeStamp start, int max_sweeps, int extended) {
  if (!relax || !relax->nlp_code || !relax->nlp_code->lists[1]) return 0;
  const InstructionList *cons = relax->nlp_code->lists[1];
  Probe probe(relax, parent, box, nbase, sense, incumbent, min_width, start, max_sweeps, extended);
  const int first = cons->first_def_row >= 0 ? cons->first_def_row : cons->num_rows;
  bool found = false;
  int rc = 0;
  for (int i = first; i < cons->num_rows && !found && rc == 0; ++i) {
    const int c = if_condition(cons, i, probe.count());
    if (c < 0 || probe.lo(c) > 0 || probe.hi(c) < 0 || probe.lo(c) == probe.hi(c)) continue;
    rc = probe_condition(&probe, c, relax->nlp_code->vars.types[c], &found);
  }
  return report(&probe, rc, found, infeasible);
}

int consprop_probe_integers(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                            double sense, const double *incumbent, int *infeasible,
                            double min_width, PackedTimeStamp start, int max_sweeps, int extended) {
  if (!relax || !relax->nlp_code) return 0;
  Probe probe(relax, parent, box, nbase, sense, incumbent, min_width, start, max_sweeps, extended);
  const NlpVarTable &vars = relax->nlp_code->vars;
  bool found = false;
  int rc = 0;
  for (int k = 0; k < std::min(nbase, probe.count()) && !found && rc == 0; ++k) {
    if (vars.types[k] == 'C' || !enters_nonlinearly(relax, k)) continue;
    if (probe.hi(k) - probe.lo(k) < 1) continue;
    rc = probe_integer(&probe, k, &found);
  }
  return report(&probe, rc, found, infeasible);
}

int consprop_probe_products(SolverModel *relax, SolverModel *parent, GopBoxList *box, int nbase,
                            double sense, const double *incumbent, int *infeasible,
                            double min_width, PackedTimeStamp start, int max_sweeps, int extended) {
  if (!relax || !relax->nlp_code || !relax->nlp_code->lists[1]) return 0;
  const InstructionList *cons = relax->nlp_code->lists[1];
  Probe probe(relax, parent, box, nbase, sense, incumbent, min_width, start, max_sweeps, extended);
  const int first = cons->first_def_row >= 0 ? cons->first_def_row : cons->num_rows;
  std::vector<ProductRow> rows;
  for (int i = first; i < cons->num_rows; ++i) {
    int a = -1, b = -1, x = -1;
    if (product_row(cons, i, probe.count(), &a, &b, &x) && forced_to_zero(probe, a, b, x))
      rows.push_back({i, a, b, kBothOpen});
  }
  bool found = false;
  int rc = 0;
  for (size_t k = 0; k < rows.size() && !found && rc == 0; ++k) {
    ProductRow &p = rows[k];
    if (p.state == kNothingToProbe || !splits_at_zero(probe, p.first) ||
        !splits_at_zero(probe, p.second))
      continue;
    rc = probe_product(&probe, &p, &rows, &found);
  }
  return report(&probe, rc, found, infeasible);
}
