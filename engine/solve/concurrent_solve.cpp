// The concurrent solve (see concurrent_solve.h).
#include "engine/solve/concurrent_solve.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_release.h"
#include "engine/core/progress_fields.h"
#include "engine/core/solver_calls.h"
#include "engine/solve/solve_progress.h"
#include "zunka.h"

namespace {

constexpr int32_t kMaxCores = 4;
constexpr int32_t kPrimal2Message = 276;
constexpr int32_t kInterrupted = 2023;
constexpr int32_t kNoCopy = ZKERR_NULL_POINTER;
// Methods of ZKoptimize, and the second primal simplex, which has no copy of its own.
constexpr int32_t kPrimal = 1;
constexpr int32_t kDual = 2;
constexpr int32_t kBarrier = 3;
constexpr int32_t kPrimal2 = -1;
// The library's report of the method a barrier copy with the concurrent option finished by.
constexpr int32_t kConcurrentMethodItem = 1274;

struct Core {
  int32_t method = kDual;
  int32_t iteration_item = ZK_IINFO_SIM_ITER;
  void *model = nullptr;
  int32_t code = kNoCopy;
  int32_t status = kStatusUnknown;
};

struct Region {
  TPOTYPE *tpo = nullptr;
  std::vector<Core> cores;
  bool primal2 = false;
  std::mutex decision;
  int32_t winner = 0;  // 1-based; 0 while none
};

int32_t coreSetting(const TPOTYPE *tpo, int32_t i) {
  const int32_t settings[kMaxCores] = {tpo->LCORE1, tpo->LCORE2, tpo->LCORE3, tpo->LCORE4};
  return settings[i];
}

Core coreOf(int32_t setting) {
  Core core;
  switch (setting) {
    case 3:
      core.method = kBarrier;
      core.iteration_item = ZK_IINFO_BAR_ITER;
      break;
    case 1:
      core.method = kPrimal;
      break;
    case 4:
      core.method = kPrimal2;
      core.iteration_item = 0;
      break;
    default:
      break;
  }
  return core;
}

// The copies, made on the calling thread: core 1's keeps the solve's progress callback, the
// others watch the stop flag only; a barrier copy runs the second primal simplex beside it when
// that was asked for.
void makeCopies(Region *region) {
  TPOTYPE *tpo = region->tpo;
  for (size_t i = 0; i < region->cores.size(); ++i) {
    Core &core = region->cores[i];
    if (core.method == kPrimal2) continue;
    int32_t error = 0;
    core.model = ZKcopyModelZ(&tpo->SOLVMODEL, &error);
    if (core.model == nullptr) continue;
    if (i > 0) {
      void *routine = reinterpret_cast<void *>(&COPYCBK);
      void *data = tpo;
      ZKsetCallbackZ(&core.model, &routine, &data);
    }
    if (core.method == kBarrier && region->primal2) {
      const int32_t item = ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, on = 1;
      ZKsetModelIntParameterZ(&core.model, &item, &on);
    }
  }
}

// One core's solve, then the decision: the first copy to end without error wins and stops the
// others; an interrupted copy repeats the stop request.
void solveCore(Region *region, size_t i) {
  Core &core = region->cores[i];
  if (core.model == nullptr) return;
  core.code = ZKoptimizeZ(&core.model, &core.method, &core.status);
  const std::lock_guard<std::mutex> lock(region->decision);
  if (region->winner == 0 && core.code == 0) {
    region->winner = static_cast<int32_t>(i) + 1;
    setConcurrentStop(region->tpo, true);
  } else if (core.code == kInterrupted) {
    setConcurrentStop(region->tpo, true);
  }
}

// Cores 2 and up on threads of their own, core 1 on the calling thread; a core whose thread
// cannot be started is solved on the calling thread after core 1.
void runRegion(Region *region) {
  std::vector<std::thread> threads;
  std::vector<size_t> serial;
  for (size_t i = 1; i < region->cores.size(); ++i) {
    try {
      threads.emplace_back(solveCore, region, i);
    } catch (const std::system_error &) {
      serial.push_back(i);
    }
  }
  solveCore(region, 0);
  for (size_t i : serial) solveCore(region, i);
  for (std::thread &t : threads) t.join();
}

std::string winnerName(Region *region, const Core &winner) {
  switch (winner.method) {
    case kBarrier: {
      int32_t finished_by = 0;
      if (region->primal2 && ZKgetInfoZ(&winner.model, &kConcurrentMethodItem, &finished_by) == 0 &&
          finished_by != kBarrier) {
        return "PRIMAL SIMPLEX #2";
      }
      return "BARRIER";
    }
    case kDual:
      return "DUAL SIMPLEX";
    case kPrimal:
      return "PRIMAL SIMPLEX #1";
    default:
      return "PRIMAL SIMPLEX #2";
  }
}

// The winner's copy becomes the engine's model; every other model goes, the source included. When
// the winner has no copy (core 1 ran no copy of its own, or its copy could not be made) the
// source stays.
void handOver(Region *region, size_t winner) {
  TPOTYPE *tpo = region->tpo;
  Core &core = region->cores[winner];
  if (core.model != nullptr) std::swap(tpo->SOLVMODEL, core.model);
  if (core.iteration_item != 0) {
    ZKgetInfoZ(&tpo->SOLVMODEL, &core.iteration_item, &tpo->SOLVPROGI[kProgIterations]);
  }
  for (Core &other : region->cores) {
    if (other.model != nullptr) ZKdeleteModelZ(&other.model);
  }
}

}  // namespace

bool wantsConcurrentSolve(const TPOTYPE *tpo) {
  return tpo->LCORES > 1 && tpo->NGENINT == 0 && tpo->NGENNLVARS == 0 && tpo->STOCIND == -1;
}

ConcurrentOutcome solveConcurrently(TPOTYPE *tpo) {
  ConcurrentOutcome outcome;
  Region region;
  region.tpo = tpo;
  bool barrier = false;
  const int32_t cores = std::min(tpo->LCORES, kMaxCores);
  for (int32_t i = 0; i < cores; ++i) {
    region.cores.push_back(coreOf(coreSetting(tpo, i)));
    barrier = barrier || region.cores.back().method == kBarrier;
    region.primal2 = region.primal2 || region.cores.back().method == kPrimal2;
  }
  if (region.primal2 && !barrier) {
    showMessage(tpo, kPrimal2Message);
    tpo->SOLVSTAT = kStatusUnknown;
    RLSMOD(tpo);
    outcome.refused = true;
    return outcome;
  }
  setConcurrentStop(tpo, false);
  makeCopies(&region);
  runRegion(&region);
  const size_t winner = region.winner > 0 ? static_cast<size_t>(region.winner) - 1 : 0;
  if (region.winner > 0 && tpo->TERSEO < 2) {
    outcome.first_returning = winnerName(&region, region.cores[winner]);
  }
  const int32_t off = 0;
  SETFEINTFLAG(&off);
  setConcurrentStop(tpo, false);
  outcome.code = region.cores[winner].code;
  handOver(&region, winner);
  return outcome;
}
