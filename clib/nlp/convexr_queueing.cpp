// PEL, PEB and PPS in the convex relaxation (see convexr_queueing.h).
#include "nlp/convexr_queueing.h"

#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexr_two_operand.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_chords.h"
#include "nlp/linearz_tangents.h"
#include "zunka.h"

namespace {

// From this share of the servers on the interpreter answers 1 for PEB: a box that reaches it
// holds both the smooth formula and that plateau, and no row of the formula's shape holds there.
constexpr double kBusyShare = 0.99999;

// What the rows of one call see: the operands (after the domain step) and the result z.
struct Queue {
  const RelaxSite &site;
  const RelaxOperand &first, &second;
  int32_t z;
  RelaxTolerances tol;

  SolverModel *model() const { return site.model; }
  NlpVarTable &vars() const { return site.model->nlp_code->vars; }
  InstructionList *rows() const { return site.model->nlp_code->lists[1]; }
  NumberTable *numbers() const { return &site.model->nlp_code->numbers; }
  int32_t end() const { return site.code_pos + 1; }

  // The operator's value with the variable operands at a and b (a number operand keeps its
  // value); false where it has none. The start values are put back.
  bool value_at(double a, double b, double *f) const {
    NlpVarTable &v = vars();
    const double a0 = first.is_const ? 0 : v.start[first.var];
    const double b0 = second.is_const ? 0 : v.start[second.var];
    if (!first.is_const) v.start[first.var] = a;
    if (!second.is_const) v.start[second.var] = b;
    const int rc = executenlp_run(model(), 1, site.list, -1, 0, site.start, end(), v.start, nullptr,
                                  nullptr, f, nullptr, nullptr, nullptr);
    if (!second.is_const) v.start[second.var] = b0;
    if (!first.is_const) v.start[first.var] = a0;
    return rc == 0 && std::isfinite(*f);
  }
};

// The first operand held at one value.
HeldVariable first_held_at(const Queue &q, double at) {
  return HeldVariable(q.model(), q.first.is_const ? -1 : q.first.var, at, at, at);
}

bool settles(int32_t opcode, const RelaxOperand (&operands)[2], RelaxOutcome *out) {
  if (opcode == EP_PPS) return false;
  const RelaxOperand &load = operands[0], &servers = operands[1];
  // No servers: every arrival is lost or waits, except at the load 0 (value 0).
  const bool positive_load = load.is_const ? load.point > 0 : load.lo > 0;
  if (servers.is_const && servers.point == 0 && positive_load) {
    *out = convexr_number_result(kNumberCodeOne);
    return true;
  }
  // PEB(x, x) is 1 for every positive x, but 0 at x = 0.
  if (opcode == EP_PEB && !load.is_const && !servers.is_const && load.var == servers.var &&
      load.lo > 0) {
    *out = convexr_number_result(kNumberCodeOne);
    return true;
  }
  if (load.is_const && load.point == 0) {
    *out = convexr_number_result(kNumberCodeZero);
    return true;
  }
  return false;
}

// Whether the box meets the interpreter's far tail of PEL and PEB: more than 6 servers and at
// least 6 deviations sqrt(r) between servers and load, where it answers 0 in place of the
// formula's small value (up to about 2e-4). No row below z holds across that drop; the rows
// above z still do. Over the box the deviations are largest at (rlo, shi).
bool meets_far_tail(const Queue &q) {
  const double r = q.first.is_const ? q.first.point : q.first.lo;
  const double s = q.second.is_const ? q.second.point : q.second.hi;
  return s > 6 && (r <= 0 || (s - r) / std::sqrt(r) >= 6);
}

// The chord of z in variable `x` through (a, fa) and (b, fb), type 'L' or 'G'.
int chord_row(const Queue &q, int32_t x, double a, double fa, double b, double fb, char type) {
  const int rc =
      linearz_push_secant_row(q.rows(), q.numbers(), q.tol.boxtol, q.z, x, a, fa, b, fb, type);
  return rc == kEvalDomainFault ? 0 : rc;
}

// z at most the chord in the servers over their range at the load `r` (the operator is convex
// in s and falls as s grows, so with r the load's upper end the chord holds over the box).
int servers_chord_above(const Queue &q, double r) {
  double f0 = 0, f1 = 0;
  if (!q.value_at(r, q.second.lo, &f0) || !q.value_at(r, q.second.hi, &f1)) return 0;
  return chord_row(q, q.second.var, q.second.lo, f0, q.second.hi, f1, 'L');
}

// The rows below z in the servers over their range of the operator at the load's lower end (a
// number load at its value): PEL by the chords between whole counts, which it interpolates
// linearly, and PEB by the end tangents of its smooth extension. The chord of one step of a
// continuous count, which the cut writes as an equality, holds as a lower row only: z stands
// for every load above that end too, and both operators grow with the load.
int servers_rows_below(const Queue &q, int32_t opcode) {
  const RelaxOperand &s = q.second;
  const HeldVariable held = first_held_at(q, q.first.is_const ? q.first.point : q.first.lo);
  const StartValueInside inside(q.model(), s.var, s.lo, s.hi);
  const int32_t from = q.rows()->num_rows;
  if (opcode == EP_PEB)
    return linearz_add_end_tangents(q.model(), q.z, q.site.list, q.tol.boxtol, s.var, s.lo, s.hi,
                                    q.site.start, q.end(), 0, 1, 1);
  ZK_CALL(linearz_add_secant_cut(q.model(), q.z, q.site.list, q.tol.boxtol, s.var, s.lo, s.hi,
                                 q.site.start, q.end(), 0, 1, 1));
  for (int32_t r = from; r < q.rows()->num_rows; ++r)
    if (q.rows()->row_type[r] == 'E') q.rows()->row_type[r] = 'G';
  return 0;
}

// The rows of a variable servers count, for PEL and for PEB below the busy share: the chord
// above at the load's upper end, the rows below at its lower end away from the far tail.
int servers_rows(const Queue &q, int32_t opcode) {
  ZK_CALL(servers_chord_above(q, q.first.is_const ? q.first.point : q.first.hi));
  return meets_far_tail(q) ? 0 : servers_rows_below(q, opcode);
}

// The planes through the box's corners are not written: they bound from above only a function
// concave over the box, and both operators are convex in s.
int loss_rows(const Queue &q) {
  if (q.second.is_const || (!q.first.is_const && q.first.var == q.second.var)) return 0;
  return servers_rows(q, EP_PEL);
}

// z <= k r / s by the two over-estimators of the quotient over the box (linear in s by the chord
// of 1 / s), k = 1 where the box lies below the busy share and 1 / 0.99999 elsewhere (the
// plateau 1 from r = 0.99999 s on exceeds r / s by up to that factor). The interpreter's
// extension between server counts exceeds r / s below one server: no row there.
int ratio_rows(const Queue &q, double k) {
  const double rlo = q.first.lo, rhi = q.first.hi, slo = q.second.lo, shi = q.second.hi;
  if (slo < 1) return 0;
  const auto fits = [](double ratio) {
    return std::fabs(ratio) > 1e-29 && std::fabs(ratio) < 1e29;
  };
  if (fits(rhi / slo)) {
    ZK_CALL(RelaxLinearRow()
                .add(1, q.z)
                .add(-k / shi, q.first.var)
                .add(k * rhi / (slo * shi), q.second.var)
                .add_constant(-k * rhi / slo)
                .write(q.model(), 'L'));
  }
  if (fits(rlo / shi)) {
    ZK_CALL(RelaxLinearRow()
                .add(1, q.z)
                .add(-k / slo, q.first.var)
                .add(k * rlo / (slo * shi), q.second.var)
                .add_constant(-k * rlo / shi)
                .write(q.model(), 'L'));
  }
  return 0;
}

// The row r - s <= 0 (a number operand by its value).
int load_below_servers(const Queue &q) {
  for (const RelaxOperand *o : {&q.first, &q.second})
    ZK_CALL(o->is_const ? convexr_push_value(q.model(), o->point)
                        : convexr_push_var(q.model(), o->var));
  ZK_CALL(convexr_push_op(q.model(), EP_MINUS));
  return convexr_end_row(q.model(), 'L');
}

// The rows of a variable load at a fixed servers count s: convex and growing in r, the chord
// above, the end tangents below away from the far tail.
int load_rows(const Queue &q) {
  const RelaxOperand &r = q.first;
  const StartValueInside inside(q.model(), r.var, r.lo, r.hi);
  if (!meets_far_tail(q))
    return linearz_add_end_tangents(q.model(), q.z, q.site.list, q.tol.boxtol, r.var, r.lo, r.hi,
                                    q.site.start, q.end(), 1, 1, 1);
  double f0 = 0, f1 = 0;
  if (!q.value_at(r.lo, 0, &f0) || !q.value_at(r.hi, 0, &f1)) return 0;
  return chord_row(q, r.var, r.lo, f0, r.hi, f1, 'L');
}

int busy_rows(const Queue &q) {
  const RelaxOperand &r = q.first, &s = q.second;
  const bool both = !r.is_const && !s.is_const;
  if (both && r.var == s.var) return 0;
  const double rhi = r.is_const ? r.point : r.hi, slo = s.is_const ? s.point : s.lo;
  // Below one server the interpreter's extension is neither convex in r nor below r / s: the
  // bounds alone.
  if (slo < 1) return 0;
  // A box that reaches the plateau keeps the (widened) over-estimators of r / s alone: the row
  // r - s <= 0 would cut off its points r >= s of value 1.
  if (!(rhi < kBusyShare * slo)) return both ? ratio_rows(q, 1 / kBusyShare) : 0;
  ZK_CALL(load_below_servers(q));
  if (s.is_const) return load_rows(q);
  if (r.is_const) return servers_rows(q, EP_PEB);
  ZK_CALL(ratio_rows(q, 1));
  // The chord in the load at the servers' lower end: PEB(r, s) <= PEB(r, slo), convex in r.
  double f0 = 0, f1 = 0;
  if (q.value_at(r.lo, s.lo, &f0) && q.value_at(r.hi, s.lo, &f1))
    ZK_CALL(chord_row(q, r.var, r.lo, f0, r.hi, f1, 'L'));
  return servers_rows(q, EP_PEB);
}

// The rows in the count x of the distribution at mean m (the mean's variable held there): the
// upper side ('L' rows) or the lower side ('G' rows) of a function convex below m - 1 and
// concave above.
int distribution_side(const Queue &q, double m, bool upper) {
  const RelaxOperand &x = q.second;
  const HeldVariable held = first_held_at(q, m);
  const double t = m - 1;
  const bool concave = x.lo >= t, convex = !concave && x.hi <= t;
  if (concave == upper && (concave || convex)) {
    // The tangents of the side the curvature gives.
    const StartValueInside inside(q.model(), x.var, x.lo, x.hi);
    return linearz_add_end_tangents(q.model(), q.z, q.site.list, q.tol.boxtol, x.var, x.lo, x.hi,
                                    q.site.start, q.end(), 0, concave ? 0 : 1, 1);
  }
  if (concave || convex) {
    double f0 = 0, f1 = 0;
    if (!q.value_at(m, x.lo, &f0) || !q.value_at(m, x.hi, &f1)) return 0;
    return chord_row(q, x.var, x.lo, f0, x.hi, f1, upper ? 'L' : 'G');
  }
  // The writer's end tangents run to the variable's bounds: held at the range used.
  const NlpVarTable &v = q.vars();
  const double at =
      v.start[x.var] >= x.lo && v.start[x.var] <= x.hi ? v.start[x.var] : 0.5 * (x.lo + x.hi);
  const HeldVariable count(q.model(), x.var, x.lo, x.hi, at);
  const int rc = linearz_relax_univariate(q.model(), q.z, q.site.list, x.var, x.lo, x.hi, t,
                                          q.site.start, q.end(), 0, upper ? -1 : 1);
  return rc == kEvalDomainFault ? 0 : rc;
}

// P(X <= x) falls as the mean grows: the upper rows hold at the mean's lower end, the lower rows
// at its upper end.
int distribution_rows(const Queue &q) {
  const RelaxOperand &m = q.first, &x = q.second;
  if (x.is_const || (!m.is_const && m.var == x.var)) return 0;
  const double mlo = m.is_const ? m.point : m.lo, mhi = m.is_const ? m.point : m.hi;
  ZK_CALL(distribution_side(q, mlo, true));
  return distribution_side(q, mhi, false);
}

int rows(const RelaxSite &site, int32_t opcode, RelaxOperand (&operands)[2], int32_t z) {
  bool reached_below[2] = {false, false};
  for (int i = 0; i < 2; ++i) reached_below[i] = operands[i].lo < 0;
  bool infeasible = false;
  ZK_CALL(convexr_clip_to_nonnegative(site.model, operands, &infeasible));
  if (infeasible) return 0;
  for (int i = 0; i < 2; ++i) {
    RelaxOperand &o = operands[i];
    if (reached_below[i] && (o.point < 0 || o.point > o.hi)) o.point = 0.5 * o.hi;
  }
  const int level = convexr_reduced_level(site.level);
  if (level == 3 || level == 4) return 0;
  Queue q{site, operands[0], operands[1], z, {}};
  ZK_CALL(convexr_tolerances(site.model, &q.tol));
  switch (opcode) {
    case EP_PEL:
      return loss_rows(q);
    case EP_PEB:
      return busy_rows(q);
    default:
      return distribution_rows(q);
  }
}

constexpr TwoOperandShape kQueueing{false, settles, rows};

int relax(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
          RelaxStack *stack, int32_t *top, int level) {
  return convexr_relax_two_operands(kQueueing, model, opcode, list, row, code_pos, stack, top,
                                    level);
}

}  // namespace

int convexr_relax_pel(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax(model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_peb(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax(model, opcode, list, row, code_pos, stack, top, level);
}

int convexr_relax_pps(SolverModel *model, int32_t opcode, int list, int32_t row, int32_t code_pos,
                      int32_t, RelaxStack *stack, int32_t *top, int level) {
  return relax(model, opcode, list, row, code_pos, stack, top, level);
}
