// CStatDlg, the solver status window: a modeless window that shows the progress of the model
// generator and of the solvers while the engine works (the generated model's counts, the
// solver's state, objective, infeasibility, bounds, iterations, the generator's memory and the
// elapsed time) and through which the user asks for an interrupt. The engine's status callbacks
// drive it; Close only hides it.
//
// Refreshes are throttled by the update interval (whole seconds of the application's clock) and
// write only the fields whose values changed. A value of magnitude 1e200 or more is not known
// and shows ". . .".
#ifndef GUI_STATUS_WINDOW_H
#define GUI_STATUS_WINDOW_H

#include <QDialog>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class AppClock;
class QLabel;
class QLineEdit;
class QPushButton;

class CStatDlg : public QDialog {
  Q_OBJECT

 public:
  // What the window needs of the program: its clock and the engine values by LINKTOTARP code
  // (the memory in use). The run flag and the engine-busy count are the host binding's.
  struct Services {
    const AppClock *clock = nullptr;
    std::function<int32_t(int32_t code)> engineValue;
  };
  static constexpr int kCounterCount = 7;
  static constexpr int32_t kMemoryUnit = 256;  // work-memory words per K shown
  static constexpr int kMaxInterval = 1000000;

  explicit CStatDlg(Services services, QWidget *parent = nullptr);

  // The host callbacks' operations.
  void Reset(bool zeroCounters);
  void RefreshAll();
  void ShowStatus(bool show);
  void UpdateCounter(int32_t code, int32_t value);
  // The progress records as the engine passes them: the address of entry 0 (unused), the fields
  // at their positions of engine/core/progress_fields.h.
  void UpdateProgress(int32_t *progressInt, const double *progressDouble);
  void ShowMemory(int64_t used, int64_t total);
  void RestartClock();
  void SetStateText(int32_t code);
  void CopyCounters(int32_t out[kCounterCount]) const;
  // NULLNAME: no model name in the caption (from the next Reset on), and the interval edit shows
  // the interval.
  void ClearName();
  void setName(const QString &name) { name_ = name; }

  // The interrupt request may be set from a solver's worker thread.
  bool interruptRequested() const { return interrupt_ != 0; }
  void setInterruptRequest(bool on) { interrupt_ = on ? 1 : 0; }
  // The Interrupt Solver button is enabled while a model action runs.
  void setInterruptEnabled(bool enabled);
  int updateInterval() const { return interval_; }

  // The texts by index; an index outside the table gives the first entry (". . .", "Unknown").
  static QString ModelClassText(int32_t index);
  static QString SolverTypeText(int32_t index);
  static QString StateText(int32_t code);
  // hh:mm:ss, the hours in full from 100 on.
  static QString ElapsedText(int64_t seconds);

 signals:
  // The toolbar's solve and interrupt buttons are to be redrawn (+1, then -1: the state is
  // unchanged).
  void solveButtonsUpdate(int delta);

 private:
  enum Value {
    kModelClass,
    kState,
    kObjective,
    kInfeasibility,
    kIterations,
    kSolverType,
    kBestObjective,
    kBound,
    kSteps,
    kActive,
    kVariables,
    kNonlinearVariables,
    kIntegers,
    kConstraints,
    kNonlinearConstraints,
    kNonzeros,
    kNonlinearNonzeros,
    kMemory,
    kElapsed,
    kValueCount,
  };

  void buildControls();
  void askInterrupt();
  void readInterval(const QString &text);
  int64_t now() const;
  bool isHeldBack(int64_t time) const { return time - lastRefresh_ < interval_; }
  void acceptRefresh(int64_t time);
  void showElapsed();
  void showText(Value value, const QString &text);
  void showInt(Value value, int32_t number) { showText(value, QString::number(number)); }
  void showDouble(Value value, double number);
  void showCount(Value value, int32_t number);
  QLabel *counterLabel(int code) const;

  Services services_;
  int32_t modelClass_ = 0;
  // In STATUPD code order: variables, constraints, nonzeros, integers, nonlinear nonzeros,
  // nonlinear constraints, nonlinear variables.
  std::array<int32_t, kCounterCount> counters_{};
  int32_t iterations_ = 0;
  int32_t state_ = 0;
  int32_t memoryShown_ = -2147483647;
  int32_t steps_ = 0;
  int32_t active_ = 0;
  int32_t solverType_ = 0;
  double infeasibility_ = 0.0;
  double objective_ = 0.0;
  double bestObjective_ = 0.0;
  double bound_ = 0.0;
  std::atomic<int32_t> interrupt_ = 0;
  int64_t lastRefresh_ = -2;
  int64_t clockStart_ = 0;
  int64_t current_ = 0;
  int64_t lastElapsed_ = -2;
  int64_t lastMemoryRefresh_ = -2;
  QString name_;
  int interval_ = 2;

  std::array<QLabel *, kValueCount> values_{};
  QLineEdit *intervalEdit_ = nullptr;
  QPushButton *interruptButton_ = nullptr;
};

#endif
