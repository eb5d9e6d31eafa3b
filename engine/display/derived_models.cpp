// The derived models (see derived_models.h).
#include "engine/display/derived_models.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_listing.h"
#include "engine/core/model_release.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/model_equivalent.h"
#include "engine/generator/stochastic_records.h"
#include "zunka.h"

namespace {

constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kHiddenModel = 111;
constexpr int32_t kLibraryFailed = 191;
constexpr int32_t kDualNeedsLinearProgram = 272;
constexpr int32_t kScenarioRule = 313;
constexpr int32_t kScenarioOutOfRange = 314;
constexpr int32_t kNoDeterministicEquivalent = 316;
constexpr int32_t kNotStochastic = 317;
constexpr int32_t kNoScenarioModel = 321;

// The status window's model classes: LP, PILP, MILP; QP ... adds 3, NLP ... adds 6.
constexpr int32_t kClassLinear = 1;
constexpr int32_t kClassQuadratic = 4;
constexpr int32_t kClassNonlinear = 7;

void libraryFailed(TPOTYPE *tpo, int32_t code, std::string_view routine) {
  tpo->MSGINT[1] = code;
  setMessageText(tpo->MSGTEXT, std::string(routine));
  showMessage(tpo, kLibraryFailed);
}

void postSize(TPOTYPE *tpo, int32_t code, int32_t value) {
  STATUPD(&tpo->HOSTCTX, &code, &value);
}

int32_t modelClass(int32_t quadratic_nz, int32_t nonlinear_nz, int32_t integers, int32_t n) {
  const int32_t base = quadratic_nz > 0   ? kClassQuadratic
                       : nonlinear_nz > 0 ? kClassNonlinear
                                          : kClassLinear;
  return base + (integers == 0 ? 0 : integers == n ? 1 : 2);
}

// A query of SHOWSIZES failed: its code and name become the message arguments.
int32_t sizeQueryFailed(TPOTYPE *tpo, int32_t code, std::string_view routine) {
  tpo->MSGINT[1] = code;
  setMessageText(tpo->MSGTEXT, std::string(routine));
  return 1;
}

int32_t postSizes(TPOTYPE *tpo) {
  CLRSOLSTAT(tpo);
  void *const *model = &tpo->SOLVMODEL;
  int32_t n = 0, m = 0, nz = 0, qc = 0, cone = 0, nl = 0, nl_obj = 0, lv = 0, lc = 0, lk = 0;
  if (const int32_t code =
          ZKgetDimensionsZ(model, &n, &m, &nz, &qc, &cone, &nl, &nl_obj, &lv, &lc, &lk);
      code != 0) {
    return sizeQueryFailed(tpo, code, "ZKgetDimensions");
  }
  int32_t objective_vars = 0, binaries = 0, integers = 0;
  int32_t nonlinear_rows = 0, nonlinear_vars = 0, quadratic_vars = 0;
  if (CNTOBJVARS(model, &objective_vars) != 0)
    return sizeQueryFailed(tpo, 0, "ZKgetObjectiveNZCount");
  const int32_t bin_item = ZK_IINFO_NUM_BIN, int_item = ZK_IINFO_NUM_INT;
  if (ZKgetInfoZ(model, &bin_item, &binaries) != 0 ||
      ZKgetInfoZ(model, &int_item, &integers) != 0) {
    return sizeQueryFailed(tpo, 0, "ZKgetInfoI");
  }
  if (CNTNLROWS(model, &nonlinear_rows) != 0) {
    return sizeQueryFailed(tpo, 0, "ZKgetNLPConstraintCount");
  }
  if (CNTNLVARS(model, &nonlinear_vars) != 0) return sizeQueryFailed(tpo, 0, "ZKgetNLPVarCount");
  if (CNTQCVARS(model, &quadratic_vars) != 0) return sizeQueryFailed(tpo, 0, "ZKgetQCVarCount");
  const int32_t discrete = binaries + integers;
  postSize(tpo, 1, n - tpo->SCLDUMMY);
  postSize(tpo, -2, m - tpo->SCLDUMMY);
  postSize(tpo, -3, nz + qc + objective_vars);
  postSize(tpo, -4, discrete);
  postSize(tpo, -5, nl + qc + nl_obj);
  postSize(tpo, -6, nonlinear_rows + (nl_obj > 0 ? 1 : 0));
  postSize(tpo, -7, nonlinear_vars + quadratic_vars);
  postSize(tpo, -8, modelClass(qc, nl + nl_obj, discrete, n));
  return 0;
}

// Whether the generated model is one whose dual the library builds: no integer variables, no
// nonlinear terms and not stochastic (message 272 otherwise; 191 when a query failed).
bool isLinearProgram(TPOTYPE *tpo) {
  void *const *model = &tpo->SOLVMODEL;
  int32_t n = 0, m = 0, nz = 0, qc = 0, cone = 0, nl = 0, nl_obj = 0, lv = 0, lc = 0, lk = 0;
  if (const int32_t code =
          ZKgetDimensionsZ(model, &n, &m, &nz, &qc, &cone, &nl, &nl_obj, &lv, &lc, &lk);
      code != 0) {
    libraryFailed(tpo, code, "ZKgetDimensions");
    return false;
  }
  int32_t integers = 0, binaries = 0;
  const int32_t int_item = ZK_IINFO_NUM_INT, bin_item = ZK_IINFO_NUM_BIN;
  for (const auto &[item, count] :
       {std::pair{&int_item, &integers}, std::pair{&bin_item, &binaries}}) {
    if (const int32_t code = ZKgetInfoZ(model, item, count); code != 0) {
      libraryFailed(tpo, code, "ZKgetInfoI");
      return false;
    }
  }
  if (nl > 0 || nl_obj > 0 || integers + binaries > 0 || tpo->STOCIND >= 0) {
    showMessage(tpo, kDualNeedsLinearProgram);
    return false;
  }
  return true;
}

bool loadEngineNames(WORKAREA *work, TPOTYPE *tpo) {
  const int32_t generic = 0;
  switch (LDNAMES(work, tpo, &generic)) {
    case 0:
      return true;
    case kNamesNoMemory:
      showMessage(tpo, kOutOfMemory);
      return false;
    default:
      libraryFailed(tpo, tpo->SCLSOLVERR, "ZKloadNames");
      return false;
  }
}

// The model text store, taken out of the state record while a derived model's text is listed.
struct KeptText {
  int32_t lines, line_table, text_block, line_cap, text_cap;
};

KeptText takeText(TPOTYPE *tpo) {
  const KeptText kept{tpo->NLINES, tpo->LINETAB, tpo->TEXTBLK, tpo->LINECAP, tpo->TEXTCAP};
  tpo->LINETAB = 0;
  tpo->TEXTBLK = 0;
  return kept;
}

void putTextBack(TPOTYPE *tpo, const KeptText &kept) {
  RLSBLK(tpo, &tpo->TEXTBLK);
  RLSBLK(tpo, &tpo->LINETAB);
  tpo->NLINES = kept.lines;
  tpo->LINETAB = kept.line_table;
  tpo->TEXTBLK = kept.text_block;
  tpo->LINECAP = kept.line_cap;
  tpo->TEXTCAP = kept.text_cap;
}

void skipLine(TPOTYPE *tpo) {
  const int32_t one = 1;
  SKIPLN(tpo, &tpo->OUTUNIT, &one);
}

// The blank lines around a derived model's listing.
struct Spacing {
  bool before, after;
};

// Writes SOLVMODEL (the derived model) as model text and lists it through the text store, the
// user's text kept aside meanwhile. scenario above 0 names the scenario in the text's title.
void listAsModelText(WORKAREA *work, TPOTYPE *tpo, int32_t scenario, Spacing spacing) {
  int32_t lines = 0, ends = 0, text = 0, status = 0;
  const int32_t flags = 0;
  MODEQUIV(work, tpo, &lines, &ends, &text, &flags, &scenario, &status);
  if (status != kEquivalentDone) return;
  const KeptText kept = takeText(tpo);
  SETMODTXT(work, tpo, &lines, &ends, &text, &status);
  if (status != 0) {
    showMessage(tpo, kOutOfMemory);
  } else {
    if (spacing.before) skipLine(tpo);
    const int32_t first = 1, plain = 0, no = 0;
    LOOK2(work, tpo, &first, &tpo->NLINES, &plain, nullptr, 0, &no, &no, &no, &no);
    if (spacing.after) skipLine(tpo);
  }
  putTextBack(tpo, kept);
  RLSBLK(tpo, &ends);
  RLSBLK(tpo, &text);
}

// Whether the generated model is a stochastic program whose derived models may be shown
// (message 317 or 111 otherwise).
bool isShowableStochasticModel(TPOTYPE *tpo) {
  if (tpo->STOCIND < 0) {
    showMessage(tpo, kNotStochastic);
    return false;
  }
  if (tpo->HIDDEN > 0) {
    showMessage(tpo, kHiddenModel);
    return false;
  }
  return true;
}

// The number of scenarios of the stochastic model *model (message 191 when the library cannot
// say; -1 then).
int32_t scenarioCount(TPOTYPE *tpo, void *const *model) {
  const int32_t item = ZK_DINFO_STOC_NUM_SCENARIOS, no_index = 0;
  double count = 0.0;
  if (const int32_t code = ZKgetStocInfoZ(model, &item, &no_index, &count); code != 0) {
    libraryFailed(tpo, code, "ZKgetStocInfo");
    return -1;
  }
  return count > 0.0 ? static_cast<int32_t>(count) : 0;
}

// Pane 0 tells what is being built; the derived model takes the engine's names. A failing name
// setting is reported once and the build goes on with generic names.
void prepareDerivedModel(TPOTYPE *tpo, const char *pane_text) {
  const auto pane_length = static_cast<int32_t>(std::strlen(pane_text));
  SETPANE0LOCK2(tpo, pane_text, &pane_length);
  const int32_t id = ZK_IPARAM_USE_NAMEDATA, use_names = 100;
  const int32_t code = ZKsetModelIntParameterZ(&tpo->SOLVMODEL, &id, &use_names);
  int32_t reported = 0;
  setMessageText(tpo->MSGTEXT, "ZKsetModelIntParameter");
  APIERR(tpo, &code, &reported);
}

}  // namespace

