// The one check every candidate point passes before it may become the incumbent, and its
// measures.
#ifndef MIP_CANDIDATE_CHECK_H
#define MIP_CANDIDATE_CHECK_H

struct MipBnbContext;
struct SolverModel;

// The measures of a candidate point.
struct PointCheck {
  double infeasibility = 0;        // largest row or bound violation
  double row_infeasibility = 0;    // largest row violation
  double bound_infeasibility = 0;  // largest bound violation
  double int_infeasibility = 0;    // largest distance of an integer column from an integer
  int failures = 0;                // evaluations of nonlinear rows that failed
};

// What the one check of a candidate point found, in the order the checks run.
enum class CandidateVerdict {
  kFeasible,          // every bound, the integrality and every row hold within the tolerances
  kNotMeasured,       // the model holds cones, whose rows are not measured: taken as it is
  kEvaluationFailed,  // a nonlinear row or the objective could not be evaluated at the point
  kBoundViolated,
  kNotIntegral,
  kRowViolated,
  // every measure holds, but with the integer columns at their nearest integers a row or bound
  // breaks: the point leans on integer columns within the integrality tolerance yet off their
  // integers (a binary at 1e-7 opening a big-M row)
  kFailsAtIntegers,
};

struct CandidateTolerances {
  double integrality = 1e-6;  // largest distance of an integer column from an integer
  double feasibility = 1e-6;  // largest violation of a row or a bound
};

// The check every candidate point passes before it may become the incumbent: x (one value per
// column of `model`, the model the caller solves) against every bound, the integrality of every
// integer column and every row, each measured absolutely against `tol`, and then, when an integer
// column is not whole, the point with every integer column at its nearest integer against the
// rows and bounds again: a point is an integer solution only when its integers hold the rows. The
// integrality tolerance lets a relaxation's noise pass, not a fraction a row depends on. An
// integer column whose bounds fix it is left where it is: its distance from the fixed value is a
// bound's noise, measured by the bound test.
// *check receives the measures of x. The model is only read.
CandidateVerdict bandb_check_candidate(SolverModel *model, const double *x,
                                       const CandidateTolerances &tol, PointCheck *check);

// The tolerances of the search: the integrality tolerance and the feasibility tolerance it was
// set up with.
CandidateTolerances bandb_candidate_tolerances(const MipBnbContext *ctx);

// bandb_check_candidate of x (a full point of the working model) under the search's tolerances.
CandidateVerdict bandb_search_verdict(MipBnbContext *ctx, const double *x);

// Whether a verdict takes the point: it holds, or it could not be measured (memory) and is then
// judged by its own measures.
bool bandb_verdict_takes(CandidateVerdict verdict);

// The measures of x; false when they were not taken (cones, whose violation the search does not
// measure, or memory).
bool bandb_measure_candidate(SolverModel *model, const double *x, PointCheck *check);

// The distance of an integer column's value v from its nearest whole number, 0 within the
// precision of a double at v (no relaxation can hold 20000000001 closer than 4e-6).
double bandb_integer_excess(double v);

#endif
