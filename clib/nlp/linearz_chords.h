// Chord rows of a function g of one variable whose argument x takes integer values: the chord
// through two neighbouring integers bounds g at every integer point (from below for a convex g),
// so the relaxations write such chords at both ends of x's integer range, around its current
// integer and at integers spread over a wide range, with the opposite chord across the range.
// Also one exact chord over a narrow continuous range, for the functions that interpolate
// linearly between integers (the queueing and distribution functions of an integer count), and a
// piecewise chord formulation over spread breakpoints with one binary per segment.
//
// g, its model M and the start values are as in linearz_tangents.h; chords are written with
// linearz_push_secant_row (its limits, tolerance w) on M's lists, no LP rows. I(v) is the
// integer at or below v, or the next one when v lies within M's ZK_DPARAM_GOP_FLTTOL below it.
#ifndef NLP_LINEARZ_CHORDS_H
#define NLP_LINEARZ_CHORDS_H

#include <cstdint>

struct SolverModel;

// The chords of g over x in [lo, hi] (side 1: 'G' chords and an 'L' opposite chord, otherwise
// the reverse): with L, U the least and greatest integers of the range and C = I(start value of
// x), the chords (L, L + 1), (U - 1, U), (C - 1, C) and (C, C + 1) where they fit, those of
// linearz_add_integer_chords for a range of 2 or more, and with `chord` the opposite chord across
// the range. For a continuous x whose range lies within one step between integers (and is at
// least w wide), the one chord (lo, hi) as an 'E' row instead. An evaluation outside g's domain
// (11) skips the chord at hand; any other failure ends the call and is returned.
int linearz_add_secant_cut(SolverModel *M, int32_t y, int p, double w, int32_t x, double lo,
                           double hi, int32_t start, int32_t end, int chord, int side, int levels);
// Chords of `type` at the integers t = I(spread point) of [L, U] (N = 2^levels points, shifted
// in mode 1) with L + 1 < t < U - 1 and t not within the box tolerance of C: the chord (t - 1, t)
// for a point above C, (t, t + 1) for one below it, each skipped where it would repeat a chord
// the range ends or C already have. 11 skips a chord; another failure is returned.
int linearz_add_integer_chords(SolverModel *M, int32_t y, double L, double C, double U, int p,
                               int32_t x, int32_t start, int32_t end, char type, int levels,
                               int mode);
// Segments from a to the spread breakpoints (kept when not within the box tolerance of m), b and
// exp(-1) when inside (a, b): per segment a continuous variable z bounded by the segment's line
// over [a, b] and the chord of the segment on z with `type`; then one binary per segment and one
// continuous variable per segment bounded by [min(lower z, 0), max(upper z, 0)] (unbounded for a
// single segment, whose line's range need not hold g's values), the row that y is their sum and
// the row that the binaries sum to 1. Variables and rows added before a failure stay.
int linearz_add_piecewise_chords(SolverModel *M, int32_t y, double a, double m, double b, int p,
                                 int32_t x, int32_t start, int32_t end, char type, int levels,
                                 int mode);

#endif
