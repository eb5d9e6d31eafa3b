// The Hessian of the Lagrangian of a model loaded as instruction lists, for solvers that take it
// whole: its structure from the instruction lists (the pairs each row's structure pass finds
// coupled), its values from second-order passes at each point: one per curved piece of a row
// that splits into pieces (a wide sum of narrow terms), one over the whole row otherwise.
#ifndef NLP_LAGRANGIAN_HESSIAN_H
#define NLP_LAGRANGIAN_HESSIAN_H

#include <cstdint>
#include <map>
#include <utility>

#include "nlp/derivative_records.h"

struct SolverModel;
struct NlpCode;
struct RowAnalysis;
class StructurePass;

// Makes the pattern from structure passes over the pattern's rows in order (the objective, then
// the constraints): the loader's own passes record it, so that the first request after a load
// finds it made instead of running every row again. A row past the pattern's size limit or
// reading stochastic parameters drops it (the request then builds it, and answers, as without).
class LagrangianPatternRecorder {
 public:
  // Makes `pass` record the pattern of the next row, within what the rows so far leave of the
  // size limit (quietly past it, or refused with 2001 when `refuse_past_limit`).
  void arm(StructurePass *pass, bool refuse_past_limit) const;
  // Adds the pattern of pattern row i from its pass, for a row marked nonlinear.
  void add(int32_t i, const RowAnalysis &row);
  // For the loader's passes, before add and for every row: drops the pattern when the row's
  // pass could not make it as a pass of its own would.
  void check(const RowAnalysis &row);
  // Hands the pattern (unless dropped) to `code`, with what it was made from. Throws
  // std::bad_alloc.
  void keep(NlpCode *code);

 private:
  LagrangianPattern pattern_ = start_pattern();
  std::map<std::pair<int32_t, int32_t>, int32_t> entry_of_;
  bool dropped_ = false;
  static LagrangianPattern start_pattern();
};

// Whether the model's Hessian routine is the instruction lists' own, whose Lagrangian these
// routines give.
bool executenlp_serves_lagrangian(const SolverModel *model);

// Builds the pattern over the objective and the constraint rows and gives its size; the pattern
// made last (by a request or by the load) is kept while the code is still what it was made from,
// so repeated solves of one model build it once. Returns 0, 2001, 2033 (no instruction lists) or
// the structure pass's code.
int executenlp_lagrangian_pattern(SolverModel *model, int *count);

// The entries of the pattern built last (count of them each): row >= column.
void executenlp_lagrangian_entries(const SolverModel *model, int *rows, int *cols);

// Adds sum_i u[i] H_i(x) into `values` (laid out as the entries), u[0] weighing the objective and
// u[r + 1] constraint r. Rows with weight 0 are skipped. Returns 0 or the pass's code.
int executenlp_lagrangian_values(SolverModel *model, const double *x, const double *u,
                                 double *values);

// Whether the second-order passes of every curved piece run at x, as the solver asks before it
// takes exact second derivatives. A pass that meets a domain fault (code 11: a logarithm or root
// of a negative number) fails for x alone and still answers at the points the solver visits,
// which never include one where the rows fault; a pass refused for its size or for memory fails
// at every point. What the passes find is kept for the next executenlp_lagrangian_values, which
// reads it when called at the same x (the solver's first evaluation, as a rule).
bool executenlp_lagrangian_computable(SolverModel *model, const double *x);

#endif
