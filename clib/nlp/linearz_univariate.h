// The function of a bounding row of one variable, shared by the tangent and chord writers: the
// code words [start, end) of program p of a model M, evaluated by the interpreter at the start
// values of M's variables with the entry of the argument x set to the evaluation point and put
// back after each evaluation, so that every path out of a writer leaves the start values as they
// were. Rows go to M's constraint list and number table. Also the spreading of points over an
// interval that the tangent and chord writers share.
#ifndef NLP_LINEARZ_UNIVARIATE_H
#define NLP_LINEARZ_UNIVARIATE_H

#include <cstdint>
#include <new>
#include <vector>

#include "zunka.h"

struct SolverModel;
struct InstructionList;
struct NumberTable;

class UnivariateFunction {
 public:
  UnivariateFunction(SolverModel *model, int program, int32_t x, int32_t start, int32_t end)
      : model_(model), program_(program), x_(x), start_(start), end_(end) {}

  // g(t); the interpreter's status (11 outside g's domain, and for a result that is not
  // finite).
  int value(double t, double *g) const { return evaluate(t, g, nullptr); }
  // g(t) and g'(t).
  int slope(double t, double *g, double *d) const { return evaluate(t, g, d); }

  SolverModel *model() const { return model_; }
  int32_t x() const { return x_; }
  double start_value() const;
  char type() const;  // of x
  double lower() const;
  double upper() const;
  InstructionList *rows() const;
  NumberTable *numbers() const;
  // The model's ZK_DPARAM_GOP_BOXTOL and ZK_DPARAM_GOP_FLTTOL.
  int tolerances(double *boxtol, double *flttol) const;

 private:
  int evaluate(double t, double *g, double *d) const;

  SolverModel *model_;
  int program_;
  int32_t x_;
  int32_t start_, end_;
};

// The result of `work`, or 2001 when one of its work arrays cannot be had.
template <typename Work>
int linearz_guard_alloc(Work &&work) {
  try {
    return work();
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

// 2 to the power `levels` (1 for levels <= 0; at most 2^20, a million points, which no caller
// comes near and which keeps the count inside an int).
int32_t linearz_level_points(int levels);
// The spread points t_k = (a s + (N - s) b) / N with s = (N - k)(1 - delta), k = 1 .. N - 1: with
// delta 0 the points a + k (b - a) / N, with delta 0.05 slightly shifted towards b.
std::vector<double> linearz_spread_points(double a, double b, int32_t N, double delta);

#endif
