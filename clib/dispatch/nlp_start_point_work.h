// The model the start-point procedure (nlp_start_point.h) works on. The procedure uses the model
// it works on as scratch: it adds elastic columns, writes boxes into the bounds, moves right-hand
// sides, solves with the costs at zero and puts derivatives into the coefficients of the
// nonlinear entries. A caller's own model must not show any of that while the solve runs (a
// progress routine may read it at any time), so the procedure works on a copy of it, and the
// caller's model receives only the results: the continuous solution, and the coefficients at the
// nonlinear positions with the nonlinear costs, which stand for the derivatives at the point the
// procedure leaves. A working model of the library (one with a parent model, such as a presolved
// model) belongs to the solve and is worked on in place.
#ifndef DISPATCH_NLP_START_POINT_WORK_H
#define DISPATCH_NLP_START_POINT_WORK_H

struct SolverModel;

class StartPointWork {
 public:
  explicit StartPointWork(SolverModel *model) : caller_(model) {}
  ~StartPointWork();
  StartPointWork(const StartPointWork &) = delete;
  StartPointWork &operator=(const StartPointWork &) = delete;

  // Makes the working copy of a caller's own model, holding the caller's current values, its
  // continuous solution and `start` (NULL none) as its start point. A model whose copy would not
  // have its matrix entries in the same places (a model loaded as instruction lists and edited
  // since) is worked on in place. The caller's model must have its continuous solution record.
  // Returns 0 or 2001.
  int open(const double *start);
  // The model to run the procedure on: the copy, or the model itself.
  SolverModel *model() const { return copy_ ? copy_ : caller_; }
  // Puts the results into the caller's model and discards the copy.
  void hand_back();

 private:
  SolverModel *caller_;
  SolverModel *copy_ = nullptr;
};

#endif
