// The parameter hand-over to the solver library (see solver_params.h).
#include "engine/solve/solver_params.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/cfile.h"
#include "engine/core/engine_clock.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/solver_calls.h"
#include "engine/settings/api_setting_list.h"
#include "engine/solve/solver_choice.h"
#include "zunka.h"

namespace {

// Carries the engine's settings into the solver library in three layers. SETAPIPARS walks the
// table kTranslation from top to bottom: a row computes its value from the state record, and
// applyRow sends it to the model, for most rows after the environment. READAPIPAR then loads the
// library's parameter file into the model and passes the custom settings through handOver. It has
// to run after SETAPIPARS, since the last value set for a parameter is the one that holds. Integer
// values go through wholeParameterValue, and refused values are reported through APIERR with a
// routine name left in MSGTEXT.
constexpr int32_t kNotSetMessage = 231;
// Output levels from this one up leave out the announcement of the library's parameter file.
constexpr int32_t kQuietOutputLevel = 2;
// The library's own parameter file; the lower-case name is tried when the first is missing.
constexpr const char *kLibraryParameterFile[] = {"ZUNKA.PAR", "zunka.par"};

// Where a translated parameter goes: the environment and the model, or the model only. The
// model's setters pass the stochastic parameters' identifiers on to the model's stochastic
// parameters, so the stochastic rows go to the model too.
enum class Target { kBoth, kModel };

// One row of the translation. An integer parameter's value is whole; `applies` null means the
// row always applies.
struct TranslationRow {
  int32_t id;
  // Selects the setter and must match the library's type for the identifier, because applyRow
  // passes a pointer to a double when this is true and to an int32_t when it is false.
  bool real;
  Target target;
  double (*value)(const TPOTYPE *tpo);
  // Tested by SETAPIPARS before the row is applied; a row turned down here sends nothing and
  // leaves the parameter as the library holds it.
  bool (*applies)(const TPOTYPE *tpo) = nullptr;
};

// An iteration limit: 0 means none, which the library spells -1.
double iterationLimit(const TPOTYPE *tpo) {
  // Only 0 is replaced; a limit of 500 passes as 500. The linear, integer, nonlinear and
  // stochastic limits all take this one value.
  return tpo->ITRLIM == 0 ? -1 : tpo->ITRLIM;
}

// Cut mask T: one bit per cut switch (each 0 or 1) and the always-on bit 16384.
double cutMask(const TPOTYPE *tpo) {
  // The sum works as a bit mask only while every switch is 0 or 1, since a 2 would carry into the
  // next switch's bit. With all twelve on it is 8190 + 16384 = 24574. The row for cuts in the tree
  // starts from this sum, keeps bit 2048 on whatever OBJCTS says and takes bit 4096 out, which
  // gives 20478 for the same switches.
  return 2 * tpo->GUBCTS + 4 * tpo->FLWCTS + 8 * tpo->LFTCTS + 16 * tpo->PLOCTS + 32 * tpo->DISCTS +
         64 * tpo->KNPCTS + 128 * tpo->LATCTS + 256 * tpo->GOMCTS + 512 * tpo->COFCTS +
         1024 * tpo->GCDCTS + 2048 * tpo->OBJCTS + 4096 * tpo->BASCTS + 16384;
}

// Presolve passes of the integer solve by level: 0 all (1022), 1 none, 2 to 7 a growing set.
double mipPresolveLevel(const TPOTYPE *tpo) {
  const int32_t p = tpo->PRBLVL;
  if (p == 1) return 0;
  // Sets all bits from 2 up to 2^(p+3): level 2 gives 64 - 2 = 62, level 6 gives 1022, the same as
  // the fallback below, and level 7 gives 2046.
  if (p >= 2 && p <= 7) return std::ldexp(1.0, p + 4) - 2;
  return 1022;
}

// DERCMP feeds two library parameters, this one and differenceType, so the two switches have to be
// changed together. DERCMP 3 and 4 give mode 0 here with a nonzero difference type there; 0, 1 and
// 2 give modes 2, 2 and 1 with type 0.
double derivativeMode(const TPOTYPE *tpo) {
  switch (tpo->DERCMP) {
    case 0:
    case 1:
      return 2;
    case 2:
      return 1;
    default:
      return 0;
  }
}

double differenceType(const TPOTYPE *tpo) {
  switch (tpo->DERCMP) {
    case 3:
      return 3;
    case 4:
      return 1;
    default:
      return 0;
  }
}

// Not a plain shift as in dualPricing: PRIMPR 1 is sent as 1 and 2 as 0, while 0 and other values
// are sent as -1.
double primalPricing(const TPOTYPE *tpo) {
  switch (tpo->PRIMPR) {
    case 1:
      return 1;
    case 2:
      return 0;
    default:
      return -1;
  }
}

double dualPricing(const TPOTYPE *tpo) {
  // Shifts the engine's 1 to 4 to the library's 0 to 3, so 3 is sent as 2; 0 and values out of
  // range become -1.
  return tpo->DUALPR >= 1 && tpo->DUALPR <= 4 ? tpo->DUALPR - 1 : -1;
}

double reformulationLevel(const TPOTYPE *tpo) {
  constexpr double kLevels[] = {0, 2, 6, 18};
  // The range test guards the array index; GLBREF 2 gives 6, and -1 or 4 gives 0 without touching
  // the array.
  return tpo->GLBREF >= 0 && tpo->GLBREF <= 3 ? kLevels[tpo->GLBREF] : 0;
}

// A debugger setting of 1 to 3 passes as it is; anything else as 0.
double debuggerMethod(int32_t value) {
  return value >= 1 && value <= 3 ? value : 0;
}

// Decides between two rows that exclude each other: with the flag set, HURDLEVAL is sent as the
// cutoff objective; without it, the use of a cutoff is switched off, so a cutoff from an earlier
// solve does not stay in force.
bool hasHurdle(const TPOTYPE *tpo) {
  return tpo->HURDLEFLAG != 0;
}

// The translation, in the order the library receives it: a later row for the same parameter
// wins (the crossover rows at the end override the solution-type row at the start).
const TranslationRow kTranslation[] = {
    {ZK_IPARAM_NLP_PRELEVEL, false, Target::kBoth, [](const TPOTYPE *) { return 126.0; }},
    {ZK_IPARAM_NLP_SOLVER, false, Target::kBoth, [](const TPOTYPE *) { return 9.0; }},
    {ZK_IPARAM_SOLVER_IUSOL, false, Target::kBoth, [](const TPOTYPE *) { return 1.0; }},
    {ZK_IPARAM_PROB_TO_SOLVE, false, Target::kModel, [](const TPOTYPE *) { return 0.0; }},
    {ZK_DPARAM_SOLVER_FEASTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->FLFTOL; }},
    {ZK_DPARAM_NLP_FEASTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->FNFTOL; }},
    {ZK_DPARAM_MIP_RELINTTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->RELINT; }},
    {ZK_DPARAM_NLP_REDGTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->NOPTOL; }},
    {ZK_IPARAM_NLP_AUTODERIV, false, Target::kBoth, derivativeMode},
    {ZK_IPARAM_NLP_DERIV_DIFFTYPE, false, Target::kBoth, differenceType},
    {ZK_IPARAM_LP_ITRLMT, false, Target::kModel, iterationLimit},
    {ZK_IPARAM_MIP_ITRLIM, false, Target::kModel, iterationLimit},
    {ZK_IPARAM_NLP_ITRLMT, false, Target::kModel, iterationLimit},
    {ZK_IPARAM_MIP_TIMLIM, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(remainingSeconds(t)); }},
    {ZK_IPARAM_SOLVER_TIMLMT, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(remainingSeconds(t)); }},
    {ZK_IPARAM_GOP_TIMLIM, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(remainingSeconds(t)); }},
    {ZK_DPARAM_STOC_TIME_LIM, true, Target::kModel,
     [](const TPOTYPE *t) { return double(remainingSeconds(t)); }},
    {ZK_IPARAM_MIP_CUTDEPTH, false, Target::kBoth,
     [](const TPOTYPE *t) { return t->CUTAPP == 0 || t->CUTAPP == 1 ? 0.0 : 5.0; }},
    {ZK_IPARAM_MIP_CUTFREQ, false, Target::kBoth,
     [](const TPOTYPE *t) { return t->CUTAPP == 0 || t->CUTAPP == 1 ? double(t->CUTAPP) : 10.0; }},
    {ZK_DPARAM_MIP_INTTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->ABSINT; }},
    {ZK_IPARAM_MIP_HEULEVEL, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->HEURIS); }},
    {ZK_DPARAM_MIP_CUTOFFOBJ, true, Target::kModel, [](const TPOTYPE *t) { return t->HURDLEVAL; },
     hasHurdle},
    {ZK_IPARAM_MIP_USECUTOFFOBJ, false, Target::kModel, [](const TPOTYPE *) { return 0.0; },
     [](const TPOTYPE *t) { return !hasHurdle(t); }},
    {ZK_DPARAM_MIP_ABSOPTTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->IPTOLA; }},
    {ZK_DPARAM_MIP_PEROPTTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->IPTOLR; }},
    {ZK_IPARAM_MIP_AOPTTIMLIM, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->TIM2RL); }},
    {ZK_IPARAM_MIP_NODESELRULE, false, Target::kBoth,
     [](const TPOTYPE *t) { return t->NODESL >= 1 && t->NODESL <= 6 ? double(t->NODESL) : 4.0; }},
    {ZK_IPARAM_NLP_USE_STEEPEDGE, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->NSTEEP); }},
    {ZK_IPARAM_NLP_USE_CRASH, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->NCRASH); }},
    {ZK_IPARAM_NLP_USE_SLP, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->NSLPDR); }},
    {ZK_IPARAM_NLP_USE_SELCONEVAL, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->SELCON); }},
    {ZK_IPARAM_MIP_PRELEVEL, false, Target::kBoth, mipPresolveLevel},
    {ZK_IPARAM_LP_PRELEVEL, false, Target::kBoth,
     [](const TPOTYPE *t) { return t->REDUCE != 0 ? 126.0 : 0.0; }},
    {ZK_IPARAM_LP_SCALE, false, Target::kBoth, [](const TPOTYPE *t) { return double(t->SCALEM); }},
    {ZK_IPARAM_SPLEX_PPRICING, false, Target::kBoth, primalPricing},
    {ZK_IPARAM_SPLEX_DPRICING, false, Target::kBoth, dualPricing},
    {ZK_IPARAM_MIP_BRANCHDIR, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->BRANDR); }},
    {ZK_IPARAM_MIP_BRANCH_PRIO, false, Target::kBoth,
     [](const TPOTYPE *t) { return t->BRANPR != 0 ? 4.0 : 0.0; }},
    {ZK_IPARAM_MIP_STRONGBRANCHLEVEL, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->STRONG); }},
    {ZK_IPARAM_MIP_REOPT, false, Target::kBoth,
     [](const TPOTYPE *t) { return isQuadraticClass(t) ? 3.0 : double(t->REOPTB); }},
    {ZK_IPARAM_MIP_TOPOPT, false, Target::kBoth,
     [](const TPOTYPE *t) { return isQuadraticClass(t) ? 3.0 : double(t->REOPTX); }},
    {ZK_IPARAM_MIP_MAXCUTPASS_TOP, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->MAXCTP); }},
    {ZK_DPARAM_MIP_ADDCUTPER, true, Target::kBoth, [](const TPOTYPE *t) { return t->RCTLIM; }},
    {ZK_IPARAM_MIP_CUTLEVEL_TOP, false, Target::kBoth, cutMask},
    {ZK_IPARAM_MIP_CUTLEVEL_TREE, false, Target::kBoth,
     [](const TPOTYPE *t) { return cutMask(t) + 2048 - 2048 * t->OBJCTS - 4096 * t->BASCTS; }},
    {ZK_IPARAM_NLP_MAXLOCALSEARCH, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->MSTARTCNT); }},
    {ZK_IPARAM_NLP_QUADCHK, false, Target::kModel,
     [](const TPOTYPE *t) { return double(t->USEQPR); }},
    {ZK_IPARAM_NLP_LINEARZ, false, Target::kModel,
     [](const TPOTYPE *t) { return t->STOCIND < 1 ? double(t->LNRISE) : 1.0; }},
    {ZK_DPARAM_MIP_LBIGM, true, Target::kModel, [](const TPOTYPE *t) { return t->LNBIGM; }},
    {ZK_DPARAM_MIP_DELTA, true, Target::kModel, [](const TPOTYPE *t) { return t->LNDLTA; }},
    {ZK_IPARAM_MIP_MAXCUTPASS_TREE, false, Target::kModel,
     [](const TPOTYPE *t) { return double(t->MAXCTR); }},
    {ZK_IPARAM_MIP_HEUMINTIMLIM, false, Target::kModel,
     [](const TPOTYPE *t) { return double(t->HUMNTM); }},
    {ZK_IPARAM_DECOMPOSITION_TYPE, false, Target::kModel,
     [](const TPOTYPE *t) { return t->DECOMP == 1 ? 2.0 : 1.0; }},
    {ZK_DPARAM_GOP_OPTTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->GLBOPT; }},
    {ZK_DPARAM_GOP_DELTATOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->GLBDLT; }},
    {ZK_DPARAM_GOP_BNDLIM, true, Target::kBoth, [](const TPOTYPE *t) { return t->GLBVBD; }},
    {ZK_IPARAM_GOP_BNDLIM_MODE, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->GLBUBD); }},
    {ZK_IPARAM_GOP_BRANCHMD, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->GLBBRN); }},
    {ZK_IPARAM_GOP_BBSRCHMD, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->GLBBXS); }},
    {ZK_IPARAM_GOP_ALGREFORMMD, false, Target::kBoth, reformulationLevel},
    {ZK_IPARAM_NLP_LOCAL_VER, false, Target::kBoth,
     [](const TPOTYPE *t) { return t->NLPVER == 1 ? 2.0 : 3.0; }},
    {ZK_IPARAM_IIS_TOPOPT, false, Target::kBoth,
     [](const TPOTYPE *t) { return debuggerMethod(t->DBGCLD); }},
    {ZK_IPARAM_IIS_REOPT, false, Target::kBoth,
     [](const TPOTYPE *t) { return debuggerMethod(t->DBGWRM); }},
    {ZK_IPARAM_NLP_USE_ZUNKA_CRASH, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->LCRASH); }},
    {ZK_IPARAM_SOLVER_IPMSOL, false, Target::kBoth,
     [](const TPOTYPE *t) { return 1.0 - t->BCROSS; }},
    {ZK_IPARAM_SOLVER_IUSOL, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->BCROSS); }},
    {ZK_DPARAM_SOLVER_OPTTOL, true, Target::kBoth, [](const TPOTYPE *t) { return t->LOPTOL; }},
    {ZK_IPARAM_NLP_AUTOHESS, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->SECORD); }},
    {ZK_DPARAM_MIP_BIGM_FOR_INTTOL, true, Target::kBoth,
     [](const TPOTYPE *t) { return t->BIGMVL; }},
    // REFRAQ 0 ("solver decides") stays 0: the simplex then picks the frequency by the model's
    // size.
    {ZK_IPARAM_SPLEX_REFACFRQ, false, Target::kBoth,
     [](const TPOTYPE *t) { return double(t->REFRAQ); }},
    {ZK_IPARAM_STOC_DEBUG_MASK, false, Target::kModel, [](const TPOTYPE *) { return 7.0; },
     [](const TPOTYPE *t) { return t->TRACELVL > 0; }},
    {ZK_IPARAM_STOC_ITER_LIM, false, Target::kModel, iterationLimit},
    {ZK_IPARAM_STOC_NSAMPLE_STAGE, false, Target::kModel,
     [](const TPOTYPE *t) { return double(t->SPSMSZ); }},
    {ZK_IPARAM_STOC_SAMP_CONT_ONLY, false, Target::kModel,
     [](const TPOTYPE *t) { return t->SPSAMPFLAG != 0 ? 0.0 : double(t->SPSCON); }},
    {ZK_IPARAM_STOC_RG_SEED, false, Target::kModel,
     [](const TPOTYPE *t) { return double(t->SPSEED); }},
    {ZK_IPARAM_STOC_METHOD, false, Target::kModel,
     [](const TPOTYPE *t) { return t->SPMTHD - 1.0; }},
    {ZK_IPARAM_STOC_MAP_MPI2LP, false, Target::kModel,
     [](const TPOTYPE *t) { return t->SPMTHD == 2 ? 1.0 : 0.0; }},
    {ZK_IPARAM_STOC_CALC_EVPI, false, Target::kModel,
     [](const TPOTYPE *t) { return double(t->SPXVAL); }},
    {ZK_IPARAM_STOC_MAX_NUMSCENS, false, Target::kModel,
     [](const TPOTYPE *t) { return double(t->SPMAXS); }},
    {ZK_IPARAM_MIP_HEU_MODE, false, Target::kModel,
     [](const TPOTYPE *t) { return double(t->HEUCUT); }},
    {ZK_DPARAM_MIP_SWITCHFAC_SIM_IPM_TIME, true, Target::kBoth,
     [](const TPOTYPE *t) { return t->HEUCUT > 1 ? 0.0 : -1.0; }},
};

