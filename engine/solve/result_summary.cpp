// The result summary (see result_summary.h).
#include "engine/solve/result_summary.h"

#include <string>
#include <string_view>

#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/message_routine.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/display/report_format.h"
#include "engine/solve/solve_status.h"

namespace {

// Turns the status of the last solve into the lines and messages the user sees. RESULTSUMMARY
// chooses by SOLVSTAT: statuses with a solution go through solutionLines, the others show a
// message and, when infeasible, still report infeasibility and iterations. The line helpers test
// for themselves whether their value exists and write nothing otherwise, so callers need no
// checks. Known statuses finish with the expected-value block and a blank line.
constexpr int32_t kStatusInfeasible = 3;
constexpr int32_t kStatusUnbounded = 4;
constexpr int32_t kStatusInfeasibleOrUnbounded = 6;
constexpr int32_t kStatusLocalOptimum = 8;
constexpr int32_t kStatusCutoff = 10;
constexpr int32_t kStatusNumericalError = 11;

constexpr int32_t kUndefinedOperationMessage = 69;
constexpr int32_t kNoFeasibleMessage = 81;
constexpr int32_t kUnboundedMessage = 82;
constexpr int32_t kInternalErrorMessage = 172;
constexpr int32_t kNoSolutionMessage = 193;
constexpr int32_t kNoDualsMessage = 196;
constexpr int32_t kLocallyInfeasibleMessage = 201;

constexpr int32_t kLabelWidth = 31;
constexpr int32_t kValueWidth = 28;
constexpr int kCountWidth = 18;
constexpr size_t kExpectedLabelWidth = 44;
constexpr std::string_view kUndefinedValue = "                         N/A";

// Which dual check a status makes before message 196 (A, B or C of the summary's rules).
enum class DualCheck { kNone, kOptimal, kFeasible, kInfeasible };

// Just the exact value -BIGNUM marks an undefined result; +BIGNUM counts as defined and is
// printed.
bool isDefined(const TPOTYPE *tpo, double value) {
  return value != -tpo->BIGNUM;
}

// Decides whether a bound is reported. Kind 2 is left out here although iterationLines accepts it
// for the step count.
bool isIntegerOrGlobalSolve(const TPOTYPE *tpo) {
  return tpo->SOLVKIND == 1 || tpo->SOLVKIND == 3;
}

std::string valueField(const TPOTYPE *tpo, double value) {
  std::string field(kValueWidth, ' ');
  const int32_t aligned = 1;
  FMTNUM(tpo, &value, field.data(), &kValueWidth, &aligned);
  return field;
}

// " label:" padded to 31 characters, then the value field, list-directed.
void valueLine(TPOTYPE *tpo, std::string label, double value) {
  // The resize pads and also cuts: " Objective value:" has 17 characters and gets 14 blanks, while
  // a label over 31 would lose its end.
  label.resize(kLabelWidth, ' ');
  outputListText(tpo, tpo->OUTUNIT, label + valueField(tpo, value));
}

// Labels are not padded here, so callers must pass them at equal length, trailing blanks included,
// or the counts will not line up.
void countLine(TPOTYPE *tpo, std::string_view label, int64_t count) {
  std::string line(label);
  appendFixedInteger(line, count, kCountWidth);
  outputLine(tpo, tpo->OUTUNIT, line);
}

void objectiveLine(TPOTYPE *tpo) {
  if (tpo->OBJROW <= 0) return;
  // A stochastic program reports its expected value, not the objective stored by the solve.
  const double value = isStochasticProgram(tpo) ? tpo->SPRESULT[kSpEv] : tpo->SOLOBJ[kSolObjective];
  if (isDefined(tpo, value)) valueLine(tpo, " Objective value:", value);
}

void boundLine(TPOTYPE *tpo) {
  const double bound = tpo->SOLOBJ[kSolBound];
  if (tpo->OBJROW > 0 && isIntegerOrGlobalSolve(tpo) && isDefined(tpo, bound)) {
    valueLine(tpo, " Objective bound:", bound);
  }
}

void infeasibilityLine(TPOTYPE *tpo) {
  const double infeasibility = tpo->SOLOBJ[kSolInfeasibility];
  if (isDefined(tpo, infeasibility)) valueLine(tpo, " Infeasibilities:", infeasibility);
}

void iterationLines(TPOTYPE *tpo) {
  const int32_t steps = tpo->SOLVPROGI[kProgSteps];
  // A negative step count suppresses the line, whereas 0 is printed.
  if (tpo->SOLVKIND >= 1 && tpo->SOLVKIND <= 3 && steps >= 0) {
    countLine(tpo, "  Extended solver steps:              ", steps);
  }
  countLine(tpo, "  Total solver iterations:            ", tpo->SOLVPROGI[kProgIterations]);
}

// The failing scenario of an infeasible stochastic program: its index, or the
// non-anticipativity constraints (index 0).
void scenarioLines(TPOTYPE *tpo) {
  if (!isStochasticProgram(tpo) || tpo->SPNSCEN < 0) return;
  // A negative index matches neither branch and writes nothing.
  if (tpo->SPFAILSCEN > 0) {
    countLine(tpo, "  Infeasible scenario index:          ", tpo->SPFAILSCEN);
  } else if (tpo->SPFAILSCEN == 0) {
    outputLine(tpo, tpo->OUTUNIT, "  Infeasibilities found in non-anticipativity constraints.");
  }
}

// Two stages decide on the warning. Dual values must have been asked for, with SOLINDIC and
// NGENINT not above 0; then the condition of the given check must hold. For example, kOptimal
// stays silent when NEXTBEST is not 0 or the program is stochastic, while kFeasible needs just an
// objective row.
void dualCheck(TPOTYPE *tpo, DualCheck check) {
  if (check == DualCheck::kNone || tpo->DUALCO < 1 || tpo->SOLINDIC > 0 || tpo->NGENINT > 0) {
    return;
  }
  const bool stochastic = isStochasticProgram(tpo);
  const bool applies = (check == DualCheck::kOptimal && tpo->NEXTBEST == 0 && !stochastic) ||
                       (check == DualCheck::kFeasible && tpo->OBJROW > 0) ||
                       (check == DualCheck::kInfeasible && !stochastic);
  if (applies) showMessage(tpo, kNoDualsMessage);
}

// The row of a numerical error, as message 69 shows it; message 172 when the library cannot
// tell.
void numericalErrorRow(TPOTYPE *tpo) {
  // Starting at -1 means that a call which succeeds without setting a row is still treated as
  // unknown.
  int32_t row = -1;
  if (ZKgetErrorRowIndexZ(&tpo->SOLVMODEL, &row) != 0 || row < 0) {
    showMessage(tpo, kInternalErrorMessage);
    return;
  }
  // The library's index starts at 0 and the message's at 1, so index 4 is shown as row 5. The
  // message fields must be set before showMessage uses them.
  tpo->MSGINT[1] = row + 1;
  tpo->MSGINT[2] = 0;
  showMessage(tpo, kUndefinedOperationMessage);
}

void expectedValueLine(TPOTYPE *tpo, std::string label, double value) {
  // The longest label, the one for EVMU, fills the 44 characters exactly; a longer one would be
  // cut.
  label.resize(kExpectedLabelWidth, ' ');
  // Unlike the objective and bound lines, an undefined value keeps its line here, so the block has
  // the same shape whatever could be computed.
  label += isDefined(tpo, value) ? valueField(tpo, value) : std::string(kUndefinedValue);
  outputListText(tpo, tpo->OUTUNIT, label);
}

void expectedValueBlock(TPOTYPE *tpo) {
  if (!isStochasticProgram(tpo) || tpo->SPXVAL <= 0) return;
  outputBlankLine(tpo, tpo->OUTUNIT);
  outputListText(tpo, tpo->OUTUNIT, " Expected value of: ");
  expectedValueLine(tpo, "    Objective (EV):", tpo->SPRESULT[kSpEv]);
  expectedValueLine(tpo, "    Wait-and-see model's objective (WS):", tpo->SPRESULT[kSpWs]);
  expectedValueLine(tpo, "    Perfect information (EVPI = |EV - WS|):", tpo->SPRESULT[kSpEvpi]);
  // The two figures based on the mean outcome are listed for a STOCIND of 1 and no other value.
  if (tpo->STOCIND == 1) {
    expectedValueLine(tpo, "    Policy based on mean outcome (EM):", tpo->SPRESULT[kSpEm]);
    expectedValueLine(tpo, "    Modeling uncertainty (EVMU = |EM - EV|):", tpo->SPRESULT[kSpEvmu]);
  }
}

// The lines of a status that found a solution: status line, objective, bound, infeasibility,
// counts and the dual check.
void solutionLines(TPOTYPE *tpo, std::string_view status_line, DualCheck check) {
  outputLine(tpo, tpo->OUTUNIT, status_line);
  objectiveLine(tpo);
  boundLine(tpo);
  infeasibilityLine(tpo);
  iterationLines(tpo);
  dualCheck(tpo, check);
}

}  // namespace