void SHOWSIZES(TPOTYPE *tpo, int32_t *status) {
  *status = postSizes(tpo);
}

void MKDUAL(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->HIDDEN > 0) {
    showMessage(tpo, kHiddenModel);
    return;
  }
  if (!isLinearProgram(tpo) || !loadEngineNames(work, tpo)) return;
  int32_t code = 0;
  void *dual = ZKcreateModelZ(&tpo->SOLVENV, &code);
  if (dual == nullptr || code != 0) {
    libraryFailed(tpo, code, "ZKcreateModel");
    return;
  }
  void *const base = tpo->SOLVMODEL;
  if (code = ZKgetDualModelZ(&base, &dual); code != 0) {
    libraryFailed(tpo, code, "ZKgetDualModel");
  } else {
    tpo->SOLVMODEL = dual;
    int32_t status = 0;
    SHOWSIZES(tpo, &status);
    skipLine(tpo);
    listAsModelText(work, tpo, 0, {false, true});
    tpo->SOLVMODEL = base;
  }
  ZKdeleteModelZ(&dual);
}

void MKSCENE(WORKAREA *work, TPOTYPE *tpo, const int32_t *scenario) {
  if (!isShowableStochasticModel(tpo)) return;
  const int32_t count = scenarioCount(tpo, &tpo->SOLVMODEL);
  if (count < 0) return;
  if (count == 0) {
    showMessage(tpo, kNotStochastic);
    return;
  }
  tpo->SPNSCEN = count;
  if (*scenario < 1 || *scenario > count) {
    tpo->MSGINT[1] = *scenario;
    showMessage(tpo, kScenarioOutOfRange);
    showMessage(tpo, kScenarioRule);
    return;
  }
  prepareDerivedModel(tpo, "Generating scenario ...");
  const int32_t index = *scenario - 1;
  int32_t code = 0;
  void *model = ZKgetScenarioModelZ(&tpo->SOLVMODEL, &index, &code);
  if (model == nullptr || code != 0) {
    tpo->MSGINT[1] = code;
    showMessage(tpo, kNoScenarioModel);
  } else {
    void *const base = tpo->SOLVMODEL;
    tpo->SOLVMODEL = model;
    int32_t status = 0;
    SHOWSIZES(tpo, &status);
    listAsModelText(work, tpo, *scenario, {true, true});
    tpo->SOLVMODEL = base;
  }
  // The scenario model is the caller's, also when it came back with an error.
  if (model != nullptr) ZKdeleteModelZ(&model);
}

