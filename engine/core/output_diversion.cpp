// Output diversion (see output_diversion.h).
#include "engine/core/output_diversion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/cfile.h"
#include "engine/core/command_input.h"
#include "engine/core/line_output.h"

namespace {

constexpr int32_t kAskForWriting = 0;
constexpr size_t kLogNameLimit = 512;

void storeMessageText(TPOTYPE *tpo, const std::string &text) {
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  std::memcpy(tpo->MSGTEXT, text.data(), std::min(text.size(), sizeof tpo->MSGTEXT));
}

void closeUnit(TPOUNIT unit) {
  std::FILE *file = unitFile(unit);
  CFCLOSE(&file);
}

// Every divert level that would return to `from` returns to `to` instead.
void redirectReturns(TPOTYPE *tpo, TPOUNIT from, TPOUNIT to) {
  for (int32_t k = 1; k <= tpo->DIVDEPTH; ++k) {
    if (tpo->DIVSTACK[k] == from) tpo->DIVSTACK[k] = to;
  }
}

}  // namespace

void DODIVE(TPOTYPE *tpo, const int32_t *name_length, const char *name, const char *mode,
            int32_t *status) {
  if (tpo->DIVDEPTH >= tpo->DIVMAX) {
    *status = kDivertStackFull;
    return;
  }
  std::FILE *file = nullptr;
  if (*name_length < 1) {
    // The name comes from the command line; a stale text must not name it when none is given.
    storeMessageText(tpo, "");
    ASKFILE(tpo, &file, &kAskForWriting);
  } else {
    const std::string path(name, static_cast<size_t>(*name_length));
    file = CFOPEN(path.c_str(), mode);
    if (file == nullptr) storeMessageText(tpo, path);
  }
  if (file == nullptr) {
    *status = kDivertOpenFailed;
    return;
  }
  tpo->DIVDEPTH += 1;
  tpo->DIVSTACK[tpo->DIVDEPTH] = tpo->OUTUNIT;
  tpo->OUTUNIT = fileUnit(file);
  *status = kDivertOpened;
}

void DORVRT(TPOTYPE *tpo) {
  if (tpo->DIVDEPTH < 1) return;
  // Lines still buffered are written when the file closes: a failure then loses them too, and is
  // reported on the output the diversion returns to.
  bool lost = false;
  if (tpo->OUTUNIT != tpo->SCRUNIT && tpo->OUTUNIT != tpo->TERMUNIT) {
    std::FILE *file = unitFile(tpo->OUTUNIT);
    lost = CFCLOSE(&file) != 0;
  }
  tpo->OUTUNIT = tpo->DIVSTACK[tpo->DIVDEPTH];
  tpo->DIVSTACK[tpo->DIVDEPTH] = 0;
  tpo->DIVDEPTH -= 1;
  if (lost) reportWriteFailure(tpo);
}

void DVRTOUT(TPOTYPE *tpo, const char *name, const int32_t *, int32_t *status) {
  *status = 1;
  // One log file at a time: a second one would leave the first open with nobody to close it.
  if (tpo->SCRUNIT != 0) return;
  // A longer name is refused rather than cut, which would create a different file.
  if (name == nullptr || strnlen(name, kLogNameLimit + 1) > kLogNameLimit) return;
  std::FILE *file = CFOPEN(name, "wt");
  if (file == nullptr) return;
  const TPOUNIT log = fileUnit(file);
  // Open diversion levels keep their files; when they end, output goes to the log file.
  redirectReturns(tpo, tpo->SCRUNIT, log);
  if (tpo->OUTUNIT == tpo->SCRUNIT) tpo->OUTUNIT = log;
  tpo->SCRUNIT = log;
  *status = 0;
}

void RVRTOUT(TPOTYPE *tpo) {
  const TPOUNIT log = tpo->SCRUNIT;
  if (log == 0) return;
  redirectReturns(tpo, log, 0);
  if (tpo->OUTUNIT == log) tpo->OUTUNIT = 0;
  tpo->SCRUNIT = 0;
  closeUnit(log);
}