void RESULTSUMMARY(WORKAREA *, TPOTYPE *tpo) {
  // From terseness 2 on, the messages are suppressed together with the lines.
  if (tpo->TERSEO >= 2) return;
  switch (tpo->SOLVSTAT) {
    case kStatusOptimal:
      solutionLines(tpo, "  Global optimal solution found.", DualCheck::kOptimal);
      break;
    case kStatusLocalOptimum:
      solutionLines(tpo, "  Local optimal solution found.", DualCheck::kOptimal);
      break;
    case kStatusFeasible:
    // A solve stopped by the cutoff is reported in the same words as any feasible solution.
    case kStatusCutoff:
      solutionLines(tpo, "  Feasible solution found.", DualCheck::kFeasible);
      break;
    case kStatusInfeasible:
      // The message's text is the summary's status line; it is written once, on the screen and
      // in the divert file alike.
      showMessage(tpo, kNoFeasibleMessage);
      scenarioLines(tpo);
      infeasibilityLine(tpo);
      iterationLines(tpo);
      dualCheck(tpo, DualCheck::kInfeasible);
      break;
    case kStatusLocallyInfeasible: {
      showMessage(tpo, kLocallyInfeasibleMessage);
      constexpr std::string_view line = "  Solution is locally infeasible";
      outputLine(tpo, tpo->OUTUNIT, line);
      // Repeats the line on the terminal when output is diverted; the comparison prevents a double
      // line when both units are the same.
      if (tpo->OUTUNIT != tpo->TERMUNIT) outputLine(tpo, tpo->TERMUNIT, line);
      infeasibilityLine(tpo);
      iterationLines(tpo);
      dualCheck(tpo, DualCheck::kInfeasible);
      break;
    }
    case kStatusUnbounded:
      showMessage(tpo, kUnboundedMessage);
      outputLine(tpo, tpo->OUTUNIT, "  Model is unbounded");
      break;
    case kStatusInfeasibleOrUnbounded:
      // The message is the same as for an unknown status, but this case goes on to the
      // expected-value block.
      showMessage(tpo, kNoSolutionMessage);
      break;
    case kStatusNumericalError:
      numericalErrorRow(tpo);
      break;
    default:
      showMessage(tpo, kNoSolutionMessage);
      // Returns instead of breaking, so an unknown status gets neither the expected-value block
      // nor the closing blank line.
      return;
  }
  expectedValueBlock(tpo);
  outputBlankLine(tpo, tpo->OUTUNIT);
}