// Puts the name in MSGTEXT ahead of an APIERR call, left-aligned and padded with blanks, without a
// terminator. The copy takes the name's full length, so a name has to fit in MSGTEXT.
void setFailingRoutine(TPOTYPE *tpo, std::string_view name) {
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  std::memcpy(tpo->MSGTEXT, name.data(), name.size());
}

void applyRow(TPOTYPE *tpo, const TranslationRow &row, int32_t *reported) {
  const double value = row.value(tpo);
  // Computed for real rows too, where it goes unused; the clamping keeps this conversion defined
  // for values such as 1e10.
  const int32_t whole = wholeParameterValue(value);
  int32_t code = 0;
  // The environment is set before the model, and a refusal there is reported but does not keep the
  // value from the model.
  if (row.target == Target::kBoth) {
    code = row.real ? ZKsetEnvDouParameterZ(&tpo->SOLVENV, &row.id, &value)
                    : ZKsetEnvIntParameterZ(&tpo->SOLVENV, &row.id, &whole);
    APIERR(tpo, &code, reported);
  }
  code = row.real ? ZKsetModelDouParameterZ(&tpo->SOLVMODEL, &row.id, &value)
                  : ZKsetModelIntParameterZ(&tpo->SOLVMODEL, &row.id, &whole);
  APIERR(tpo, &code, reported);
}

