// The temporary changes the feasibility pump makes to the working model's own fields, each held
// by a scope guard so that every path out of its scope, an error included, gives the model back:
// the objective coefficients and constant replaced by another objective (while the model carries
// the pump's distance objective and a step needs the problem's own), and the column count
// lowered to the branch-and-bound columns (while the pump's auxiliary columns are appended).
// Neither guard tells the solver of the change: the steps they cover solve no relaxation. A third
// guard makes the pool's cuts rows of the relaxation for a pump run: before the root cut rounds
// they are not, and the pump's objective and exclusion cuts must bound its relaxations.
#ifndef MIP_PUMP_MODEL_SWAPS_H
#define MIP_PUMP_MODEL_SWAPS_H

#include <cstdint>

struct LpParamBlock;
struct SolverModel;

// Installs `costs` (read only while the guard holds: nothing in its scope writes the model's
// objective) and `constant` as the model's objective.
class PumpObjectiveSwap {
 public:
  PumpObjectiveSwap(SolverModel *model, const double *costs, double constant);
  ~PumpObjectiveSwap();
  PumpObjectiveSwap(const PumpObjectiveSwap &) = delete;
  PumpObjectiveSwap &operator=(const PumpObjectiveSwap &) = delete;

 private:
  SolverModel *model_;
  double *saved_costs_;
  double saved_constant_;
};

// Shows the model with `num_cols` columns.
class PumpColumnCountHide {
 public:
  PumpColumnCountHide(SolverModel *model, int32_t num_cols);
  ~PumpColumnCountHide();
  PumpColumnCountHide(const PumpColumnCountHide &) = delete;
  PumpColumnCountHide &operator=(const PumpColumnCountHide &) = delete;

 private:
  SolverModel *model_;
  int32_t saved_count_;
};

// Turns the model's cut rows on (cut_rows_flag 1) for the guard's scope.
class PumpCutRowsOn {
 public:
  explicit PumpCutRowsOn(SolverModel *model);
  ~PumpCutRowsOn();
  PumpCutRowsOn(const PumpCutRowsOn &) = delete;
  PumpCutRowsOn &operator=(const PumpCutRowsOn &) = delete;

 private:
  SolverModel *model_;
  int saved_;
};

#endif
