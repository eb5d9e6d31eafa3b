// The row rules of the variable-bound code that the root pass, its refresh and the node variant
// share (variable_bounds.h), with what tells them apart. Private to variable_bounds.cpp and
// variable_bound_upkeep.cpp.
#ifndef MIP_VARIABLE_BOUND_RULES_H
#define MIP_VARIABLE_BOUND_RULES_H

#include <vector>

struct BbLpData;
struct MipBnbContext;
struct SeparationWorkspace;

enum class VbMode { kRoot, kRefresh, kNode };

// One pass over the rows: the context, the workspace, the point, the right-hand sides the rules
// read (the residual ones, or the node variant's), and the explicit coefficients stored.
struct VbPass {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const double *x;
  const BbLpData *lp;
  const double *rhs;
  VbMode mode;
  int n, m;
  double zero_tol, rhs_tol;
  int explicit_lower = 0, explicit_upper = 0;
};

VbPass vb_make_pass(MipBnbContext *ctx, SeparationWorkspace *ws, const double *x, const double *rhs,
                    VbMode mode);

bool vb_is_free(const VbPass &p, int j);
bool vb_is_free_binary(const VbPass &p, int j);
bool vb_is_integer(const VbPass &p, int j);
// Whether a column's upper (lower) link is by a general integer with an explicit coefficient;
// the node variant keeps no such marks.
bool vb_has_scaled_upper(const VbPass &p, int j);
// The value of a literal code at the point: x_k, or 1 - x_k for a complement.
double vb_literal_value(const VbPass &p, int code);
// The value of column j's positive upper link by the replacement rule (a bound by a general
// integer scaled by min(u_j, cap)).
double vb_upper_link_value(const VbPass &p, int j, double cap);
// Offers literal `code` of value v to column j's upper bound: stored when j has no positive
// link, else only when v is smaller than the stored link's value (compared with `cap`).
// `row_link` goes to col_row_link on a store. Returns whether the link was stored.
bool vb_offer_upper(VbPass *p, int j, int code, double v, double cap, int row_link);
// Sets j's upper link without comparison, clearing its explicit coefficient.
void vb_set_upper(VbPass *p, int j, int code, int row_link);

// The row rules, by row class; `r` a row of that class.
void vb_variable_bound_row(VbPass *p, int r);      // class 12
void vb_integer_continuous_row(VbPass *p, int r);  // class 17
void vb_switch_row(VbPass *p, int r);              // classes 19, 20, 27
// An upper link a row's rule offers: column, literal code (z + 1 for a bound by a general
// integer z, with its coefficient), and the value the replacement rule compares.
struct VbUpperOffer {
  int col = -1, code = 0;
  double value = 0, coef = 0;
};
// The upper links row r offers by the rules of its class (12: R12a and R12b, 17: the bound by
// the general integer, 19, 20, 27: the switch), written to `out`; nothing is stored.
void vb_row_upper_offers(const VbPass &p, int r, std::vector<VbUpperOffer> *out);
// Chains through two-entry rows of classes 16 and 24.
void vb_two_entry_rows(VbPass *p);
// The implied lower bounds of the context's store, where they beat the ones found.
void vb_merge_implied_lower_bounds(VbPass *p);
// Both links (and coefficients) of every column whose lower bound is not 0 become 0.
void vb_clear_lower_bounded(VbPass *p);
// The free columns and free binaries of row r.
void vb_count_free(const VbPass &p, int r, int *free_count, int *binary_count);

// Candidate groups.
void vb_build_candidate_groups(VbPass *p, const int *kinds, bool continuous_group);
void vb_resort_candidate_groups(VbPass *p);

#endif
