// The cut rules of the sine, cosine and tangent, whose curvature depends on where the operand's
// range lies: one tangent on the side the range's single curvature allows, or, for a range
// across pieces of both curvatures, a tangent on the piece of the trial point when that piece
// reaches an end of the range (the tables of CUTS.md).
#include <cmath>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/convexc_rule_aids.h"
#include "nlp/execute_instruct.h"
#include "zunka.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;
constexpr double kTwoPi = 2 * kPi;
constexpr int kConcave = 0;
constexpr int kConvex = 1;

// The period of z: the whole part of z / 2 pi toward zero, one less below 0.
double period_of(double z) {
  return std::trunc(z / kTwoPi) - (z < 0 ? 1 : 0);
}

bool within(double z, double a, double b) {
  return a <= z && z <= b;
}

// The operand of a one-operand rule once common steps 1 to 5 hold.
struct Unary {
  CutOperand a;
  int32_t y = -1;
  double x = 0;
};

// Common steps 1 to 5; false when the rule adds nothing.
int prepare(const CutContext &c, int32_t k, const RelaxStack *stack, int32_t top, Unary *u,
            bool *go) {
  *go = false;
  ZK_CALL(convexc_operand(c, convexc_slot_begin(stack, top), k, &u->a));
  if (u->a.kind != OperandKind::kVariable || !convexc_moved(c, u->a.var)) return 0;
  u->y = convexc_defining_var(c, k);
  u->x = c.trial[u->a.var];
  *go = u->y >= 0;
  return 0;
}

// The tangent at the trial point over [lo, hi] with `sense` (spread tangents over (lo, x, hi))
// unless the trial point lies on the bounded side already.
int piece_tangent(const CutContext &c, int32_t k, const Unary &u, double lo, double hi, int sense) {
  const int32_t begin = u.a.begin;
  double f_prev = 0, d_prev = 0, f = 0, d = 0;
  const bool both = convexc_value_at(c, begin, k + 1, c.previous, u.a.var, &f_prev, &d_prev) &&
                    convexc_value_at(c, begin, k + 1, c.trial, u.a.var, &f, &d);
  if (both && convexc_holds(c.trial[u.y], f, sense)) return 0;
  return convexc_tangents(c, begin, k + 1, u.y, u.a.var, lo, u.x, hi, sense);
}

// f and f' at the stored point with the operand variable at z (put back afterwards).
int ends_value(const CutContext &c, int32_t k, const Unary &u, double z, double *f, double *d) {
  double *start = c.relaxed->nlp_code->vars.start;
  const double kept = start[u.a.var];
  start[u.a.var] = z;
  const int rc = executenlp_run(c.relaxed, 2, 1, -1, u.a.var, u.a.begin, k + 1, start, nullptr,
                                nullptr, f, d, nullptr, nullptr);
  start[u.a.var] = kept;
  return rc;
}

// The range and its periods, the end slopes and the chord slope of a mixed range.
struct Mixed {
  double L, U, x, c, d, kL, kU, dL, dU, N;
};

int mixed_of(const CutContext &c, int32_t k, const Unary &u, Mixed *m) {
  m->L = u.a.lo;
  m->U = u.a.hi;
  m->x = u.x;
  m->kL = period_of(m->L);
  m->kU = period_of(m->U);
  m->c = kTwoPi * m->kL;
  m->d = kTwoPi * m->kU;
  double fL = 0, fU = 0;
  ZK_CALL(ends_value(c, k, u, m->L, &fL, &m->dL));
  ZK_CALL(ends_value(c, k, u, m->U, &fU, &m->dU));
  m->N = (fU - fL) / (m->U - m->L);
  return 0;
}

// A piece step: when the range condition holds and x lies in [L, U] and in the piece.
int piece(const CutContext &c, int32_t k, const Unary &u, const Mixed &m, bool applies, double lo,
          double hi, int sense) {
  if (!applies || !within(m.x, m.L, m.U)) return 0;
  return piece_tangent(c, k, u, lo, hi, sense);
}

int sin_mixed(const CutContext &c, int32_t k, const Unary &u) {
  Mixed m{};
  ZK_CALL(mixed_of(c, k, u, &m));
  const double L = m.L, U = m.U, x = m.x, cc = m.c, d = m.d;
  const bool same = m.kL == m.kU, next = m.kU == m.kL + 1;
  const bool skip_to_d =
      cc + kHalfPi < L && L <= cc + kTwoPi &&
      ((same && within(U, d + kPi, d + kTwoPi)) || (next && d <= U && U < d + kHalfPi)) &&
      m.dL <= m.N && m.N <= m.dU;
  if (!skip_to_d) {
    ZK_CALL(piece(c, k, u, m, cc <= L && L < cc + kHalfPi && cc <= x && x < cc + kHalfPi, L,
                  std::fmin(U, cc + kHalfPi), kConcave));
    ZK_CALL(piece(c, k, u, m, d + kHalfPi < U && U <= d + kPi && d + kHalfPi < x && x <= d + kPi,
                  std::fmax(L, d + kHalfPi), U, kConcave));
  }
  const bool ends =
      d <= U && U < d + 3 * kHalfPi &&
      ((same && within(L, cc, cc + kPi)) || (next && cc + 3 * kHalfPi < L && L <= cc + kTwoPi)) &&
      m.dU <= m.N && m.N <= m.dL;
  if (ends) return 0;
  ZK_CALL(piece(c, k, u, m,
                cc + kPi <= L && L < cc + 3 * kHalfPi && cc + kPi <= x && x < cc + 3 * kHalfPi, L,
                std::fmin(U, cc + 3 * kHalfPi), kConvex));
  if (d + 3 * kHalfPi < U && U <= d + kTwoPi && d + 3 * kHalfPi < x && x < d + kTwoPi)
    return piece(c, k, u, m, true, std::fmax(L, d + 3 * kHalfPi), U, kConvex);
  return piece(c, k, u, m, U == d && x == d, std::fmax(L, d - kHalfPi), U, kConvex);
}

