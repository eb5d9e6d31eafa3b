// A sub-MIP's own problem: a copy of the model it searches, so that the solve that starts it
// never lends its model to the search. The copy (problem_copy.h) holds the model's own rows (the
// rows the starting solve lent from its cut pool stay out: the sub-MIP builds a pool of its own),
// every column with its bounds as they stand, its types, priorities, sets, quadratic and
// nonlinear parts, names, parameter blocks and the callbacks a copy keeps; the shape its settings
// give (submip_shape.h: the starting solve's fixings, columns retyped, rows given their own senses)
// is written into the copy alone; the rows a heuristic lends the sub-MIP (submip_lent_rows.h) are
// rows of the copy, and an objective of its own, when it is given one, the copy's. The sub-MIP's
// own MIP callback and record are the copy's: the record starts as the model's, one level deeper,
// and its result (status, objective, point, bound, counters) is handed back to the model's record
// at the end. The copy is the model's derived working model (its parent link), so that information
// queries and analysis hooks reach the caller.
#ifndef MIP_SUBMIP_PROBLEM_H
#define MIP_SUBMIP_PROBLEM_H

#include "mip/context/problem_copy.h"

struct SolverModel;
struct SubMipSettings;

class SubMipProblem {
 public:
  SubMipProblem() = default;
  SubMipProblem(const SubMipProblem &) = delete;
  SubMipProblem &operator=(const SubMipProblem &) = delete;

  // Builds the copy of `model` (which must carry a MipSolution) for the sub-MIP of `s`: with
  // its lent rows, its objective when it gives one and its MIP callback. Returns 0 or the error
  // of the copy (2001, ...).
  int open(SolverModel *model, const SubMipSettings &s);
  SolverModel *get() const { return problem_.get(); }
  // The copy's record (status, objective, bound, counters, point) into the model's, whose
  // nesting depth stays.
  void hand_back() const;

 private:
  SolverModel *model_ = nullptr;
  MipProblemCopy problem_;
};

#endif
