// The model actions of CALC sections (@SOLVE, @GEN, @PIC, @SMPI, @SMPS, @GENXDET, @GENDUAL,
// @GENSCENE, @STATS and @DEBUG): each hands its submodels to the model-action dispatcher SOLVER
// (engine/solve/model_actions.h) and lets the section go on, unless the user interrupted or a
// limit was reached. @DEBUG hands its submodels to the model debugger, which solves them first.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calc/statement_run.h"
#include "engine/core/engine_clock.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/generator/stop_requests.h"
#include "engine/language/ilist.h"
#include "engine/language/set_store.h"
#include "engine/solve/model_actions.h"
#include "engine/solve/model_debugger.h"

namespace {

constexpr int32_t kSceneRequest = 20;
constexpr double kScenarioLimit = 2147483640.0;

int32_t requestOf(int32_t code) {
  switch (code) {
    case kOpSolve:
      return 8;
    case kOpGen:
      return 9;
    case kOpPicture:
      return 10;
    case kOpSmpi:
      return 11;
    case kOpGenXde:
      return 15;
    case kOpGenDual:
      return 17;
    case kOpSmps:
      return 18;
    default:
      return 21;
  }
}

// A model action generates the model, which needs every set: a set still waiting for its
// membership condition is built now, and its attribute variables join the model's count.
// 0, or the set that could not be built.
int32_t buildWaitingSets(WORKAREA *work, TPOTYPE *tpo) {
  for (int32_t s = 1; s <= tpo->NSETS; ++s) {
    if (!awaitsCondition(work, tpo, s)) continue;
    int32_t failed = 0;
    EVLATT(work, tpo, &s, &failed);
    if (failed != 0) return s;
  }
  tpo->NVARS = tpo->SCLNAMES.COUNT + tpo->NVARTOP;
  return 0;
}

}  // namespace

// The time allowance per solve counts from the start of the run on the monotonic clock, so that
// midnight or a change of the clock cannot make it vanish or grow.
int32_t calcSolveTimeLimit(const TPOTYPE *tpo) {
  if (tpo->TATSLV == 0) return tpo->TIMLIM;
  const double allowance = std::trunc(runSeconds(tpo)) + tpo->TATSLV;
  if (allowance >= tpo->TIMLIM && tpo->TIMLIM != 0) return tpo->TIMLIM;
  return static_cast<int32_t>(std::min(allowance, double{MAXINT}));
}

void StatementRun::modelAction(int32_t code) {
  const int32_t n = word(pos_ + 1);
  if (code == kOpGenScen) {
    pos_ += 2;
    return generateScene(n);
  }
  if (n < 0) return illegal(code);
  int32_t p = pos_ + 2;
  std::string file = " ";
  if (code == kOpSmpi || code == kOpSmps) {
    const int32_t length = word(p);
    if (length < 0 || length > kExecLineMax) {
      tpo_->MSGINT[1] = code_pos_;
      return endWith(kExecBadAction);
    }
    file.assign(static_cast<size_t>((length + 3) / 4) * 4, '\0');
    for (int32_t i = 0; i < (length + 3) / 4; ++i) {
      const int32_t w = word(p + 1 + i);
      std::memcpy(file.data() + 4 * i, &w, sizeof w);
    }
    file.resize(static_cast<size_t>(length));
    p += 1 + (length + 3) / 4;
  }
  const bool on_stack = code != kOpGen && code != kOpStats;
  if (on_stack && top_ + n >= kEvalStackMax) return tooComplex();
  std::vector<int32_t> submodels(static_cast<size_t>(n) + 1, 0);
  for (int32_t i = 0; i < n; ++i) submodels[i] = word(p + i);
  pos_ = p + n;
  if (const int32_t set = buildWaitingSets(work_, tpo_); set != 0) {
    tpo_->MSGINT[1] = set;
    return endWith(kExecSetAllocation);
  }
  if (code == kOpDebug) {
    const int32_t solve_first = -1;
    DODEBUG(work_, tpo_, &solve_first, &n, submodels.data());
    return afterAction(false);
  }
  const int32_t request = requestOf(code);
  const int32_t zero = 0;
  // The dispatcher takes the file name by its length: the whole name of @SMPI and @SMPS.
  const auto length = static_cast<int32_t>(file.size());
  if (code != kOpSolve) {
    SOLVER(work_, tpo_, &request, &n, submodels.data(), &zero, &zero, file.c_str(), &length);
    return afterAction(false);
  }
  const int32_t saved_limit = tpo_->TIMLIM;
  tpo_->TIMLIM = calcSolveTimeLimit(tpo_);
  SOLVER(work_, tpo_, &request, &n, submodels.data(), &zero, &zero, file.c_str(), &length);
  tpo_->TIMLIM = saved_limit;
  afterAction(true);
}

// The statement's n arguments are on the stack: the scenario number first, then the n - 1
// submodel references.
void StatementRun::generateScene(int32_t arguments) {
  const int32_t n = arguments - 1;
  if (n < 0 || top_ < arguments) {
    tpo_->MSGINT[1] = code_pos_;
    return endWith(kExecBadAction);
  }
  const int32_t s = top_ - n;
  for (int32_t e = s; e <= top_; ++e) {
    const bool fits = e == s ? kind_[e] == XK_NUM && !isSpoilt(e) : kind_[e] == XK_MODREF;
    if (!fits) {
      tpo_->MSGINT[1] = e;
      return endWith(kExecBadAction);
    }
  }
  const double clipped = std::fabs(val_[s]) > kScenarioLimit ? kScenarioLimit : val_[s];
  const auto scenario = static_cast<int32_t>(std::trunc(clipped + 0.5));
  std::vector<int32_t> submodels(static_cast<size_t>(n) + 1, 0);
  for (int32_t i = 0; i < n; ++i) submodels[i] = ref_[s + 1 + i];
  const int32_t request = kSceneRequest;
  const int32_t zero = 0;
  const int32_t one = 1;
  SOLVER(work_, tpo_, &request, &n, submodels.data(), &zero, &scenario, " ", &one);
  top_ = s - 1;
  afterAction(false);
}

// After an action: stop on an interrupt or limit (after @SOLVE a limit stops the section only
// when KILLSC asks so), else start the next statement with a clean interrupt state.
void StatementRun::afterAction(bool solve) {
  const int32_t reason = CHKINT(tpo_);
  const bool stop =
      reason == kStopInterrupt || (reason != kStopNone && (!solve || tpo_->KILLSC > 0));
  if (stop) {
    endWith(reason == kStopInterrupt   ? kExecUserInterrupt
            : reason == kStopTimeLimit ? kExecTimeLimit
                                       : kExecIterationLimit);
    return;
  }
  if (solve) {
    clearStopLatch(tpo_);
    tpo_->MSGONCE = 0;
  }
  PRINTB();
}
