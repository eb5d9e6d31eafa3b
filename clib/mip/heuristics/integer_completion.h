// The completion of a point whose integer columns lie near but not at their integers: every
// integer column at its nearest integer (a column its bounds fix at its fixed value) and the
// continuous columns solved again with those integers in the right-hand sides, in a model of
// their own. A relaxation holds a column only to its feasibility tolerance, even a column whose
// bounds fix it; through a big-M row 5e-8 of a binary fixed at 0 opens a column by 5. The
// completed point is what that integer assignment really allows.
#ifndef MIP_INTEGER_COMPLETION_H
#define MIP_INTEGER_COMPLETION_H

#include <vector>

struct MipBnbContext;

enum class CompletionOutcome {
  kCompleted,    // *completed holds the point with its integers and their best continuous part
  kInfeasible,   // no continuous part holds the rows with these integers
  kUnavailable,  // not measured: a nonlinear, quadratic or conic model, sets or semicontinuous
                 // columns not written as rows, ranged rows, no time left, memory or a solve
                 // that ended otherwise
};

// Whether the working model's continuous part is a plain linear model once its integers are
// fixed, so that a completion can be made: no nonlinear, quadratic or conic terms, sets and
// semicontinuous columns written as rows, no ranged rows.
bool bandb_completion_available(const MipBnbContext *ctx);

// Completes x (one value per column of the search's working model) within the working model's
// current bounds and rows (cut rows included), under the search's time limit. The model is only
// read.
CompletionOutcome bandb_complete_at_integers(MipBnbContext *ctx, const double *x,
                                             std::vector<double> *completed);

#endif
