// The short solution file: a status line, the title, the objective and one line per column
// with its activity.
#ifndef IO_SOLUTION_SHORT_H
#define IO_SOLUTION_SHORT_H

struct SolverModel;

// Status kinds of the short file's first line.
constexpr int kShortOptimal = 1;
constexpr int kShortInfeasible = 2;
constexpr int kShortUnbounded = 3;

// Writes the short solution file of `values` (n) and `objective` to `path`. `status_kind`
// chooses the status line (kShort..., anything else none); `extra` is not read; `lower` and
// `upper` (n each) judge whether a column sits at a bound, the model's own bounds when they are
// NULL; `integer` labels the file "MIP" instead of "LP". Returns 0, 2010 for a NULL model, path
// or values, 2002 when the file cannot be written, or the error of a model query.
int soluio_write_short(SolverModel *model, const char *path, const double *values, double objective,
                       int status_kind, int *extra, const double *lower, const double *upper,
                       int integer);

#endif