void readLibraryParameterFile(TPOTYPE *tpo) {
  for (const char *name : kLibraryParameterFile) {
    if (CFEXIST(name) == 0) continue;
    if (tpo->APIPARSHOWN == 0 && tpo->TERSEO < kQuietOutputLevel) {
      outputLine(tpo, tpo->TERMUNIT, std::string(" Reading API parameters from: ") + name);
      PRINTB();
      tpo->APIPARSHOWN = 1;
    }
    // Loads into the model only, so the environment keeps the translated values.
    ZKreadModelParameterZ(&tpo->SOLVMODEL, name);
    // Stops at the first name found, so with both files present only ZUNKA.PAR is read.
    return;
  }
}

// Sets one custom setting as an environment and as a model parameter (the model's setters reach
// its stochastic parameters too); the model's code when neither took it, else 0.
int32_t handOver(TPOTYPE *tpo, const ApiSetting &setting) {
  int32_t env_code = 0;
  int32_t model_code = 0;
  // The type picks the setters, and an integer setting kept as a double is narrowed first: 2.9 is
  // sent as 2 and 1e10 as 2147483647.
  if (setting.type == kApiInteger) {
    const int32_t value = wholeParameterValue(setting.value);
    env_code = ZKsetEnvIntParameterZ(&tpo->SOLVENV, &setting.identifier, &value);
    model_code = ZKsetModelIntParameterZ(&tpo->SOLVMODEL, &setting.identifier, &value);
  } else {
    env_code = ZKsetEnvDouParameterZ(&tpo->SOLVENV, &setting.identifier, &setting.value);
    model_code = ZKsetModelDouParameterZ(&tpo->SOLVMODEL, &setting.identifier, &setting.value);
  }
  // One acceptance is enough: an environment code of 0 with a model code of 5 gives 0, while codes
  // 3 and 5 give 5, the model's.
  return env_code != 0 && model_code != 0 ? model_code : 0;
}