void MKDETEQ(WORKAREA *work, TPOTYPE *tpo) {
  if (!isShowableStochasticModel(tpo)) return;
  prepareDerivedModel(tpo, "Generating deterministic equivalent ...");
  const int32_t explicit_kind = 1;
  int32_t code = 0;
  // The equivalent belongs to the stochastic data of the base model, which hands out the same
  // one to later calls: it is never deleted here.
  void *equivalent = ZKgetDeteqModelZ(&tpo->SOLVMODEL, &explicit_kind, &code);
  if (equivalent == nullptr || code != 0) {
    tpo->MSGINT[1] = code;
    showMessage(tpo, kNoDeterministicEquivalent);
    return;
  }
  int32_t n = 0, m = 0;
  if (code = ZKgetDimensionsZ(&equivalent, &n, &m, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr);
      code != 0) {
    libraryFailed(tpo, code, "ZKgetDimensions");
    return;
  }
  postSize(tpo, -1, n - tpo->SCLDUMMY);
  postSize(tpo, -2, m + 1 - tpo->SCLDUMMY);
  const int32_t count = scenarioCount(tpo, &tpo->SOLVMODEL);
  if (count <= 0) return;
  tpo->SPNSCEN = count;
  void *const base = tpo->SOLVMODEL;
  tpo->SOLVMODEL = equivalent;
  int32_t status = 0;
  SHOWSIZES(tpo, &status);
  listAsModelText(work, tpo, 0, {false, false});
  tpo->SOLVMODEL = base;
}
