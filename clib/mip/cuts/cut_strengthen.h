// The last step most separators apply to a candidate cut before they score or add it: small
// coefficients removed, then three integer rewrites of the whole cut (a covering rounding, a
// packing rounding, a reduction to a one-unit cover), coefficient reduction or bound tightening
// from the cut's activity bounds, and the rounding of the right-hand side after division by a
// common divisor. Bounds the cut proves (fixed columns, tighter integer bounds) are not applied
// here: they go to the bound list of the separation workspace (ws->bound_record), which the cut
// round applies afterwards.
#ifndef MIP_CUT_STRENGTHEN_H
#define MIP_CUT_STRENGTHEN_H

struct MipBnbContext;
struct SeparationWorkspace;

// Strengthens the cut sum coefs[k] v_idx[k] (sense > 0 <=, < 0 >=, 0 an equation: left alone)
// *rhs in place. An entry index below the column count n names column idx[k] (bounds
// ws->lower, ws->upper), n + r the slack of model row r (in [0, the row's slack cap]; 0 for an
// equation or a row flagged kRowTight), n + m + k the slack of pool cut k (in [0, its slack
// bound]).
//  - x: the relaxation point by column (read by the one-unit cover).
//  - row_values: by row, read only for slack entries of the one-unit cover (none reach it).
//  - widths: per entry, or null; given, every entry is a variable the caller shifted to lower
//    bound 0 with that width.
//  - delta: the cut tolerance (cuts.cut_small_tol).
//  - tag: "COFR" never gets the covering rounding.
//  - raw_slacks: 1 when slack entries carry the raw slack of their row (negative on a >= row).
// Returns 1 when the clean-up of small coefficients, coefficient reduction, a fixing by bound
// tightening or the divisor rounding changed the cut (callers then recompute its violation),
// else 0; the three integer rewrites change the cut without setting the result. The entry
// count stays; removed entries have coefficient 0.
int cutgen_strengthen_cut(int n, double *coefs, const double *x, const double *row_values,
                          const double *widths, double *rhs, const int *idx, int sense,
                          double delta, const char *tag, MipBnbContext *ctx,
                          SeparationWorkspace *ws, int raw_slacks);

// Lists a new bound of column j (indices at or beyond the column count are ignored) in the
// workspace's bound list, rounded to an integer with the margin
// max(1e-5, min(0.1, max(10 bound_round_tol, inttol))): direction > 0 an upper bound
// floor(value + margin), written when it lies in [lower, upper); otherwise a lower bound
// ceil(value - margin), written when it lies in (lower, upper]. A value beyond the integer bound
// range gives nothing.
void cutgen_record_bound(SeparationWorkspace *ws, int direction, int j, double value,
                         MipBnbContext *ctx);

// The reduction to a one-unit cover of the >= cut (coefs, *rhs) whose shortfall t no sum of its
// small items (|a| <= big_limit, total reach `small_total` <= big_limit < t) can cover: small
// items are dropped while their reach stays within big_limit (active ones first, then the others,
// then the unit-width ones), and the rest becomes "at least one unit of the remaining covering
// variables". `activity_total` and `threshold` are the small items' activity and the activity
// that counts. Returns 1.
int cutgen_reduce_cover(int n, double *coefs, const double *x, const double *row_values,
                        const double *widths, double *rhs, const int *idx, MipBnbContext *ctx,
                        SeparationWorkspace *ws, double t, double big_limit, double small_total,
                        double activity_total, double threshold);

// The room of model row r's slack: 0 for an equation or a row flagged kRowTight, else the row's
// slack cap (1e30 when the set-up gave it none).
double cutgen_row_slack_width(const MipBnbContext *ctx, int r);

#endif