void reportNotSet(TPOTYPE *tpo, const ApiSetting &setting, int32_t code) {
  tpo->MSGINT[1] = setting.identifier;
  tpo->MSGINT[2] = setting.type;
  tpo->MSGINT[3] = setting.type == kApiInteger ? wholeParameterValue(setting.value) : 0;
  tpo->MSGDBL[1] = setting.value;
  showMessage(tpo, kNotSetMessage);
  setFailingRoutine(tpo, "ZKset*Parameter");
  // Starts at 0 for each setting, so one refused entry does not silence the report of the next,
  // unlike the flag that SETAPIPARS shares among its rows.
  int32_t reported = 0;
  APIERR(tpo, &code, &reported);
}

}  // namespace

int32_t wholeParameterValue(double value) {
  // Has to come first: clamp compares, every ordering comparison with NaN is false, and NaN would
  // reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  constexpr double kLowest = std::numeric_limits<int32_t>::min();
  constexpr double kHighest = std::numeric_limits<int32_t>::max();
  // Both limits are exact as doubles, so a clamped value always fits: -2.7 gives -2, 1e10 gives
  // 2147483647 and minus infinity gives -2147483648.
  return static_cast<int32_t>(std::clamp(std::trunc(value), kLowest, kHighest));
}

int32_t remainingSeconds(const TPOTYPE *tpo) {
  if (tpo->TIMLIM < 1) return -1;
  const auto elapsed = static_cast<int64_t>(runSeconds(tpo));
  // The floor of 1 matters because -1 means no limit: with TIMLIM 60 and 61 seconds gone the
  // difference is -1, which would lift the limit instead of ending the solve. After 45.9 seconds
  // the fraction is dropped and 15 remain.
  return static_cast<int32_t>(std::max<int64_t>(1, tpo->TIMLIM - elapsed));
}

