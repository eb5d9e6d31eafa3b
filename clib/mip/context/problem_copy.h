// A copy of a model that an integer search works on in place of the model itself, so that the
// search never writes the model it was handed: its node bounds, retyped columns, rows made
// equations, cut rows and relaxations all stay in the copy. The copy holds the model's first
// `rows` rows (rows a cut pool lends the model stay out), every column with its costs, bounds and
// types as they stand now, priorities, sets, quadratic and nonlinear parts, names, parameter
// blocks, the callbacks a copy keeps, the marks of a rewriting of sets and semicontinuous columns,
// the time limit, the callback clock and the relaxation's last solution; its own fresh cut pool,
// no MIP callback and no MIP record (its user makes one once it has shaped the copy: a change of
// the copy's data may drop the record). The copy is the model's derived working model (its parent
// link), so that information queries, parameter calls and analysis hooks reach the model, and the
// user's routines it calls get the model's handle.
#ifndef MIP_PROBLEM_COPY_H
#define MIP_PROBLEM_COPY_H

struct MipSolution;
struct SolverModel;

class MipProblemCopy {
 public:
  MipProblemCopy() = default;
  ~MipProblemCopy();
  MipProblemCopy(const MipProblemCopy &) = delete;
  MipProblemCopy &operator=(const MipProblemCopy &) = delete;

  // Builds the copy of `model` with its first `rows` rows (dispatch/model_copy.h: a model loaded
  // from instruction lists with its edits since). Returns 0 or the error of the copy (2001, ...);
  // on an error no copy is held.
  int open(SolverModel *model, int rows);
  SolverModel *get() const { return copy_; }
  // Discards the copy.
  void close();

 private:
  SolverModel *copy_ = nullptr;
};

// Whether `model` is a caller's own: not a working model of the library's (a copy another solver
// works on, a sub-MIP's problem, a presolved or relaxed model, which name their source). A step
// that would change a caller's model works on a copy of it instead.
bool mipcopy_is_callers_model(const SolverModel *model);

// `from`'s record into `to`'s, whose arrays stay its own: every value, and the point as far as
// both hold columns.
void mipcopy_take_record(const MipSolution &from, MipSolution *to);

#endif
