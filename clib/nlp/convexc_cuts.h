// Outer-approximation cuts of the global optimizer's linear relaxation. The relaxed model holds
// the model's rows followed by defining rows op(operand) - y = 0 of auxiliary variables; where
// op is convex or concave on its operand's current range, a tangent (or a chord or gradient row)
// at the point where the relaxation was last solved bounds y on one side of op's graph, and
// added to the LP model it cuts that point off when it lies on the wrong side.
//
// convexc_cut_rows walks the relaxed model's nonlinear rows from its first relaxation row
// (`relax_base_rows`) with an operand stack that knows which sub-expressions depend on
// variables, and at each operator with a cut rule calls that rule. Cut rows go to the LP model's
// constraint list and, paired, to its LP data through the exported layer's row addition handed
// down in `edits`; the integer chords of the rules go to the relaxed model's own list (they hold
// at its integer points only). Every cut holds at every point of the operator's graph over the
// operand's range: CUTS.md lists the rules and where they deliberately add nothing.
#ifndef NLP_CONVEXC_CUTS_H
#define NLP_CONVEXC_CUTS_H

#include <cstdint>

struct NlpRowEdits;
struct RelaxStack;
struct SolverModel;

// Cuts at `trial` (one value per variable of the relaxed model); `previous` is the point of the
// last cut pass, and an operand variable that moved less than ZK_DPARAM_GOP_BOXTOL since then
// gets no cut. extra > 0 asks for spread tangents and integer chords besides. Returns 0; 2033
// unless both models hold instruction lists with variables and constraint rows (nothing
// changed); 2001; 2067 for a row the walk cannot read; the first error of an evaluation or a
// row service (cuts added before it stay).
int convexc_cut_rows(const NlpRowEdits &edits, SolverModel *lp, SolverModel *relaxed, double *trial,
                     const double *previous, int extra);

// The walk of one row `row` of list `list` (1) with the stack from slot top + 1. Returns 0, 2067
// for row -1, an empty row, a word that is no opcode or a row that leaves other than one slot,
// or the first error of a rule. After a walk without error, rows appended to the LP model's
// constraint list get the walked row's flags added to theirs.
int convexc_cut_expr(const NlpRowEdits &edits, SolverModel *lp, SolverModel *relaxed, double *trial,
                     const double *previous, int list, int32_t row, RelaxStack *stack, int32_t top,
                     int extra);

#endif
