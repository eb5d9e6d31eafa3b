// Tangent rows that bound a function g of one variable over an interval of its argument x, for
// the relaxations of the global optimizer: tangents spread over the interval and placed where
// the slope equals a blend of the end slopes, tangents at both ends and a middle point with the
// opposite chord, and for functions that change curvature once, the lines through an end of the
// interval or through an anchor point outside it that touch the graph.
//
// g is the code words [start, end) of program p of the model M, evaluated at M's start values
// with x's entry set to each point and put back (linearz_univariate.h); the rows go to M's
// constraint list unless a relaxation model R is named. Tolerances: w the width tolerance (the
// caller's, or M's ZK_DPARAM_GOP_BOXTOL), eps M's ZK_DPARAM_GOP_FLTTOL, the margin by which a
// tangent is moved outward or must pass an anchor. Rows are written through
// linearz_bound_rows.h, with its limits. Returns 0 or an error code; evaluation failures are
// handled as each operation says (status 11 is an evaluation outside g's domain).
#ifndef NLP_LINEARZ_TANGENTS_H
#define NLP_LINEARZ_TANGENTS_H

#include <cstdint>

struct SolverModel;
struct NlpRowEdits;

// Tangents of g over [a, b] (m a point of it that already carries one): at the N - 1 spread
// points (N = 2^levels; shifted towards b in mode 1) and at the points found level by level where
// g' equals a blend of the derivatives at the ends of each sub-interval, each unless within w of
// a, b, m or the previous one. 'G' tangents are lowered by eps, 'L' ones raised. Mode 0 writes
// them to M's lists; mode 1 to R's lists, each paired with an LP row added through `edits`;
// another mode writes nothing. An evaluation failure while points are refined is returned; one
// at a final point skips that point.
int linearz_add_multi_tangents(const NlpRowEdits *edits, SolverModel *M, SolverModel *R, int32_t y,
                               double a, double m, double b, int p, int32_t x, int32_t start,
                               int32_t end, char type, int levels, int mode);
// A point t of [lo, hi] where g'(t) is within the model's box tolerance of S (at most 100 steps
// of a secant search with bisection), with *v = g(t) and *d = g'(t). An interval no wider than
// the tolerance gives 0 and leaves the outputs alone; a failed evaluation is returned.
int linearz_find_slope_point(SolverModel *M, int p, int32_t x, double lo, double hi, int32_t start,
                             int32_t end, double S, double *t, double *v, double *d);

// Bounds g over [lo, hi] (nothing when narrower than w): tangents at both ends (moved inward by
// the fraction w where g' fails there), at the start value of x (or the middle of the tangent
// points), more over an interval wider than 10 w (linearz_add_multi_tangents, mode 0), with
// `chord` the opposite chord through the end values, and for an integer x the integer chords
// (linearz_add_secant_cut, whose result is the result). side 1: 'G' tangents (g convex) and an
// 'L' chord; otherwise the reverse.
int linearz_add_end_tangents(SolverModel *M, int32_t y, int p, double w, int32_t x, double lo,
                             double hi, int32_t start, int32_t end, int chord, int side,
                             int levels);

// The line y = F + s (x - A) through the anchor (A, F = g(A)), A = b when anchorhigh is 1 else a,
// that bounds g (from below with lower 1, from above with lower 0) on the far side of the
// inflection point c up to the point o: the chord from the far end when c is not inside (a, b)
// or the far end's tangent already passes the anchor, else the line to the tangent at c of the
// touching point found by bisection.
int linearz_find_inflection_tangent(SolverModel *M, int p, int32_t x, double c, double a, double b,
                                    int32_t start, int32_t end, int anchorhigh, int lower,
                                    double *o, double *A, double *F, double *s);
// Bounds g with its inflection point c on [a, b] by curvature class cls (0, 2: convex left of c;
// 1, 3: concave left of c): sides >= 0 the lower line and the end tangents of the convex part,
// sides <= 0 the upper line and those of the concave part. A class outside 0 to 3 is refused
// with 2025 and writes nothing.
int linearz_relax_univariate(SolverModel *M, int32_t y, int p, int32_t x, double a, double b,
                             double c, int32_t start, int32_t end, int cls, int sides);
// The line y = fc + s (x - c) through the anchor (c, fc) outside [lo, hi] that touches the graph
// at t: *side 1 for a convex g (g'(hi) >= g'(lo)), -1 for a concave one, 0 when c lies in
// [lo, hi] or no touching point was found (no line bounds g then: the search's fallback line
// would cut off points of the graph); *t and *s only for a side other than 0.
int linearz_find_anchor_tangent(SolverModel *M, int p, int32_t x, double c, double fc, double lo,
                                double hi, int32_t start, int32_t end, int *side, double *t,
                                double *s);
// The line of linearz_find_anchor_tangent ('G' for a convex g, 'L' for a concave one), then the
// end tangents of the part of [lo, hi] beyond its touching point.
int linearz_relax_tangent_then_ends(SolverModel *M, int32_t y, int p, int32_t x, double lo,
                                    double hi, double c, double fc, int32_t start, int32_t end);

#endif
