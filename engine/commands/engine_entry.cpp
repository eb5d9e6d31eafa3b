// INIT, the entry routine TARPO and its work-memory sizing (see engine_entry.h).
#include "engine/commands/engine_entry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/commands/command_loop.h"
#include "engine/commands/config_file.h"
#include "engine/commands/engine_services.h"
#include "engine/core/command_input.h"
#include "engine/core/engine_init.h"
#include "engine/core/heap_alloc.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_release.h"
#include "engine/core/output_diversion.h"
#include "engine/core/solver_calls.h"
#include "engine/core/standin_services.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/link_support.h"
#include "engine/interpreter/user_function.h"
#include "engine/settings/engine_params.h"

namespace {

constexpr int64_t kWordsPerMegabyte = 1048576 / 4;
constexpr int64_t kProbeWords = 64000;
// The bisection stops when the bounds are this close.
constexpr int64_t kBisectionTolerance = 10000;
constexpr int32_t kConfigErrorMessage = 132;
// The solver library's version and build texts.
constexpr size_t kVersionTextLength = 800;

// The engine's release and build date as the banner shows them.
constexpr char kEngineName[] = "  TARPO/WIN64";
constexpr int kRelease[4] = {12, 0, 3, 30};
constexpr char kBuildDate[] = "26 Apr 11";
constexpr const char *kNotice[3] = {
    "  Copyright (C) ZUNKA Systems. All rights reserved.",
    "  This program is subject to the terms of its licence agreement;",
    "  any use outside those terms is prohibited.",
};

void *allocateWords(int64_t words) {
  return HEAPRESIZE(nullptr, static_cast<size_t>(words) * sizeof(WORKAREA));
}

// True when `words` words can be allocated now (the trial is freed at once).
bool canAllocate(int64_t words) {
  void *trial = allocateWords(words);
  HEAPFREE(trial);
  return trial != nullptr;
}

void writeLine(TPOTYPE *tpo, const std::string &text) {
  const auto length = static_cast<int32_t>(text.size());
  OUTLIN(tpo, &tpo->OUTUNIT, text.c_str(), &length);
}

void skipLine(TPOTYPE *tpo) {
  const int32_t one = 1;
  SKIPLN(tpo, &tpo->OUTUNIT, &one);
}

std::string engineVersionLine() {
  std::string line = std::string(kEngineName) + " ";
  for (int k = 0; k < 4; ++k) line += (k > 0 ? "." : "") + std::to_string(kRelease[k]);
  return line + " (" + kBuildDate + ")";
}

std::string libraryVersionLine() {
  std::string version(kVersionTextLength, '\0');
  std::string build(kVersionTextLength, '\0');
  ZKgetVersionInfoZ(version.data(), build.data());
  version.resize(std::strlen(version.c_str()));
  // Only the first line of the build text.
  build.resize(std::strcspn(build.c_str(), "\r\n"));
  return "  ZUNKA API " + version + " (" + build + ")";
}

void writeBanner(TPOTYPE *tpo) {
  writeLine(tpo, engineVersionLine());
  skipLine(tpo);
  writeLine(tpo, libraryVersionLine());
  skipLine(tpo);
  for (const char *line : kNotice) writeLine(tpo, line);
}

void readConfiguration(TPOTYPE *tpo) {
  const int32_t empty_length = 0;
  const int32_t scan_length = 199;
  int32_t found = 0;
  int32_t status = 0;
  GETCONFIG(tpo, "", &empty_length, "", &empty_length, &scan_length, &found, &status);
  if (status != 0) showMessage(tpo, kConfigErrorMessage);
}

void closeDiversions(TPOTYPE *tpo) {
  const int32_t open_levels = tpo->DIVDEPTH;
  for (int32_t k = 0; k < open_levels; ++k) DORVRT(tpo);
}

// What every way out of TARPO does: the database connection and the workbooks of the run are
// closed (nothing else would end them once the caller is done), the solver model of the run is
// deleted and the work memory freed; the solver environment stays for the next run.
void releaseRun(TPOTYPE *tpo, WORKAREA *memory) {
  closeDataLinks(tpo);
  if (tpo->SOLVMODEL != nullptr) {
    ZKdeleteModelZ(&tpo->SOLVMODEL);
    tpo->SOLVMODEL = nullptr;
  }
  tpo->WORKADDR = nullptr;
  HEAPFREE(memory);
}

}  // namespace

int64_t sizeWorkMemory(int32_t megabytes) {
  if (!canAllocate(kProbeWords)) return 0;
  const int64_t wanted = std::max<int64_t>(megabytes, 0) * kWordsPerMegabyte;
  if (canAllocate(wanted)) return wanted / 8 * 8;
  int64_t low = kProbeWords;
  int64_t high = wanted;
  while (high - low > kBisectionTolerance) {
    const int64_t mid = (low + high) / 2;
    if (canAllocate(mid)) {
      low = mid;
    } else {
      high = mid;
    }
  }
  // Room is left for the allocations that the run itself makes outside the work memory.
  const auto ninety_percent = static_cast<int64_t>(static_cast<float>(low) * 0.9f);
  return std::max<int64_t>(ninety_percent, 0) / 8 * 8;
}

int32_t TARPO(TPOTYPE *tpo, void *const *host_context) {
  if (MISSINGHOSTCALLBACK() != nullptr) return -1;
  tpo->SOLVMODEL = nullptr;
  tpo->WORKADDR = nullptr;
  // Host callbacks made before the command loop starts (configuration messages) find their
  // environment too.
  tpo->HOSTCTX = *host_context;
  writeBanner(tpo);
  readConfiguration(tpo);
  tpo->INUNIT = tpo->TERMUNIT;

  const int64_t words = sizeWorkMemory(tpo->MXMEMB);
  auto *memory = words > 0 ? static_cast<WORKAREA *>(allocateWords(words)) : nullptr;
  if (memory == nullptr) {
    releaseRun(tpo, nullptr);
    return 0;
  }
  tpo->BLK.MEMTOTAL = words;
  INTMEM(memory, tpo);
  tpo->WORKADDR = memory;
  STARTTAKE(tpo);

  COMMND(memory, tpo, host_context);
  closeDiversions(tpo);
  CLRTAKE(tpo);
  RECOVR(memory, tpo);
  FREELIBRARY(tpo);
  releaseRun(tpo, memory);
  return 1;
}

void INIT(TPOTYPE *tpo) {
  setStateDefaults(tpo);
  PARMDEFAULTS(tpo);
  installEngineServices(tpo);
}

void FREELIBRARY(TPOTYPE *tpo) {
  UNLOADUSERLIB(tpo);
}
