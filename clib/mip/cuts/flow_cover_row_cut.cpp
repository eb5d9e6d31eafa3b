// The flow cover cut of an aggregated row. The row is read in its >= form with every column
// shifted to its lower bound; complementing a column at its upper bound moves its range to the
// right-hand side. The row itself is written only once the cut is found.
#include "mip/cuts/flow_cover_row_cut.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/aggregated_row_cuts.h"
#include "mip/cuts/flow_cover_common.h"
#include "mip/cuts/path_flow_terms.h"

namespace {

// A lower bound at or below this is none.
constexpr double kNoLowerBound = -1e30;
constexpr double kNone = std::numeric_limits<double>::infinity();

enum class Kind { kFlow, kKept, kKeptSlack, kOut, kOutSlack };

struct Term {
  int k = 0;
  Kind kind = Kind::kKept;
  double c = 0;  // coefficient in the >= form (a slack's as the weight of its value)
  double l = 0, u = 0, v = 0;
  bool complemented = false;
  PathLiteral lit;
  double z = 0, cap = 0;  // a flow's literal value and capacity c K
  int state = 0;          // a flow: 0 stays, 1 its literal was chosen by it, 2 it joined one
};

// The terms and the running right-hand side of the flow set.
struct FlowSet {
  std::vector<Term> terms;
  double G = 0;
  int outflows = 0;
  double out_range = 0;  // the outflows' ranges times their coefficients (at most 0)
  double rmax = 0, rmin = 0;
  int flows = 0;
};

struct CoverCall {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const double *x;
  AggregatedRow *row;
  FlowCoverRowTols tol;
  double *vals;
  int vals_size;
  bool scaled_vub;
  int n, m;
  double D;
};

bool classify_slack(const CoverCall &call, int q, Term *t, FlowSet *set) {
  if (call.ctx->lpdata.row_sense[q] == kSenseFree) return false;
  const double U = flow_slack_upper(call.ctx, q);
  if (flow_slack_negated(call.ctx, q, false)) t->c = -t->c;
  if (t->c > 0) {
    t->kind = Kind::kKeptSlack;
    return true;
  }
  if (U >= kFlowHugeBound) return false;
  t->kind = Kind::kOutSlack;
  ++set->outflows;
  set->out_range += U * t->c;
  return true;
}

void note_ratio(const CoverCall &call, const Term &t, FlowSet *set) {
  if (!(t.z > call.tol.t3)) return;
  const double q = t.c * t.v / t.z;
  set->rmax = std::max(set->rmax, q);
  if (q > call.tol.t2 / 10 && (set->rmin == 0 || q < set->rmin)) set->rmin = q;
}

// Whether the positive column term t is a flow; sets its literal, value and capacity. A flow's
// lower bound is at least 0, so that it is at most its lower bound while its literal is 0.
bool make_flow(const CoverCall &call, Term *t) {
  const int j = call.row->cols[t->k];
  t->lit = path_flow_literal(call.ctx, call.ws, j, call.scaled_vub);
  if (t->lit.b < 0 || t->l < 0) return false;
  t->z = t->lit.value(call.x);
  if (!(t->z < 1 - call.tol.t3)) return false;
  const double K = t->lit.scaled ? call.ws->vub_coef[j] : t->u;
  if (!(K > 0)) return false;
  t->cap = t->c * K;
  return true;
}

// Step 1; false when the row gives no flow set.
bool classify(const CoverCall &call, FlowSet *set) {
  const AggregatedRow &row = *call.row;
  set->G = -call.D * row.rhs;
  for (int k = 0; k < row.nnz; ++k) {
    if (row.coefs[k] == 0) continue;
    Term t;
    t.k = k;
    t.c = -call.D * row.coefs[k];
    const int j = row.cols[k];
    if (j >= call.n + call.m) return false;
    if (j >= call.n) {
      if (!classify_slack(call, j - call.n, &t, set)) return false;
      set->terms.push_back(t);
      continue;
    }
    t.l = call.ws->lower[j], t.u = sepwork_vub_capacity(*call.ws, j), t.v = call.x[j];
    if (t.l > kNoLowerBound) set->G -= t.c * t.l;
    if (t.c < 0) {
      if (t.u >= kFlowHugeBound || t.l <= kNoLowerBound) return false;
      t.kind = Kind::kOut;
      ++set->outflows;
      set->out_range += t.c * (t.u - t.l);
    } else {
      if (t.l <= -kFlowHugeBound) return false;
      t.kind = t.u < kFlowHugeBound && make_flow(call, &t) ? Kind::kFlow : Kind::kKept;
      if (t.kind == Kind::kFlow) {
        ++set->flows;
        note_ratio(call, t, set);
      }
    }
    set->terms.push_back(t);
  }
  if (set->rmin == 0) set->rmin = set->rmax;
  return set->flows > 0 && set->rmax > call.tol.t1;
}

double range(const Term &t) {
  return t.u - t.l;
}

// Where the complementing stages expect their columns: in the upper half of their range. Both
// passes over the kept columns take a column by this test, as the outflow stage of step 5 does.
bool in_upper_half(const Term &t) {
  return 2 * (t.v - t.l) >= range(t);
}

void complement(FlowSet *set, Term *t) {
  set->G -= t->c * range(*t);
  t->complemented = true;
}

struct Keyed {
  int term;
  float key;
};

// Sorts by the float key, equal keys in row order.
void sort_keyed(std::vector<Keyed> *list) {
  std::stable_sort(list->begin(), list->end(),
                   [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
}

template <class Take>
std::vector<Keyed> collect(const FlowSet &set, Kind kind, Take take) {
  std::vector<Keyed> list;
  for (int i = 0; i < static_cast<int>(set.terms.size()); ++i) {
    const Term &t = set.terms[i];
    if (t.kind != kind || t.complemented || !(t.u < kFlowHugeBound)) continue;
    float key = 0;
    if (take(t, &key)) list.push_back({i, key});
  }
  return list;
}

bool fits_stage(const std::vector<Keyed> &list) {
  return !list.empty() && static_cast<int>(list.size()) <= kFlowCoverRowMaxComplements;
}

// The candidates of step 2: the first is complemented, each further one while the right-hand
// side stays above 1 and within the flows' range. Returns whether any was complemented.
bool complement_candidates(FlowSet *set, std::vector<Keyed> cands, double t2) {
  if (!fits_stage(cands)) return false;
  sort_keyed(&cands);
  complement(set, &set->terms[cands[0].term]);
  for (size_t i = 1; i < cands.size(); ++i) {
    Term &t = set->terms[cands[i].term];
    const double next = set->G - t.c * range(t);
    if (next > 1 && (next >= set->rmin - t2 || set->G >= set->rmax)) complement(set, &t);
  }
  return true;
}

// Step 2; true when the cover follows at once (step 4), false for step 3.
bool complement_kept_terms(const CoverCall &call, FlowSet *set) {
  const FlowCoverRowTols &tol = call.tol;
  int kept = 0;
  for (const Term &t : set->terms) kept += t.kind == Kind::kKept || t.kind == Kind::kKeptSlack;
  if (kept == 0 || kept > call.vals_size) return false;
  const bool good = set->G >= set->rmax - tol.t2;
  double best = kNone;
  bool usable = false;
  const std::vector<Keyed> cands = collect(*set, Kind::kKept, [&](const Term &t, float *key) {
    if (!in_upper_half(t)) return false;
    usable = true;
    const double after = set->G - t.c * range(t);
    if (after <= tol.t3) {
      if (good) best = std::min(best, after);
      return false;
    }
    *key = static_cast<float>(t.u - t.v);
    return good || t.v > t.u - tol.t3;
  });
  if (!usable || !cands.empty()) return complement_candidates(set, cands, tol.t2);
  if (!(set->outflows > 0 && tol.t3 < best - set->out_range && set->outflows <= call.vals_size &&
        good))
    return false;
  std::vector<Keyed> outs = collect(*set, Kind::kOut, [](const Term &t, float *key) {
    *key = static_cast<float>(t.u - t.v);
    return true;
  });
  if (!fits_stage(outs)) return false;
  sort_keyed(&outs);
  const double G0 = set->G;
  for (const Keyed &o : outs) {
    complement(set, &set->terms[o.term]);
    if (best - G0 + set->G > tol.t3) break;
  }
  complement_candidates(set,
                        collect(*set, Kind::kKept,
                                [&](const Term &t, float *key) {
                                  *key = static_cast<float>(t.u - t.v);
                                  return in_upper_half(t) && set->G - t.c * range(t) > tol.t3;
                                }),
                        tol.t2);
  return true;
}

// Step 3: outflows complemented until the right-hand side reaches the flows' range.
void complement_outflows(const CoverCall &call, FlowSet *set) {
  const FlowCoverRowTols &tol = call.tol;
  if (!(set->G < tol.t3 && set->outflows > 0 && tol.t3 < set->rmax &&
        set->outflows <= call.vals_size))
    return;
  std::vector<Keyed> outs = collect(*set, Kind::kOut, [&](const Term &t, float *key) {
    *key = static_cast<float>(t.u - t.v);
    return set->G - t.c * range(t) < set->rmax - 1;
  });
  if (!fits_stage(outs)) return;
  sort_keyed(&outs);
  const double T = std::max(tol.t2, set->rmin - tol.t3);
  for (size_t i = 0; i < outs.size(); ++i) {
    Term &t = set->terms[outs[i].term];
    if (i > 0 && !(set->G - t.c * range(t) < set->rmax - 1)) continue;
    complement(set, &t);
    if (set->G > T) break;
  }
}

// The cover's running sums.
struct Cover {
  double lambda = 0;
  double tot = 0;   // the cover's flows at the point
  double lam = 0;   // lambda times the chosen literals' values
  double zsel = 0;  // the chosen literals' values
  double kmin = kNone;
  std::vector<PathLiteral> chosen;
};

struct Groups {
  // Flow and capacity sums of group g at vals[2g] and vals[2g + 1].
  double *sums;
  std::vector<double> z;
  std::vector<PathLiteral> lits;
  std::vector<char> dropped;
  double zg = 0;
  int count() const { return static_cast<int>(z.size()); }
};

void choose(const LiteralMarks &lm, Cover *cv, const PathLiteral &lit, double flow, double z,
            double cap) {
  lm.select(lit);
  cv->chosen.push_back(lit);
  cv->tot += flow;
  cv->lam += cv->lambda * z;
  cv->zsel += z;
  cv->kmin = std::min(cv->kmin, cap);
}

void drop_group(const LiteralMarks &lm, Groups *gr, int g) {
  lm.clear(gr->lits[g]);
  gr->dropped[g] = 1;
  gr->zg -= gr->z[g];
}

// The groups that would make the chosen literals' values reach 1 go, the weakest first.
void thin_groups(const CoverCall &call, const LiteralMarks &lm, const Cover &cv, Groups *gr) {
  const double t3 = call.tol.t3;
  for (int g = 0; g < gr->count(); ++g)
    if (gr->sums[2 * g] < cv.lambda * gr->z[g] || gr->sums[2 * g + 1] - t3 <= cv.lambda)
      drop_group(lm, gr, g);
  while (gr->zg >= 1 - t3) {
    int weakest = -1;
    double least = 0;
    for (int g = 0; g < gr->count(); ++g) {
      if (gr->dropped[g] || !(gr->z[g] >= t3)) continue;
      const double gain = gr->sums[2 * g] - cv.lambda * gr->z[g];
      const bool better =
          weakest < 0 || gain < least - t3 || (gain <= least + t3 && gr->z[g] > gr->z[weakest]);
      if (better) weakest = g, least = gain;
    }
    if (weakest < 0) return;
    drop_group(lm, gr, weakest);
  }
}

// Step 4: the cover of literals. False when lambda is outside the flows' range.
bool choose_cover(const CoverCall &call, const LiteralMarks &lm, FlowSet *set, Cover *cv) {
  const FlowCoverRowTols &tol = call.tol;
  cv->lambda = set->G;
  if (!(tol.t1 < cv->lambda && cv->lambda < set->rmax - tol.t3)) return false;
  const bool representatives = call.vals_size >= 3 * set->flows;
  Groups gr{call.vals, {}, {}, {}, 0};
  for (Term &t : set->terms) {
    if (t.kind != Kind::kFlow) continue;
    const double flow = t.c * t.v;
    if (!representatives) {
      if (lm.is_free(t.lit) && flow >= cv->lambda * t.z && t.cap - tol.t3 >= cv->lambda) {
        choose(lm, cv, t.lit, flow, t.z, t.cap);
        t.state = 1;
        continue;
      }
      if (lm.is_selected(t.lit)) {
        cv->tot += flow;
        t.state = 2;
        continue;
      }
    }
    const int g = lm.group(t.lit);
    if (lm.is_free(t.lit) && 2 * (gr.count() + 1) <= call.vals_size) {
      const int at = gr.count();
      gr.sums[2 * at] = flow;
      gr.sums[2 * at + 1] = t.cap;
      gr.z.push_back(t.z);
      gr.lits.push_back(t.lit);
      gr.dropped.push_back(0);
      gr.zg += t.z;
      lm.open_group(t.lit, at);
    } else if (g >= 0) {
      gr.sums[2 * g] += flow;
      gr.sums[2 * g + 1] += t.cap;
    }
  }
  if (gr.count() > 0 && gr.zg >= 1 - tol.t3 && representatives) thin_groups(call, lm, *cv, &gr);
  for (Term &t : set->terms) {
    if (t.kind != Kind::kFlow || t.state != 0) continue;
    if (lm.is_selected(t.lit)) {
      t.state = 2;
      continue;
    }
    const int g = lm.group(t.lit);
    if (g < 0) continue;
    if (gr.sums[2 * g] >= cv->lambda * t.z && gr.sums[2 * g + 1] - tol.t3 >= cv->lambda) {
      choose(lm, cv, t.lit, gr.sums[2 * g], t.z, gr.sums[2 * g + 1]);
      t.state = 1;
    } else {
      lm.clear(t.lit);
    }
  }
  return true;
}

// Step 5: outflows near their upper bounds complemented where they raise lambda by more than
// they give up at the point.
void improve_with_outflows(const CoverCall &call, FlowSet *set, Cover *cv) {
  const double t3 = call.tol.t3;
  if (!(cv->zsel <= 1 - t3 && cv->lambda < cv->kmin - 100 * t3 && set->outflows > 0 &&
        set->outflows <= call.vals_size))
    return;
  std::vector<Keyed> outs = collect(*set, Kind::kOut, [&](const Term &t, float *key) {
    *key = static_cast<float>(-t.c * (t.u - t.v));
    return t.v - t.l >= range(t) / 2 && cv->lambda - t.c * range(t) < cv->kmin - 1;
  });
  if (!fits_stage(outs)) return;
  sort_keyed(&outs);
  const double before = set->G;
  for (const Keyed &o : outs) {
    Term &t = set->terms[o.term];
    const double next = set->G - t.c * range(t);
    if (next < cv->kmin - 1 && -t.c * (t.u - t.v) < (next - set->G) * (1 - cv->lam / cv->lambda))
      complement(set, &t);
  }
  if (set->G != before) cv->lambda = set->G;
}

int binaries_to_append(const CoverCall &call, const Cover &cv, const int *pos) {
  int count = 0;
  for (const PathLiteral &lit : cv.chosen) count += path_row_entry(*call.row, pos, lit.b) < 0;
  return count;
}

// Step 6: the row becomes the cut.
void write_cut(const CoverCall &call, const FlowSet &set, const Cover &cv, int *pos) {
  AggregatedRow *row = call.row;
  double G = set.G;
  for (const Term &t : set.terms) {
    bool keep = false;
    switch (t.kind) {
      case Kind::kFlow:
        keep = t.state == 0;
        if (keep) G += t.c * t.l;
        break;
      case Kind::kKept:
        keep = !t.complemented;
        if (keep && t.l > kNoLowerBound) G += t.c * t.l;
        break;
      case Kind::kKeptSlack:
        keep = true;
        break;
      case Kind::kOut:
        keep = t.complemented;
        if (keep) G += t.c * t.u;
        break;
      case Kind::kOutSlack:
        break;
    }
    if (!keep) path_row_drop(row, pos, t.k, call.n);
  }
  for (const PathLiteral &lit : cv.chosen) {
    if (lit.complemented) G -= cv.lambda;
    const double c = lit.complemented ? -cv.lambda : cv.lambda;
    path_row_add(row, pos, lit.b, -call.D * c);
  }
  row->rhs = -call.D * G;
}

void clear_marks(const FlowSet &set, const LiteralMarks &lm) {
  for (const Term &t : set.terms)
    if (t.kind == Kind::kFlow) lm.clear(t.lit);
}

}  // namespace

int divbandb_flow_cover_row_cut(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x,
                                AggregatedRow *row, int *pos, const FlowCoverRowTols &tols,
                                double *vals, int vals_size, int scaled_vub) {
  const CoverCall call{ctx,
                       ws,
                       x,
                       row,
                       tols,
                       vals,
                       vals_size,
                       scaled_vub != 0,
                       ctx->lpdata.col_count,
                       ctx->lpdata.row_count,
                       row->direction < 0 ? -1.0 : 1.0};
  FlowSet set;
  if (!classify(call, &set)) return 0;
  if (!complement_kept_terms(call, &set)) complement_outflows(call, &set);
  const LiteralMarks lm{ws->col_list, call.n};
  Cover cv;
  bool cut = choose_cover(call, lm, &set, &cv);
  if (cut) {
    improve_with_outflows(call, &set, &cv);
    cut = cv.lam < cv.tot - tols.t2 / 10 && cv.zsel <= 1 - tols.t3 &&
          row->nnz + binaries_to_append(call, cv, pos) <= row->capacity;
  }
  if (cut) write_cut(call, set, cv, pos);
  clear_marks(set, lm);
  return cut ? 1 : 0;
}