int32_t multistartCount(const TPOTYPE *tpo) {
  if (tpo->NGENNLVARS <= 0) return 1;
  if (tpo->MULTIS != 0) return tpo->MULTIS;
  // Counts rows and variables together, while chooseSolverKind looks at variables alone. With
  // MULTIS 0, a continuous nonlinear model of 3 rows and 6 variables gets 5 here although its kind
  // stays continuous; 7 rows and 6 variables give 1.
  return tpo->NGENROWS + tpo->NGENVARS <= 12 ? 5 : 1;
}

void SETAPIPARS(TPOTYPE *tpo) {
  setFailingRoutine(tpo, "ZKsetParameter");
  // Stored before the loop because the row for the local search count reads MSTARTCNT.
  tpo->MSTARTCNT = multistartCount(tpo);
  int32_t reported = 0;
  for (const TranslationRow &row : kTranslation) {
    if (row.applies == nullptr || row.applies(tpo)) applyRow(tpo, row, &reported);
  }
}

void READAPIPAR(WORKAREA *work, TPOTYPE *tpo) {
  readLibraryParameterFile(tpo);
  // Entries are numbered from 1 and set in turn, so of two accepted entries with the same
  // identifier the later one holds.
  for (int32_t k = 1; k <= tpo->APICOUNT; ++k) {
    const ApiSetting setting = apiSettingAt(work, tpo, k);
    const int32_t code = handOver(tpo, setting);
    if (code != 0) reportNotSet(tpo, setting, code);
  }
}