int cos_mixed(const CutContext &c, int32_t k, const Unary &u) {
  Mixed m{};
  ZK_CALL(mixed_of(c, k, u, &m));
  const double L = m.L, U = m.U, x = m.x, cc = m.c, d = m.d;
  const bool same = m.kL == m.kU, next = m.kU == m.kL + 1;
  const bool skip_to_d = cc < L && L <= cc + 3 * kHalfPi &&
                         ((same && within(U, d + kHalfPi, d + kTwoPi)) || (next && U == d)) &&
                         m.dL <= m.N && m.N <= m.dU;
  if (!skip_to_d) {
    ZK_CALL(
        piece(c, k, u, m,
              cc + 3 * kHalfPi <= L && L < cc + kTwoPi && cc + 3 * kHalfPi <= x && x < cc + kTwoPi,
              L, std::fmin(U, cc + kTwoPi), kConcave));
    ZK_CALL(piece(c, k, u, m, d < U && U <= d + kHalfPi && d < x && x <= d + kHalfPi,
                  std::fmax(L, d), U, kConcave));
  }
  const bool ends =
      (cc + kPi < L && L <= cc + kTwoPi && cc + 3 * kHalfPi <= U && U < cc + 3 * kPi) ||
      (within(L, cc, cc + kHalfPi) && cc <= U && U < cc + kPi && m.dU <= m.N && m.N <= m.dL);
  if (ends) return 0;
  ZK_CALL(piece(c, k, u, m, cc + kHalfPi <= L && L < cc + kPi && cc + kHalfPi <= x && x < cc + kPi,
                L, std::fmin(U, cc + kPi), kConvex));
  return piece(c, k, u, m,
               d + kPi < U && U <= d + 3 * kHalfPi && d + kPi < x && x <= d + 3 * kHalfPi,
               std::fmax(L, d + kPi), U, kConvex);
}

// -1 when [L, U] lies in no piece of one curvature of the sine, else the piece's sense.
int sin_curvature(double L, double U) {
  const double c = kTwoPi * period_of(L);
  if (within(L, c, c + kPi) && within(U, c, c + kPi)) return kConcave;
  if (within(L, c + kPi, c + kTwoPi) && within(U, c + kPi, c + kTwoPi)) return kConvex;
  return -1;
}

int cos_curvature(double L, double U) {
  const double c = kTwoPi * period_of(L);
  if ((within(L, c, c + kHalfPi) && within(U, c, c + kHalfPi)) ||
      (within(L, c + 3 * kHalfPi, c + kTwoPi) && within(U, c + 3 * kHalfPi, c + 5 * kHalfPi)))
    return kConcave;
  if (within(L, c + kHalfPi, c + 3 * kHalfPi) && within(U, c + kHalfPi, c + 3 * kHalfPi))
    return kConvex;
  return -1;
}

// The branch of the tangent that holds z: (j pi - pi/2, j pi + pi/2).
double tan_branch(double z) {
  double j = std::trunc(z / kPi);
  if (z >= 0 && z >= j * kPi + kHalfPi) j += 1;
  if (z < 0 && z < j * kPi - kHalfPi) j -= 1;
  return j;
}

int tan_curvature(double L, double U) {
  if (std::fabs(tan_branch(L) - tan_branch(U)) >= 1e-6) return -1;
  const double t = kPi * tan_branch(L);
  if (t <= L && U <= t + kHalfPi) return kConvex;
  if (t - kHalfPi <= L && U <= t) return kConcave;
  return -1;
}

using Curvature = int (*)(double L, double U);
using MixedRule = int (*)(const CutContext &c, int32_t k, const Unary &u);

int trig_rule(const CutContext &c, int32_t k, const RelaxStack *stack, int32_t top,
              Curvature curvature, MixedRule mixed) {
  Unary u;
  bool go = false;
  ZK_CALL(prepare(c, k, stack, top, &u, &go));
  if (!go) return 0;
  const int sense = curvature(u.a.lo, u.a.hi);
  if (sense >= 0) return piece_tangent(c, k, u, u.a.lo, u.a.hi, sense);
  return mixed ? mixed(c, k, u) : 0;
}

}  // namespace

int convexc_cut_sin(const CutContext &c, int32_t, int32_t k, const RelaxStack *stack, int32_t top) {
  return trig_rule(c, k, stack, top, sin_curvature, sin_mixed);
}

int convexc_cut_cos(const CutContext &c, int32_t, int32_t k, const RelaxStack *stack, int32_t top) {
  return trig_rule(c, k, stack, top, cos_curvature, cos_mixed);
}

int convexc_cut_tan(const CutContext &c, int32_t, int32_t k, const RelaxStack *stack, int32_t top) {
  return trig_rule(c, k, stack, top, tan_curvature, nullptr);
}
