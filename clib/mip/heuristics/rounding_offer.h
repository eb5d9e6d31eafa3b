// What the rounding heuristics share around their passes: rows that own a slack column read on
// that slack and the slack columns put back, the last rounding of nearly integral integer
// columns, the acceptance tolerance, and the one checked offer of a rounded point to the
// incumbent update.
#ifndef MIP_ROUNDING_OFFER_H
#define MIP_ROUNDING_OFFER_H

struct MipBnbContext;

// The location code of the points the rounding heuristics offer.
constexpr int kFoundByRounding = 4;

// The largest row violation a rounded point may keep: max(feas_tol, 1e-6).
double bnbround_acceptance_tolerance(const MipBnbContext *ctx);

// Reads every row that owns a slack column (kRowActsLess, kRowActsGreater) on its slack with the
// column at its finite bound: s of the row becomes the slack it has then. Returns whether any row
// was read so.
bool bnbround_read_rows_on_slacks(const MipBnbContext *ctx, const double *w, double *s);

// Gives each slack column the value that makes its row hold with equality and sets the row's
// slack to 0. False when one ends outside its bounds by more than feas_tol.
bool bnbround_restore_slack_columns(const MipBnbContext *ctx, double *w, double *s);

// Rounds the nearly integral integer columns (lower bound at least 0, of the selected block) to
// their nearest integer where no row of the column breaks by its own sense and the objective does
// not rise; s follows, the objective is left as it is.
void bnbround_round_nearly_integral(MipBnbContext *ctx, double *w, double *s);

// Checks w afresh (its slacks recomputed into s, every row within the acceptance tolerance) and
// offers it with its evaluated objective to the incumbent update (no node, location
// kFoundByRounding). With a block selected the point goes to the block's own offer. *found is 1
// when this offer became the incumbent: the count of offers not yet pruned against rose during
// the call, which a cumulative count being non-zero would not tell. Returns 0 when nothing was
// offered, else the status the update reported (0, or its error).
int bnbround_offer_point(MipBnbContext *ctx, double *w, double *s, int *found);

#endif
