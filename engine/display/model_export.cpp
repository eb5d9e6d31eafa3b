// CHKMODEL and MODEXPORT (see model_export.h).
#include "engine/display/model_export.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_text.h"
#include "engine/core/output_diversion.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/generator/stochastic_records.h"
#include "zunka.h"

namespace {

constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kNoModel = 5;
constexpr int32_t kCannotOpen = 7;
constexpr int32_t kLibraryFailed = 191;

void libraryFailed(TPOTYPE *tpo, int32_t code, const char *routine) {
  tpo->MSGINT[1] = code;
  setMessageText(tpo->MSGTEXT, routine);
  showMessage(tpo, kLibraryFailed);
}

// Whether the file can be written: opened for appending, so that an existing file keeps its
// contents until the writer replaces them.
bool writable(const std::string &name) {
  std::FILE *file = CFOPEN(name.c_str(), "a");
  if (file == nullptr) return false;
  CFCLOSE(&file);
  return true;
}

// The files the check of writability made, which did not exist before it: removed again unless
// the export keeps them, so that a write the library refuses leaves no empty files behind.
class CheckedFiles {
 public:
  CheckedFiles() = default;
  CheckedFiles(const CheckedFiles &) = delete;
  CheckedFiles &operator=(const CheckedFiles &) = delete;
  ~CheckedFiles() {
    if (kept_) return;
    for (const std::string &name : made_) std::remove(name.c_str());
  }
  bool writable(const std::string &name) {
    const bool existed = CFEXIST(name.c_str()) != 0;
    if (!::writable(name)) return false;
    if (!existed) made_.push_back(name);
    return true;
  }
  void keep() { kept_ = true; }

 private:
  std::vector<std::string> made_;
  bool kept_ = false;
};

// The index file names the core, time and stochastic files for the programs that read the set:
// its lines are written whole, not cut at the report line width.
void writeIndexLines(TPOTYPE *tpo, const std::array<std::string, 4> &parts) {
  const int32_t width = tpo->LINLEN;
  for (size_t k = 1; k < parts.size(); ++k) {
    const auto needed = static_cast<int32_t>(std::min<size_t>(parts[k].size() + 4, kCmdWidth));
    tpo->LINLEN = std::max(width, needed);
    outputLine(tpo, tpo->OUTUNIT, "    " + parts[k]);
  }
  tpo->LINLEN = width;
}

}  // namespace

int32_t CHKMODEL(WORKAREA *work, TPOTYPE *tpo, const int32_t *flags) {
  if (tpo->NLINES >= 1 && hasModelText(tpo) && modelTextLength(work, tpo) > 0) return 0;
  if ((*flags & 1) != 0) showMessage(tpo, kNoModel);
  return -1;
}

std::string exportBaseName(const std::string &name) {
  const size_t part = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (part != std::string::npos && dot < part)) return name;
  return name.substr(0, dot);
}

void MODEXPORT(WORKAREA *work, TPOTYPE *tpo, const char *file, int32_t length,
               const int32_t *kind) {
  const int32_t all = -1;
  if (CHKMODEL(work, tpo, &all) != 0) return;
  void *context = nullptr;
  const int32_t reset = 0, one = 1;
  STATUPD(&context, &reset, &one);
  std::string name(file, static_cast<size_t>(std::max(length, 0)));
  name = name.c_str();
  const int32_t generic = 0;
  switch (LDNAMES(work, tpo, &generic)) {
    case 0:
      break;
    case kNamesNoMemory:
      showMessage(tpo, kOutOfMemory);
      return;
    default:
      libraryFailed(tpo, tpo->SCLSOLVERR, "ZKloadNames");
      return;
  }
  const bool mps = *kind == kExportMps;
  const bool stochastic = tpo->STOCIND >= 0;
  const std::string base = exportBaseName(name);
  const std::array<std::string, 4> parts = {base + (mps ? ".SMPS" : ".SMPI"), base + ".CORE",
                                            base + ".TIME", base + ".STOC"};
  CheckedFiles checked;
  if (stochastic) {
    for (const std::string &part : parts) {
      if (!checked.writable(part)) {
        setMessageText(tpo->MSGTEXT, base);
        showMessage(tpo, kCannotOpen);
        return;
      }
    }
  } else if (!checked.writable(name)) {
    setMessageText(tpo->MSGTEXT, name);
    showMessage(tpo, kCannotOpen);
    return;
  }
  const int32_t free_format = 0;
  int32_t code = 0;
  if (mps) {
    // A maximization is written with an active OBJSENSE section, so that the file reads back as
    // the model it is.
    const int32_t style = ZK_IPARAM_MPS_OBJ_WRITESTYLE, active_sense = 1;
    code = ZKsetModelIntParameterZ(&tpo->SOLVMODEL, &style, &active_sense);
    if (code != 0) {
      libraryFailed(tpo, code, "ZKsetModelIntParameter");
      return;
    }
    code = stochastic ? ZKwriteSMPSFileZ(&tpo->SOLVMODEL, parts[1].c_str(), parts[2].c_str(),
                                         parts[3].c_str(), &free_format)
                      : ZKwriteMPSFileZ(&tpo->SOLVMODEL, name.c_str(), &free_format);
  } else {
    code = stochastic ? ZKwriteSMPIFileZ(&tpo->SOLVMODEL, parts[1].c_str(), parts[2].c_str(),
                                         parts[3].c_str())
                      : ZKwriteMPIFileZ(&tpo->SOLVMODEL, name.c_str());
  }
  const char *writer = mps ? "ZKwriteMPSFile" : "ZKwriteMPIFile";
  if (code != 0) {
    libraryFailed(tpo, code, writer);
    return;
  }
  checked.keep();
  if (!stochastic) return;
  const auto index_length = static_cast<int32_t>(parts[0].size());
  int32_t status = 0;
  DODIVE(tpo, &index_length, parts[0].c_str(), "wt", &status);
  if (status != kDivertOpened) {
    libraryFailed(tpo, status, writer);
    return;
  }
  writeIndexLines(tpo, parts);
  DORVRT(tpo);
  if (tpo->TERSEO != 0) return;
  outputListText(tpo, tpo->SCRUNIT, "SP model written to the following files:");
  for (const std::string &part : parts) outputLine(tpo, tpo->SCRUNIT, "    " + part);
  outputBlankLine(tpo, tpo->SCRUNIT);
  PRINTB();
}
