// The objective's granularity at the root of a linear model: whether every costed column takes
// whole values, the step g that every change of the objective is a whole multiple of, and the
// two-step lattice of an objective whose costs take only two magnitudes.
//
// With every costed column integral (an integer column, or a continuous one whose values are
// proven integral at every feasible point, column flag 0x8), the objective less the value at
// the best corner of the box is a sum of whole multiples of the |c_j|, so:
//  - obj_grid = g, the common divisor of the |c_j| (tolerance 1e-7): |c| of a single costed
//    column, otherwise the running divisor of all values taken at a scale s (a power of ten up
//    to 1e5 that brings the largest below 1e8 * s). Fixed columns count too: the bounds and
//    cutoffs are rounded to the grid from the model's constant, so a fixed column's cost that
//    is no multiple of the others' divisor must shrink the grid;
//  - obj_step = g - max(inttol, 0.001), times g from g = 100 on: the least improvement that
//    counts;
//  - with exactly two magnitudes a < b, each open column bounded on its improving side by a
//    whole bound, obj_lattice = 1, obj_lattice_steps = {a, b} and obj_lattice_const = the
//    objective at that corner without the model's constant: the attainable values are the
//    corner plus i a + k b (i, k >= 0 whole).
// Fixed columns move the lattice's corner. A nonlinear model, or one with a costed column that may
// take fractional values, leaves grid, step and lattice 0.
#ifndef MIP_OBJECTIVE_STEP_H
#define MIP_OBJECTIVE_STEP_H

struct MipBnbContext;

// Column flag: the continuous column takes whole values at every feasible point.
constexpr int kColIntegralValued = 0x8;

// Decides ipdata.obj_int_only (raised to 1 when every costed continuous column is flagged
// integral-valued) and fills the step, grid and lattice of ctx->bounds over the current global
// bounds. Returns 0.
int bandb_objective_analysis(MipBnbContext *ctx);

#endif
