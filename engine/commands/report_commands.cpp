// The solution report and model file commands SOLU, NONZ, RANGE, SMPS, SMPI and SCENE, and
// DORANGE (see command_handlers.h). The reports and files themselves are made by the solver
// interface; these handlers check what they can and read the command's arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/commands/command_handlers.h"
#include "engine/core/cfile.h"
#include "engine/core/command_input.h"
#include "engine/core/command_tokens.h"
#include "engine/core/message_routine.h"
#include "engine/core/standin_services.h"
#include "engine/display/report_format.h"
#include "engine/solve/model_actions.h"
#include "engine/solve/range_report.h"
#include "engine/solve/result_summary.h"
#include "engine/solve/solution_report.h"

namespace {

constexpr int32_t kNoModelMessage = 5;
constexpr int32_t kDisregardedMessage = 61;
constexpr int32_t kNoSolutionMessage = 88;
constexpr int32_t kMayNotFitMessage = 92;
constexpr int32_t kNotSolvedMessage = 104;
constexpr int32_t kIntegerRangeMessage = 121;
constexpr int32_t kRangeDisabledMessage = 122;
constexpr int32_t kQuadraticRangeMessage = 232;
constexpr int32_t kRangeAnalysisOn = 2;
// The dispatcher writes the model file itself, and only when it has one to write.
constexpr int32_t kAskToCheckForWriting = 2;
constexpr int32_t kSmpsRequest = 3;
constexpr int32_t kSmpiRequest = 7;
constexpr int32_t kSceneRequest = 19;
constexpr int32_t kSceneUnits = 8;
// How far a scenario index may lie from a whole number: 1e-5 in single precision.
constexpr double kWholeTolerance = static_cast<double>(1e-5f);
constexpr int32_t kReportTextCapacity = 800;

bool hasHeldSolution(const TPOTYPE *tpo) {
  return tpo->NSOLVARS != 0 || tpo->NSOLROWS != 0;
}

// The file name at the cursor as typed (what ASKFILE opened), for the dispatcher.
int32_t typedNameLength(const TPOTYPE *tpo) {
  int32_t end = kCmdWidth;
  while (end >= tpo->CMDPOS && end >= 1 && tpo->CMDRAW[end - 1] == ' ') --end;
  return std::max(end - tpo->CMDPOS + 1, 0);
}

}  // namespace

LoopStep cmdSolution(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  if (!hasHeldSolution(tpo)) {
    showMessage(tpo, kNotSolvedMessage);
    return LoopStep::kNextTurn;
  }
  // The header and the object's name share one text, the name right behind the header.
  char text[kReportTextCapacity];
  const int32_t header_capacity = kReportTextCapacity;
  int32_t header_length = 0;
  GETQUOTE(tpo, text, &header_capacity, &header_length);
  const int32_t name_capacity = kReportTextCapacity - header_length;
  int32_t name_length = 0;
  GETREST(tpo, text + header_length, &name_capacity, &name_length);
  const int32_t all_values = run.row == kCommandSolu ? 1 : 0;
  const int32_t summary = header_length == 0 ? -1 : 0;
  if (summary != 0) RESULTSUMMARY(work, tpo);
  OUTSOL(work, tpo, &all_values, text, &header_length, text + header_length, &name_length,
         &summary);
  return LoopStep::kNextTurn;
}

void DORANGE(WORKAREA *work, TPOTYPE *tpo) {
  int32_t refusal = 0;
  if (tpo->NLINES < 1) {
    refusal = kNoModelMessage;
  } else if (!hasHeldSolution(tpo)) {
    refusal = kNoSolutionMessage;
  } else if (tpo->NSOLINT > 0) {
    refusal = kIntegerRangeMessage;
  } else if (tpo->NQUADROWS > 0) {
    refusal = kQuadraticRangeMessage;
  } else if (tpo->DUALCO != kRangeAnalysisOn) {
    refusal = kRangeDisabledMessage;
  }
  if (refusal != 0) {
    showMessage(tpo, refusal);
    return;
  }
  int32_t valid = 0;
  TSTOPT(work, tpo, &valid);
  if (valid == 0) showMessage(tpo, kMayNotFitMessage);
  RANGERPT(work, tpo);
}

LoopStep cmdRange(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  DORANGE(work, tpo);
  return LoopStep::kNextTurn;
}

LoopStep cmdModelFile(WORKAREA *work, TPOTYPE *tpo, CommandRun &run) {
  std::FILE *file = nullptr;
  ASKFILE(tpo, &file, &kAskToCheckForWriting);
  if (file == nullptr) return LoopStep::kNextTurn;
  CFCLOSE(&file);
  const int32_t request = run.row == kCommandSmpi ? kSmpiRequest : kSmpsRequest;
  const int32_t zero = 0;
  const int32_t length = typedNameLength(tpo);
  SOLVER(work, tpo, &request, &zero, &zero, &zero, &zero, tpo->CMDRAW + tpo->CMDPOS - 1, &length);
  return LoopStep::kNextTurn;
}

LoopStep cmdScene(WORKAREA *work, TPOTYPE *tpo, CommandRun &) {
  PROMPT(tpo, "Scenario index? ", &kSceneUnits);
  double sign = 0.0;
  GETSGN(tpo, &sign);
  int32_t status = 0;
  double value = 0.0;
  GETRNUM(tpo, &status, &value);
  if (status != 0) return LoopStep::kNextTurn;
  const double index = (sign == 0.0 ? 1.0 : sign) * value;
  if (std::fabs(index - std::trunc(index)) > kWholeTolerance || std::fabs(index) > MAXINT) {
    showMessage(tpo, kDisregardedMessage);
    return LoopStep::kNextTurn;
  }
  const int32_t request = kSceneRequest;
  const int32_t zero = 0;
  const auto scenario = static_cast<int32_t>(index);
  const int32_t blank_length = 1;
  SOLVER(work, tpo, &request, &zero, &zero, &zero, &scenario, " ", &blank_length);
  return LoopStep::kNextTurn;
}
