// The cuts the feasibility pump adds to the working model's cut pool through the add-cut routine:
// the objective cut "OBJ", sum sigma c_j x_j <= target with the target below the cutoff, so that
// later pump relaxations reach only points that would beat the incumbent; and the exclusion cut
// "HEU", which forbids the current 0/1 rounding (at least one unit column must leave its rounded
// bound). After a successful add the work arrays grow for the new row.
#ifndef MIP_PUMP_CUTS_H
#define MIP_PUMP_CUTS_H

#include <cstdint>

struct MipBnbContext;
struct SolverModel;

// The pump's objective cut: its pool index (-1 none), its right-hand side, and how many of the
// pump's auxiliary columns it holds already.
struct PumpCutInfo {
  int objective_cut = -1;
  double cut_rhs = 0;
  int aux_in_cut = 0;
};

// The objective cut's row as the pool holds it: its entries (the pool's arrays, valid until the
// pool changes), right-hand side, sense and type.
struct PumpCutRow {
  int length = 0;
  int *cols = nullptr;
  double *coefs = nullptr;
  double rhs = 0;
  char sense = 'L';
  uint8_t type = 0;
};

// Reads the row of the objective cut cut.objective_cut (which must exist).
PumpCutRow bnbheu_read_objective_cut(SolverModel *model, const PumpCutInfo &cut);

// Adds the objective cut over the costs `costs` (one per column; `cols` and `coefs` hold one
// entry per column for the terms). Its target lies below the cutoff by the step gamma times the
// gap, on the objective's grid when it has one; without a usable cutoff it is added only with
// gamma or `force` (then at -sigma K). cut->objective_cut is -1 unless a cut was added; then it is
// the new cut's index and *rhs_out its target. Returns 0, or the work arrays' growth error 2001.
int bnbheu_add_objective_cut(MipBnbContext *ctx, PumpCutInfo *cut, double *rhs_out,
                             const double *costs, int *cols, double *coefs, double gamma,
                             int force);

// What the objective cut's next target depends on besides the context: the relative step gamma;
// the count of points found that the larger steps wait for (three); whether the steps stay fine
// (the relative step without a grid, a tenth of the gap's share on a granular objective);
// whether, without a grid, a wide gap (cutoff above 100, best bound below -100) puts the target
// at -sigma K before the fine rule is asked; and whether a granular objective may take its large
// step before the third point.
struct PumpCutRule {
  double gamma = 0;
  int count = 0;
  bool fine = false;
  bool wide_gap_first = false;
  bool early_large_step = false;
};

// The objective cut's next right-hand side under `rule` (sigma c x <= target, the constant left
// out): below the cutoff by the rule's step; on a granular objective whose step is known, on the
// grid and a step below the incumbent. False when no target is computed (no grid or a cutoff
// beyond 1e8, and gamma 0).
bool bnbheu_pump_cut_target(const MipBnbContext *ctx, const PumpCutRule &rule, double *target);

// The terms of the exclusion cut of `rounded` (per integer position) that agree with `x` (and
// with the optional second point `x2`, both per column): columns of the unit-range positions in
// `cols`, their coefficients (+1 at the lower bound, -1 at the upper) in `coefs`, *count_out of
// them, and the right-hand side of sum terms >= *rhs_out. In a set-packing row of the pump's set
// rows whose single agreeing column sits at the active value, the row's inactive columns are
// implied and stay out. `cols` (one int per integer position) first holds the marks. `loose`
// takes agreement within 0.002; `skip` returns no terms.
void bnbheu_pump_exclusion_terms(const MipBnbContext *ctx, const double *rounded, const double *x,
                                 const double *x2, int skip, double *rhs_out, int *count_out,
                                 double *coefs, int *cols, int loose);

// Adds the exclusion cut of `rounded` against `x` from the terms above (loose when ratio > 0.5
// and level > 70), in the work arrays; with merge_cut >= 0 only when no column takes the opposite
// sign of its coefficient in that earlier cut. Returns 1 when the cut was added (*index_out its
// index, *grow_out the work arrays' growth result), else 0 (*index_out -1). *added_out is 0.
int bnbheu_pump_exclusion_cut(MipBnbContext *ctx, const double *rounded, const double *x,
                              double ratio, int merge_cut, int *added_out, int *grow_out,
                              int *index_out, int skip, int level);

#endif
