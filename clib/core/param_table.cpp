/*
 * param_table.cpp: the rows of every solver parameter, and the lookups built from them.
 *
 * A row reads: kind, id, name, description (NULL for none); then where the value lives, the
 * check a new value must pass, the range the range queries report; then, only where they
 * differ from the plain case, how the value is normalised (Store), its side effect (Hook), the
 * integer view of a double value (Read), the environment's own rule or view (EnvRule, EnvRead),
 * and the levels that know it (ModelOnly, EnvOnly). Rows marked NotInFile follow the public
 * parameters; parameter files never carry them.
 *
 * Ids that share one stored value (an integer id and a double id of the same limit) name the
 * same field. Several reported ranges differ on purpose from the set checks (the set check
 * decides what is stored); callers have long relied on both, so neither is "corrected" here.
 */
#include "core/param_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/error_path.h"
#include "core/handle_magic.h"

namespace {

constexpr ParamEntry Int(int32_t id, const char *name, const char *description, ParamSlot slot,
                         ValueRule rule, ParamRange range) {
  return ParamEntry{id, ParamKind::kInt, name, description, slot, rule, range};
}

constexpr ParamEntry Dbl(int32_t id, const char *name, const char *description, ParamSlot slot,
                         ValueRule rule, ParamRange range) {
  return ParamEntry{id, ParamKind::kDouble, name, description, slot, rule, range};
}

template <typename Field>
constexpr ParamSlot BlockSlot(ParamHolder holder, size_t offset) {
  static_assert(std::is_same_v<Field, int32_t> || std::is_same_v<Field, double>);
  return ParamSlot{holder, ModelParamField::kNone, static_cast<uint16_t>(offset),
                   std::is_same_v<Field, double>};
}

#define LP(f) BlockSlot<decltype(LpParamBlock::f)>(ParamHolder::kLp, offsetof(LpParamBlock, f))
#define NLP(f) BlockSlot<decltype(NlpParamBlock::f)>(ParamHolder::kNlp, offsetof(NlpParamBlock, f))
#define MIP(f) BlockSlot<decltype(MipParamBlock::f)>(ParamHolder::kMip, offsetof(MipParamBlock, f))
#define GOP(f) BlockSlot<decltype(GopParamBlock::f)>(ParamHolder::kGop, offsetof(GopParamBlock, f))
#define IIS(f) BlockSlot<decltype(IisParamBlock::f)>(ParamHolder::kIis, offsetof(IisParamBlock, f))
#define ENVB(f) \
  BlockSlot<decltype(EnvParamBlock::f)>(ParamHolder::kEnvBlock, offsetof(EnvParamBlock, f))

constexpr ParamSlot ModelSlot(ModelParamField field, bool holds_double) {
  return ParamSlot{ParamHolder::kModel, field, 0, holds_double};
}

constexpr ParamSlot kModelObjSense = ModelSlot(ModelParamField::kObjSense, false);
constexpr ParamSlot kModelObjPrintMul = ModelSlot(ModelParamField::kObjPrintMul, true);
constexpr ParamSlot kModelSolReportStyle = ModelSlot(ModelParamField::kSolReportStyle, false);
constexpr ParamSlot kModelInstructLoadType = ModelSlot(ModelParamField::kInstructLoadType, false);
constexpr ParamSlot kModelStringLenLimit = ModelSlot(ModelParamField::kStringLenLimit, false);
constexpr ParamSlot kModelUseNameData = ModelSlot(ModelParamField::kUseNameData, false);
constexpr ParamSlot kTimeLimit = {ParamHolder::kTimeLimit, ModelParamField::kNone, 0, true};
constexpr ParamSlot kVersion = {ParamHolder::kVersion, ModelParamField::kNone, 0, false};
constexpr ParamSlot kStochastic = {ParamHolder::kStochastic, ModelParamField::kNone, 0, false};
constexpr ParamSlot kNoSlot = {ParamHolder::kNone, ModelParamField::kNone, 0, false};

constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr ValueRule Interval(double lo, bool lo_open, double hi, bool hi_open) {
  return ValueRule{RuleKind::kInterval, lo, hi, lo_open, hi_open};
}
constexpr ValueRule Any() {
  return Interval(-kInf, false, kInf, false);
}
constexpr ValueRule AtLeast(double lo) {
  return Interval(lo, false, kInf, false);
}
constexpr ValueRule Above(double lo) {
  return Interval(lo, true, kInf, false);
}
constexpr ValueRule Between(double lo, double hi) {
  return Interval(lo, false, hi, false);
}
constexpr ValueRule Open(double lo, double hi) {
  return Interval(lo, true, hi, true);
}
constexpr ValueRule AtLeastBelow(double lo, double hi) {
  return Interval(lo, false, hi, true);
}
constexpr ValueRule Sense() {
  return ValueRule{RuleKind::kSense};
}
constexpr ValueRule MinusOneOrAtLeastOne() {
  return ValueRule{RuleKind::kMinusOneOrAtLeastOne};
}
constexpr ValueRule NegativeOrOpenUnit() {
  return ValueRule{RuleKind::kNegativeOrOpenUnit};
}
constexpr ValueRule NotSupported() {
  return ValueRule{RuleKind::kNotSupported};
}
constexpr ValueRule Unknown() {
  return ValueRule{RuleKind::kUnknown};
}
constexpr ValueRule Stochastic() {
  return ValueRule{RuleKind::kStochastic};
}

constexpr ParamRange Range(double lo, double hi) {
  return ParamRange{true, lo, hi};
}
constexpr ParamRange NoRange() {
  return ParamRange{};
}

// clang-format off
constexpr ParamEntry kParams[] = {
    Int(22, "ZK_IPARAM_OBJSENSE", nullptr,
        kModelObjSense, Sense(), Range(-1, 1)).Hook(ParamHook::kObjSense).ModelOnly(),
    Dbl(23, "ZK_DPARAM_CALLBACKFREQ", nullptr,
        LP(callbackfreq), Any(), Range(0, 1e30)),
    Dbl(24, "ZK_DPARAM_OBJPRINTMUL", nullptr,
        kModelObjPrintMul, Any(), Range(-1e30, 1e30)).ModelOnly(),
    Int(25, "ZK_IPARAM_CHECK_FOR_ERRORS", nullptr,
        LP(check_for_errors), Any(), Range(-1, kIntMax)),
    Int(26, "ZK_IPARAM_ALLOW_CNTRLBREAK", "CTRL-C enabled",
        LP(allow_cntrlbreak), Between(0, 1), Range(0, 1)).Hook(ParamHook::kCtrlBreak),
    Int(27, "ZK_IPARAM_DECOMPOSITION_TYPE", "Decomposition type",
        LP(decomposition_type), Between(0, 6), Range(0, 6)).ModelOnly(),
    Int(29, "ZK_IPARAM_LP_SCALE", nullptr,
        LP(lp_scale), Between(0, 3), Range(0, 3)),
    Int(30, "ZK_IPARAM_LP_ITRLMT", "Using LP iteration limit",
        LP(lp_itrlmt), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTruncOrMax),
    Int(31, "ZK_IPARAM_SPLEX_PPRICING", "Using simplex primal pricing method",
        LP(splex_ppricing), Between(-1, 2), Range(-1, 2)),
    Int(32, "ZK_IPARAM_SPLEX_REFACFRQ", "Using simplex refactorization frequency",
        LP(splex_refacfrq), AtLeast(0), Range(0, kIntMax)),
    Int(33, "ZK_IPARAM_BARRIER_SOLVER", nullptr,
        LP(barrier_solver), Between(4, 7), Range(4, 7)),
    Int(34, "ZK_IPARAM_PROB_TO_SOLVE", "Using LP model orientation (primal vs dual) ",
        LP(prob_to_solve), Between(0, 2), Range(0, 2)),
    Int(35, "ZK_IPARAM_LP_PRINTLEVEL", "Using LP print level",
        LP(lp_printlevel), AtLeast(0), Range(0, kIntMax)),
    Int(36, "ZK_IPARAM_MPS_OBJ_WRITESTYLE", nullptr,
        LP(mps_obj_writestyle), Between(0, 3), Range(0, 3)),
    Int(37, "ZK_IPARAM_SPLEX_DPRICING", "Using simplex dual pricing method",
        LP(splex_dpricing), Between(-1, 5), Range(-1, 5)),
    Int(38, "ZK_IPARAM_SOL_REPORT_STYLE", "Using solution report style",
        kModelSolReportStyle, Between(0, 2), Range(0, 2)).ModelOnly(),
    Int(39, "ZK_IPARAM_INSTRUCT_LOADTYPE", "Using instruction list load type",
        kModelInstructLoadType, Between(0, 1), Range(0, 1)).ModelOnly(),
    Int(40, "ZK_IPARAM_SPLEX_DUAL_PHASE", nullptr,
        LP(splex_dual_phase), AtLeast(0), Range(0, kIntMax)),
    Int(41, "ZK_IPARAM_LP_PRELEVEL", "LP presolve level",
        LP(lp_prelevel), AtLeast(0), Range(0, kIntMax)),
    Int(42, "ZK_IPARAM_STRING_LENLMT", "Using string length limit",
        kModelStringLenLimit, Between(1, 256), Range(1, 256)).ModelOnly(),
    Int(43, "ZK_IPARAM_USE_NAMEDATA", "Using name data",
        kModelUseNameData, AtLeast(0), Range(0, kIntMax)).Hook(ParamHook::kNameData).ModelOnly(),
    Int(44, "ZK_IPARAM_SPLEX_USE_EXTERNAL", "Using external simplex solver",
        LP(splex_use_external), AtLeast(0), NoRange()),
    Int(51, "ZK_IPARAM_SOLVER_IUSOL", nullptr,
        LP(solver_iusol), Between(0, 1), Range(0, 1)),
    Int(52, "ZK_IPARAM_SOLVER_TIMLMT", "Using solver time limit (secs)",
        kTimeLimit, Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Dbl(53, "ZK_DPARAM_SOLVER_CUTOFFVAL", nullptr,
        LP(solver_cutoffval), Any(), Range(-1e30, 1e30)).Hook(ParamHook::kCutoffValue).ModelOnly(),
    Dbl(54, "ZK_DPARAM_SOLVER_FEASTOL", "Using primal feasibility tolerance",
        LP(solver_feastol), AtLeast(1e-16), Range(1e-16, 0.0001)).EnvRule(AtLeast(0)),
    Int(55, "ZK_IPARAM_SOLVER_RESTART", nullptr,
        LP(solver_restart), AtLeast(0), Range(0, kIntMax)).EnvRule(Between(0, 1)),
    Int(56, "ZK_IPARAM_SOLVER_IPMSOL", "Using barrier solution type",
        LP(solver_ipmsol), Between(0, 2), Range(0, 2)),
    Dbl(57, "ZK_DPARAM_SOLVER_OPTTOL", "Using dual feasibility tolerance",
        LP(solver_opttol), AtLeast(1e-16), Range(1e-16, 0.0001)).EnvRule(AtLeast(0)),
    Int(58, "ZK_IPARAM_SOLVER_USECUTOFFVAL", nullptr,
        LP(solver_usecutoffval), Any(), Range(0, 1)).Store(StoreRule::kClearOnly),
    Int(59, "ZK_IPARAM_SOLVER_PRE_ELIM_FILL", "Using presolve elimination fill limit",
        LP(solver_pre_elim_fill), Any(), Range(0, kIntMax)).Store(StoreRule::kNegativeToZero),
    Dbl(60, "ZK_DPARAM_SOLVER_TIMLMT", "Using solver time limit (secs)",
        kTimeLimit, Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Int(61, "ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE", "Using concurrent optimization mode",
        LP(solver_concurrent_optmode), Between(0, 2), Range(0, 2)),
    Dbl(4060, "ZK_DPARAM_LP_MIN_FEASTOL", nullptr,
        LP(lp_min_feastol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4061, "ZK_DPARAM_LP_MAX_FEASTOL", nullptr,
        LP(lp_max_feastol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4062, "ZK_DPARAM_LP_MIN_OPTTOL", nullptr,
        LP(lp_min_opttol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4063, "ZK_DPARAM_LP_MAX_OPTTOL", nullptr,
        LP(lp_max_opttol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4066, "ZK_DPARAM_LP_AIJ_ZEROTOL", nullptr,
        LP(lp_aij_zerotol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4067, "ZK_DPARAM_LP_PIV_ZEROTOL", nullptr,
        LP(lp_piv_zerotol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4068, "ZK_DPARAM_LP_PIV_BIGTOL", nullptr,
        LP(lp_piv_bigtol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4069, "ZK_DPARAM_LP_BIGM", nullptr,
        LP(lp_bigm), AtLeast(1), Range(1, 1e30)).ModelOnly(),
    Dbl(4070, "ZK_DPARAM_LP_BNDINF", nullptr,
        LP(lp_bndinf), AtLeast(1e10), Range(1e10, 1e30)).ModelOnly(),
    Dbl(4071, "ZK_DPARAM_LP_INFINITY", nullptr,
        LP(lp_infinity), AtLeast(1e10), Range(1e10, 1e30)).ModelOnly(),
    Int(4072, "ZK_IPARAM_LP_PPARTIAL", nullptr,
        LP(lp_ppartial), Between(0, 3), Range(0, 3)).ModelOnly(),
    Int(4074, "ZK_IPARAM_LP_DRATIO", nullptr,
        LP(lp_dratio), Between(0, 3), Range(0, 3)).ModelOnly(),
    Int(4076, "ZK_IPARAM_LP_RATRANGE", nullptr,
        LP(lp_ratrange), AtLeast(1), Range(1, kIntMax)).ModelOnly(),
    Int(4077, "ZK_IPARAM_LP_DPSWITCH", nullptr,
        LP(lp_dpswitch), AtLeast(0), Range(0, kIntMax)).ModelOnly(),
    Int(4078, "ZK_IPARAM_LP_PALLOC", nullptr,
        LP(lp_palloc), AtLeast(1), Range(1, kIntMax)).ModelOnly(),
    Int(4079, "ZK_IPARAM_LP_PRTFG", nullptr,
        LP(lp_prtfg), AtLeast(0), Range(0, kIntMax)).ModelOnly(),
    Int(4080, "ZK_IPARAM_LP_OPRFREE", nullptr,
        LP(lp_oprfree), Between(0, 1), Range(0, 1)).ModelOnly(),
    Int(4800, "ZK_IPARAM_LU_NUM_CANDITS", "Option number of pivot candidates in LU",
        LP(lu_num_candits), MinusOneOrAtLeastOne(), NoRange()),
    Int(4801, "ZK_IPARAM_LU_MAX_UPDATES", "Option maximum number of LU updates",
        LP(lu_max_updates), MinusOneOrAtLeastOne(), NoRange()),
    Int(4802, "ZK_IPARAM_LU_PRINT_LEVEL", "Option print level in LU",
        LP(lu_print_level), AtLeast(-1), NoRange()),
    Int(4803, "ZK_IPARAM_LU_UPDATE_TYPE", "Option update type in LU",
        LP(lu_update_type), Between(-1, 2), NoRange()),
    Int(4804, "ZK_IPARAM_LU_USE_PIVCOL", "Option pivot column use in LU",
        LP(lu_use_pivcol), Between(-1, 1), NoRange()),
    Int(4806, "ZK_IPARAM_LU_PIVMOD", "Option pivot mode in LU",
        LP(lu_pivmod), Between(-1, 3), NoRange()),
    Dbl(4900, "ZK_DPARAM_LU_EPS_DIAG", "Option diagonal tolerance in LU",
        LP(lu_eps_diag), NegativeOrOpenUnit(), NoRange()),
    Dbl(4901, "ZK_DPARAM_LU_EPS_NONZ", "Option nonzero tolerance in LU",
        LP(lu_eps_nonz), NegativeOrOpenUnit(), NoRange()),
    Dbl(4902, "ZK_DPARAM_LU_EPS_PIVABS", "Option absolute pivot tolerance in LU",
        LP(lu_eps_pivabs), NegativeOrOpenUnit(), NoRange()),
    Dbl(4903, "ZK_DPARAM_LU_EPS_PIVREL", "Option relative pivot tolerance in LU",
        LP(lu_eps_pivrel), NegativeOrOpenUnit(), NoRange()),
    Dbl(4904, "ZK_DPARAM_LU_INI_RCOND", "Option initial reciprocal condition estimate in LU",
        LP(lu_ini_rcond), NegativeOrOpenUnit(), NoRange()),
    Dbl(4905, "ZK_DPARAM_LU_SPVTOL_UPDATE", "Option sparsity tolerance for LU updates",
        LP(lu_spvtol_update), NegativeOrOpenUnit(), NoRange()),
    Dbl(4906, "ZK_DPARAM_LU_SPVTOL_FTRAN", "Option sparsity tolerance for FTRAN in LU",
        LP(lu_spvtol_ftran), NegativeOrOpenUnit(), NoRange()),
    Dbl(4907, "ZK_DPARAM_LU_SPVTOL_BTRAN", "Option sparsity tolerance for BTRAN in LU",
        LP(lu_spvtol_btran), NegativeOrOpenUnit(), NoRange()),
    Dbl(150, "ZK_DPARAM_IPM_TOL_INFEAS", nullptr,
        LP(ipm_tol_infeas), Above(0), Range(0, 1e30)),
    Dbl(162, "ZK_DPARAM_IPM_CO_TOL_INFEAS", "Using barrier conic infeasibility tolerance",
        LP(ipm_co_tol_infeas), Above(0), Range(0, 1e30)),
    Dbl(151, "ZK_DPARAM_IPM_TOL_PATH", nullptr,
        LP(ipm_tol_path), Open(0, 0.5), Range(1e-32, 0.499999999999999)),
    Dbl(152, "ZK_DPARAM_IPM_TOL_PFEAS", nullptr,
        LP(ipm_tol_pfeas), Above(0), Range(1e-32, 1e30)),
    Dbl(163, "ZK_DPARAM_IPM_CO_TOL_PFEAS", "Using barrier conic primal feasibility tolerance",
        LP(ipm_co_tol_pfeas), Above(0), Range(1e-32, 1e30)),
    Dbl(153, "ZK_DPARAM_IPM_TOL_REL_STEP", nullptr,
        LP(ipm_tol_rel_step), Open(0, 0.999999), Range(1e-32, 0.999999)),
    Dbl(154, "ZK_DPARAM_IPM_TOL_PSAFE", nullptr,
        LP(ipm_tol_psafe), Above(0.01), Range(0.01, 1e30)),
    Dbl(155, "ZK_DPARAM_IPM_TOL_DFEAS", nullptr,
        LP(ipm_tol_dfeas), Above(0), Range(1e-32, 1e30)),
    Dbl(164, "ZK_DPARAM_IPM_CO_TOL_DFEAS", "Using barrier conic dual feasibility tolerance",
        LP(ipm_co_tol_dfeas), Above(0), Range(1e-32, 1e30)),
    Dbl(156, "ZK_DPARAM_IPM_TOL_DSAFE", nullptr,
        LP(ipm_tol_dsafe), AtLeast(0.0001), Range(0.0001, 1e30)),
    Dbl(157, "ZK_DPARAM_IPM_TOL_MU_RED", nullptr,
        LP(ipm_tol_mu_red), Above(0), Range(1e-32, 1e30)),
    Dbl(165, "ZK_DPARAM_IPM_CO_TOL_MU_RED",
        "Using barrier conic complementarity reduction tolerance",
        LP(ipm_co_tol_mu_red), Above(0), Range(1e-32, 1e30)),
    Dbl(158, "ZK_DPARAM_IPM_BASIS_REL_TOL_S", nullptr,
        LP(ipm_basis_rel_tol_s), Above(0), Range(1e-32, 1e30)),
    Dbl(159, "ZK_DPARAM_IPM_BASIS_TOL_S", nullptr,
        LP(ipm_basis_tol_s), Above(0), Range(1e-32, 1e30)),
    Dbl(160, "ZK_DPARAM_IPM_BASIS_TOL_X", nullptr,
        LP(ipm_basis_tol_x), Above(0), Range(1e-32, 1e30)),
    Dbl(161, "ZK_DPARAM_IPM_BI_LU_TOL_REL_PIV", nullptr,
        LP(ipm_bi_lu_tol_rel_piv), Open(0, 0.999999), Range(1e-32, 0.999999)),
    Int(166, "ZK_IPARAM_IPM_MAX_ITERATIONS", nullptr,
        LP(ipm_max_iterations), AtLeast(0), Range(0, kIntMax)),
    Int(167, "ZK_IPARAM_IPM_OFF_COL_TRH", nullptr,
        LP(ipm_off_col_trh), AtLeast(0), Range(0, kIntMax)),
    Int(168, "ZK_IPARAM_IPM_NUM_THREADS", "Using number of barrier threads",
        LP(ipm_num_threads), AtLeast(0), Range(0, kIntMax)),
    Int(200, "ZK_IPARAM_NLP_SOLVE_AS_LP", nullptr,
        NLP(nlp_solve_as_lp), AtLeast(0), Range(0, kIntMax)),
    Int(201, "ZK_IPARAM_NLP_SOLVER", nullptr,
        NLP(nlp_solver), Between(4, 10), Range(4, 10)),
    Int(202, "ZK_IPARAM_NLP_SUBSOLVER", nullptr,
        NLP(nlp_subsolver), Between(0, 3), Range(0, 3)),
    Int(203, "ZK_IPARAM_NLP_PRINTLEVEL", nullptr,
        NLP(nlp_printlevel), AtLeast(0), Range(0, kIntMax)),
    Dbl(204, "ZK_DPARAM_NLP_PSTEP_FINITEDIFF", nullptr,
        NLP(nlp_pstep_finitediff), Above(0), Range(1e-32, 1e30)),
    Int(205, "ZK_IPARAM_NLP_DERIV_DIFFTYPE", nullptr,
        NLP(nlp_deriv_difftype), Between(0, 3), Range(0, 3)),
    Dbl(206, "ZK_DPARAM_NLP_FEASTOL", nullptr,
        NLP(nlp_feastol), Open(0, 1), Range(1e-32, 0.999999999)),
    Dbl(207, "ZK_DPARAM_NLP_REDGTOL", nullptr,
        NLP(nlp_redgtol), Open(0, 1), Range(1e-32, 0.999999999)),
    Int(208, "ZK_IPARAM_NLP_USE_CRASH", nullptr,
        NLP(nlp_use_crash), Between(0, 1), Range(0, 1)),
    Int(209, "ZK_IPARAM_NLP_USE_STEEPEDGE", nullptr,
        NLP(nlp_use_steepedge), Between(0, 1), Range(0, 1)),
    Int(210, "ZK_IPARAM_NLP_USE_SLP", nullptr,
        NLP(nlp_use_slp), Between(0, 1), Range(0, 1)),
    Int(211, "ZK_IPARAM_NLP_USE_SELCONEVAL", nullptr,
        NLP(nlp_use_selconeval), Between(0, 1), Range(0, 1)),
    Int(212, "ZK_IPARAM_NLP_PRELEVEL", nullptr,
        NLP(nlp_prelevel), AtLeast(0), Range(0, kIntMax)),
    Int(213, "ZK_IPARAM_NLP_ITRLMT", nullptr,
        NLP(nlp_itrlmt), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTruncOrMax),
    Int(214, "ZK_IPARAM_NLP_LINEARZ", nullptr,
        NLP(nlp_linearz), Between(0, 3), Range(0, 3)),
    Int(215, "ZK_IPARAM_NLP_LINEARITY", nullptr,
        NLP(nlp_linearity), Between(0, 1), Range(0, 1)),
    Int(216, "ZK_IPARAM_NLP_STARTPOINT", nullptr,
        NLP(nlp_startpoint), Between(0, 1), Range(0, 1)),
    Int(217, "ZK_IPARAM_NLP_CONVEXRELAX", nullptr,
        NLP(nlp_convexrelax), Any(), Range(kIntMin, kIntMax)),
    Int(218, "ZK_IPARAM_NLP_CR_ALG_REFORM", nullptr,
        NLP(nlp_cr_alg_reform), AtLeast(0), Range(0, kIntMax)),
    Int(219, "ZK_IPARAM_NLP_QUADCHK", nullptr,
        NLP(nlp_quadchk), Between(0, 1), Range(0, 1)),
    Int(220, "ZK_IPARAM_NLP_AUTODERIV", "Using automatic derivatives",
        NLP(nlp_autoderiv), Between(0, 3), Range(0, 3)).Hook(ParamHook::kAutoDeriv),
    Int(221, "ZK_IPARAM_NLP_MAXLOCALSEARCH", nullptr,
        NLP(nlp_maxlocalsearch), AtLeast(0), Range(0, kIntMax)),
    Int(222, "ZK_IPARAM_NLP_CONVEX", nullptr,
        MIP(nlp_convex), AtLeast(0), Range(0, kIntMax)).ModelOnly(),
    Int(223, "ZK_IPARAM_NLP_CONOPT_VER", nullptr,
        NLP(nlp_local_ver), Between(2, 3), Range(2, 3)),
    Int(224, "ZK_IPARAM_NLP_USE_ZUNKA_CRASH", nullptr,
        NLP(nlp_use_zunka_crash), Between(0, 2), Range(0, 2)),
    Int(225, "ZK_IPARAM_NLP_STALL_ITRLMT", nullptr,
        NLP(nlp_stall_itrlmt), AtLeast(2), Range(2, kIntMax)),
    Int(226, "ZK_IPARAM_NLP_AUTOHESS", "Using automatic second derivatives",
        NLP(nlp_autohess), Between(0, 1), Range(0, 1)).Hook(ParamHook::kAutoHess),
    Int(227, "ZK_IPARAM_NLP_FEASCHK", nullptr,
        NLP(nlp_feaschk), Between(0, 2), Range(0, 2)),
    Int(300, "ZK_IPARAM_MIP_TIMLIM", "Using MIP time limit (secs)",
        MIP(mip_timlim), Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Int(301, "ZK_IPARAM_MIP_AOPTTIMLIM", "Using MIP time limit after an optimal solution (secs)",
        MIP(mip_aopttimlim), Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Int(302, "ZK_IPARAM_MIP_LSOLTIMLIM", "Using MIP time limit after last solution (secs)",
        MIP(mip_lsoltimlim), Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Int(303, "ZK_IPARAM_MIP_PRELEVEL", "Using MIP presolve level",
        MIP(mip_prelevel), AtLeast(0), Range(0, kIntMax)),
    Int(304, "ZK_IPARAM_MIP_NODESELRULE", "Using MIP node selection rule",
        MIP(mip_nodeselrule), Between(0, 6), Range(0, 6)),
    Dbl(305, "ZK_DPARAM_MIP_INTTOL", "Using MIP integrality tolerance",
        MIP(mip_inttol), Open(0, 0.5), Range(1e-32, 0.49999999999999)),
    Dbl(306, "ZK_DPARAM_MIP_RELINTTOL", "Using MIP relative integrality tolerance",
        MIP(mip_relinttol), Open(0, 0.5), Range(1e-32, 0.4999999999)),
    Dbl(307, "ZK_DPARAM_MIP_RELOPTTOL", "Using MIP relative optimality tolerance",
        MIP(mip_relopttol), Between(0, 1), Range(1e-32, 0.999999999)),
    Dbl(308, "ZK_DPARAM_MIP_PEROPTTOL", "Using MIP percentage optimality tolerance",
        MIP(mip_peropttol), Between(0, 1), Range(1e-32, 1)),
    Int(309, "ZK_IPARAM_MIP_MAXCUTPASS_TOP", "Using MIP maximum cut passes at top node",
        MIP(mip_maxcutpass_top), AtLeast(0), Range(0, kIntMax)),
    Int(310, "ZK_IPARAM_MIP_MAXCUTPASS_TREE", "Using MIP maximum cut passes at tree nodes",
        MIP(mip_maxcutpass_tree), AtLeast(0), Range(0, kIntMax)),
    Dbl(311, "ZK_DPARAM_MIP_ADDCUTPER",
        "Using MIP cut limit as a percentage of constraints at top node",
        MIP(mip_addcutper), Between(0, 100), Range(0, 100)),
    Dbl(312, "ZK_DPARAM_MIP_ADDCUTPER_TREE",
        "Using MIP cut limit as a percentage of constraints at tree nodes",
        MIP(mip_addcutper_tree), AtLeast(0), Range(0, 1e30)),
    Int(313, "ZK_IPARAM_MIP_MAXNONIMP_CUTPASS", "Using MIP maximum cut passes without improvement",
        MIP(mip_maxnonimp_cutpass), AtLeast(0), Range(0, kIntMax)),
    Int(314, "ZK_IPARAM_MIP_CUTLEVEL_TOP", "Using MIP cut level at top node",
        MIP(mip_cutlevel_top), AtLeast(0), Range(0, kIntMax)),
    Int(315, "ZK_IPARAM_MIP_CUTLEVEL_TREE", "Using MIP cut level at tree nodes",
        MIP(mip_cutlevel_tree), AtLeast(0), Range(0, kIntMax)),
    Int(316, "ZK_IPARAM_MIP_CUTTIMLIM", "Using MIP cut time limit (secs)",
        MIP(mip_cuttimlim), Any(), Range(-1, kIntMax)).Store(StoreRule::kNegativeToMinusOne)
            .Read(ReadRule::kTruncOrMinusOne),
    Int(317, "ZK_IPARAM_MIP_CUTDEPTH", "Using MIP cut depth",
        MIP(mip_cutdepth), AtLeast(0), Range(0, kIntMax)),
    Int(318, "ZK_IPARAM_MIP_CUTFREQ", "Using MIP cut frequency",
        MIP(mip_cutfreq), AtLeast(0), Range(0, kIntMax)),
    Int(319, "ZK_IPARAM_MIP_HEULEVEL", "Using MIP heuristic level",
        MIP(mip_heulevel), AtLeast(0), Range(0, kIntMax)),
    Int(320, "ZK_IPARAM_MIP_PRINTLEVEL", "Using MIP print level",
        MIP(mip_printlevel), AtLeast(0), Range(0, kIntMax)),
    Int(321, "ZK_IPARAM_MIP_PREPRINTLEVEL", "Using MIP presolve print level",
        MIP(mip_preprintlevel), AtLeast(0), Range(0, kIntMax)),
    Int(323, "ZK_IPARAM_MIP_USECUTOFFOBJ", nullptr,
        MIP(mip_usecutoffobj), Any(), Range(0, 1)).Store(StoreRule::kClearOnly),
    Dbl(322, "ZK_DPARAM_MIP_CUTOFFOBJ", "Using MIP cutoff objective value:",
        MIP(mip_cutoffobj), Any(), Range(-1e30, 1e30)).Hook(ParamHook::kMipCutoff),
    Int(324, "ZK_IPARAM_MIP_STRONGBRANCHLEVEL", "Using MIP strong branching level",
        MIP(mip_strongbranchlevel), AtLeast(0), Range(0, kIntMax)),
    Int(325, "ZK_IPARAM_MIP_TREEREORDERLEVEL", "Using MIP tree reordering level",
        MIP(mip_treereorderlevel), AtLeast(0), Range(0, kIntMax)),
    Int(326, "ZK_IPARAM_MIP_BRANCHDIR", "Using MIP branching direction",
        MIP(mip_branchdir), Between(0, 3), Range(0, 3)),
    Int(327, "ZK_IPARAM_MIP_TOPOPT", "Using MIP method at top node",
        MIP(mip_topopt), Between(0, 4), Range(0, 3)),
    Int(328, "ZK_IPARAM_MIP_REOPT", "Using MIP method for reoptimization",
        MIP(mip_reopt), Between(0, 4), Range(0, 4)),
    Int(385, "ZK_IPARAM_MIP_CONCURRENT_TOPOPTMODE", "Using MIP concurrent mode at top node",
        MIP(mip_concurrent_topoptmode), Between(0, 2), Range(0, 2)),
    Int(386, "ZK_IPARAM_MIP_CONCURRENT_REOPTMODE", "Using MIP concurrent mode for reoptimization",
        MIP(mip_concurrent_reoptmode), Between(0, 2), Range(0, 2)),
    Int(329, "ZK_IPARAM_MIP_SOLVERTYPE", "Using MIP solver type",
        MIP(mip_solvertype), Between(0, 3), Range(0, 3)),
    Int(330, "ZK_IPARAM_MIP_KEEPINMEM", "Using MIP keep tree in memory",
        MIP(mip_keepinmem), AtLeast(0), Range(0, kIntMax)),
    Int(331, "ZK_IPARAM_MIP_BRANCHRULE", "Using MIP branching rule",
        MIP(mip_branchrule), Between(0, 3), Range(0, 3)),
    Dbl(332, "ZK_DPARAM_MIP_REDCOSTFIX_CUTOFF", "Using MIP reduced cost fixing cutoff at top node",
        MIP(mip_redcostfix_cutoff), Between(0, 0.99), Range(0, 0.99)),
    Dbl(333, "ZK_DPARAM_MIP_ADDCUTOBJTOL", "Using MIP objective tolerance for adding cuts",
        MIP(mip_addcutobjtol), Between(0, 1), Range(0, 1)),
    Int(334, "ZK_IPARAM_MIP_HEUMINTIMLIM", "Using MIP minimum heuristic time (secs)",
        MIP(mip_heumintimlim), AtLeast(0), Range(0, kIntMax)).Read(ReadRule::kTrunc),
    Int(335, "ZK_IPARAM_MIP_BRANCH_PRIO", "Using MIP branching priority",
        MIP(mip_branch_prio), Between(0, 4), Range(0, 4)),
    Int(336, "ZK_IPARAM_MIP_SCALING_BOUND", nullptr,
        MIP(mip_scaling_bound), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(337, "ZK_DPARAM_MIP_PSEUDOCOST_WEIGT", "Using MIP pseudocost weight",
        MIP(mip_pseudocost_weigt), Above(0), Range(1e-32, 1e30)),
    Dbl(338, "ZK_DPARAM_MIP_LBIGM", "Using MIP big M for linearization",
        MIP(mip_lbigm), Between(0, 1e30), Range(0, 1e30)).EnvRule(Open(0, 1e30)),
    Dbl(339, "ZK_DPARAM_MIP_DELTA", "Using MIP delta for linearization",
        MIP(mip_delta), Between(0, 1e30), Range(0, 1e30)).EnvRule(Open(0, 1e30)),
    Int(340, "ZK_IPARAM_MIP_DUAL_SOLUTION", nullptr,
        MIP(mip_dual_solution), Between(0, 1), Range(0, 1)),
    Int(341, "ZK_IPARAM_MIP_BRANCH_LIMIT", "Using MIP branch limit",
        MIP(mip_branch_limit), AtLeast(-1), Range(-1, kIntMax)),
    Int(342, "ZK_IPARAM_MIP_ITRLIM", "Using MIP iteration limit",
        MIP(mip_itrlim), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTruncOrMinusOne)
            .EnvRead(ReadRule::kTrunc),
    Int(343, "ZK_IPARAM_MIP_AGGCUTLIM_TOP",
        "Using MIP limit for constraint aggregation to obtain a cut at top node",
        MIP(mip_aggcutlim_top), AtLeast(-1), Range(-1, kIntMax)),
    Int(344, "ZK_IPARAM_MIP_AGGCUTLIM_TREE",
        "Using MIP limit for constraint aggregatation to obtain a cut at leaf nodes",
        MIP(mip_aggcutlim_tree), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(345, "ZK_DPARAM_MIP_SWITCHFAC_SIM_IPM_ITER",
        "Using MIP iteration factor to switch simplex and barrier",
        MIP(mip_switchfac_sim_ipm_iter), AtLeast(-1), Range(-1, 1e30))
            .Store(StoreRule::kNegativeToMinusOne),
    Int(346, "ZK_IPARAM_MIP_ANODES_SWITCH_DF",
        "Using MIP active node limit to switch to depth-first search",
        MIP(mip_anodes_switch_df), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(347, "ZK_DPARAM_MIP_ABSOPTTOL", "Using MIP absolute optimality tolerance:",
        MIP(mip_absopttol), AtLeast(0), Range(0, 1e30)),
    Dbl(348, "ZK_DPARAM_MIP_MINABSOBJSTEP", "Using MIP minimum absolute objective step:",
        MIP(mip_minabsobjstep), AtLeast(0), Range(1e-32, 1e30)),
    Int(349, "ZK_IPARAM_MIP_PSEUDOCOST_RULE", "Using MIP pseudocost rule",
        MIP(mip_pseudocost_rule), Between(0, 4), Range(0, 4)),
    Int(350, "ZK_IPARAM_MIP_ENUM_HEUMODE", "Using MIP enumeration heuristic level  ",
        MIP(mip_enum_heumode), Between(0, 4), Range(0, 4)),
    Int(351, "ZK_IPARAM_MIP_PRELEVEL_TREE", "Using MIP presolve level at tree nodes",
        MIP(mip_prelevel_tree), AtLeast(0), Range(0, kIntMax)),
    Dbl(352, "ZK_DPARAM_MIP_REDCOSTFIX_CUTOFF_TREE",
        "Using MIP reduced cost fixing cutoff at tree nodes",
        MIP(mip_redcostfix_cutoff_tree), Between(0, 0.99), Range(0, 0.99)),
    Int(353, "ZK_IPARAM_MIP_USE_INT_ZERO_TOL", "Using MIP integer zero tolerance",
        MIP(mip_use_int_zero_tol), AtLeast(0), Range(0, kIntMax)),
    Int(354, "ZK_IPARAM_MIP_USE_CUTS_HEU", "Using MIP cuts in heuristics",
        MIP(mip_use_cuts_heu), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(355, "ZK_DPARAM_MIP_BIGM_FOR_INTTOL", "Using MIP big M for integrality tolerance",
        MIP(mip_bigm_for_inttol), Above(0), Range(1e-32, 1e30)),
    Int(366, "ZK_IPARAM_MIP_STRONGBRANCHDONUM", "Using MIP strong branching variable count",
        MIP(mip_strongbranchdonum), AtLeast(0), Range(0, kIntMax)),
    Int(367, "ZK_IPARAM_MIP_MAKECUT_INACTIVE_COUNT",
        "Using MIP inactive count before a cut is removed",
        MIP(mip_makecut_inactive_count), AtLeast(0), Range(0, kIntMax)),
    Int(368, "ZK_IPARAM_MIP_PRE_ELIM_FILL", "Using MIP presolve elimination fill limit",
        MIP(mip_pre_elim_fill), AtLeast(0), Range(0, kIntMax)),
    Int(369, "ZK_IPARAM_MIP_HEU_MODE", "Using MIP heuristic mode",
        MIP(mip_heu_mode), AtLeast(0), Range(0, kIntMax)),
    Dbl(370, "ZK_DPARAM_MIP_TIMLIM", "Using MIP time limit (secs)",
        MIP(mip_timlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(371, "ZK_DPARAM_MIP_AOPTTIMLIM", "Using MIP time limit after an optimal solution (secs)",
        MIP(mip_aopttimlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(372, "ZK_DPARAM_MIP_LSOLTIMLIM", "Using MIP time limit after last solution (secs)",
        MIP(mip_lsoltimlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(373, "ZK_DPARAM_MIP_CUTTIMLIM", "Using MIP cut time limit (secs)",
        MIP(mip_cuttimlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(374, "ZK_DPARAM_MIP_HEUMINTIMLIM", "Using MIP minimum heuristic time (secs)",
        MIP(mip_heumintimlim), AtLeast(0), Range(-1, 1e30)),
    Int(375, "ZK_IPARAM_MIP_FP_MODE", "Using MIP feasibility pump mode",
        MIP(mip_fp_mode), Between(0, 3), Range(0, 3)),
    Dbl(376, "ZK_DPARAM_MIP_FP_WEIGTH", "Using MIP feasibility pump weight",
        MIP(mip_fp_weigth), Between(0, 1), Range(0, 1)),
    Int(377, "ZK_IPARAM_MIP_FP_OPT_METHOD", "Using MIP feasibility pump optimization method",
        MIP(mip_fp_opt_method), Between(0, 4), Range(0, 4)),
    Dbl(378, "ZK_DPARAM_MIP_FP_TIMLIM", "Using MIP feasibility pump time limit (secs)",
        MIP(mip_fp_timlim), AtLeast(-1), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Int(379, "ZK_IPARAM_MIP_FP_ITRLIM", "Using MIP feasibility pump iteration limit",
        MIP(mip_fp_itrlim), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(380, "ZK_DPARAM_MIP_OBJ_THRESHOLD", "Using MIP objective threshold:",
        MIP(mip_obj_threshold), Any(), Range(-1e30, 1e30)).ModelOnly(),
    Int(381, "ZK_IPARAM_MIP_LOCALBRANCHNUM", "Using MIP local branching number",
        MIP(mip_localbranchnum), AtLeast(0), Range(0, kIntMax)),
    Dbl(382, "ZK_DPARAM_MIP_SWITCHFAC_SIM_IPM_TIME",
        "Using MIP time factor to switch simplex and barrier",
        MIP(mip_switchfac_sim_ipm_time), AtLeast(-1), Range(-1, 1e30))
            .Store(StoreRule::kNegativeToMinusOne),
    Dbl(383, "ZK_DPARAM_MIP_ITRLIM", "Using MIP iteration limit",
        MIP(mip_itrlim), AtLeast(-1), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Int(384, "ZK_IPARAM_MIP_MAXNUM_MIP_SOL_STORAGE", "Using MIP maximum number of stored solutions",
        MIP(mip_maxnum_mip_sol_storage), AtLeast(0), Range(0, kIntMax)),
    Dbl(400, "ZK_DPARAM_GOP_OPTTOL", "Using GOP optimality tolerance",
        GOP(gop_opttol), Between(0, 1), Range(0, 1)),
    Dbl(401, "ZK_DPARAM_GOP_FLTTOL", "Using GOP floating point tolerance",
        GOP(gop_flttol), Between(0, 1), Range(0, 1)),
    Dbl(402, "ZK_DPARAM_GOP_BOXTOL", "Using GOP box size tolerance",
        GOP(gop_boxtol), Between(0, 1), Range(0, 1)),
    Dbl(403, "ZK_DPARAM_GOP_WIDTOL", "Using GOP box width tolerance",
        GOP(gop_widtol), Between(0, 1), Range(0, 1)),
    Dbl(404, "ZK_DPARAM_GOP_DELTATOL", "Using GOP delta tolerance",
        GOP(gop_deltatol), Between(0, 1), Range(0, 1)),
    Dbl(405, "ZK_DPARAM_GOP_BNDLIM", "Using GOP variable bound limit",
        GOP(gop_bndlim), Between(0, 1e30), Range(0, 1e30)),
    Int(406, "ZK_IPARAM_GOP_TIMLIM", "Using GOP time limit (secs)",
        GOP(gop_timlim), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTrunc),
    Int(407, "ZK_IPARAM_GOP_OPTCHKMD", "Using GOP optimality check mode",
        GOP(gop_optchkmd), Between(0, 1), Range(0, 1)),
    Int(408, "ZK_IPARAM_GOP_BRANCHMD", "Using GOP branching mode",
        GOP(gop_branchmd), AtLeast(0), Range(0, kIntMax)),
    Int(409, "ZK_IPARAM_GOP_MAXWIDMD", "Using GOP maximum width mode",
        GOP(gop_maxwidmd), Between(0, 1), Range(0, 1)),
    Int(410, "ZK_IPARAM_GOP_PRELEVEL", "Using GOP presolve level",
        GOP(gop_prelevel), AtLeast(0), Range(0, kIntMax)),
    Int(411, "ZK_IPARAM_GOP_POSTLEVEL", "Using GOP postsolve level",
        GOP(gop_postlevel), AtLeast(0), Range(0, kIntMax)),
    Int(412, "ZK_IPARAM_GOP_BBSRCHMD", "Using GOP branch-and-bound search mode",
        GOP(gop_bbsrchmd), AtLeast(0), Range(0, kIntMax)),
    Int(413, "ZK_IPARAM_GOP_DECOMPPTMD", "Using GOP decomposition point mode",
        GOP(gop_decompptmd), AtLeast(0), Range(0, kIntMax)),
    Int(414, "ZK_IPARAM_GOP_ALGREFORMMD", "Using GOP algebraic reformulation mode",
        GOP(gop_algreformmd), AtLeast(0), Range(0, kIntMax)),
    Int(415, "ZK_IPARAM_GOP_RELBRNDMD", "Using GOP relaxation bound mode",
        GOP(gop_relbrndmd), AtLeast(0), Range(0, kIntMax)),
    Int(416, "ZK_IPARAM_GOP_PRINTLEVEL", "Using GOP print level",
        GOP(gop_printlevel), AtLeast(0), Range(0, kIntMax)),
    Int(417, "ZK_IPARAM_GOP_BNDLIM_MODE", "Using GOP bound limit mode",
        GOP(gop_bndlim_mode), AtLeast(0), Range(0, kIntMax)),
    Int(418, "ZK_IPARAM_GOP_BRANCH_LIMIT", "Using GOP branch limit",
        GOP(gop_branch_limit), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTruncOrMax),
    Int(419, "ZK_IPARAM_GOP_CORELEVEL", "Using GOP core level",
        GOP(gop_corelevel), AtLeast(0), Range(0, kIntMax)),
    Int(420, "ZK_IPARAM_GOP_OPT_MODE", "Using GOP optimization mode",
        GOP(gop_opt_mode), AtLeast(0), Range(0, kIntMax)),
    Int(421, "ZK_IPARAM_GOP_HEU_MODE", "Using GOP heuristic mode",
        GOP(gop_heu_mode), AtLeast(0), Range(0, kIntMax)),
    Int(422, "ZK_IPARAM_GOP_SUBOUT_MODE", "Using GOP substitution mode",
        GOP(gop_subout_mode), AtLeast(0), Range(0, kIntMax)),
    Int(423, "ZK_IPARAM_GOP_USE_NLPSOLVE", "Using GOP NLP solver",
        GOP(gop_use_nlpsolve), AtLeast(0), Range(0, kIntMax)),
    Int(424, "ZK_IPARAM_GOP_LSOLBRANLIM", "Using GOP branch limit for local solutions",
        GOP(gop_lsolbranlim), AtLeast(-1), Range(-1, kIntMax)),
    Int(425, "ZK_IPARAM_GOP_LPSOPT", "Using GOP LP solver options",
        GOP(gop_lpsopt), AtLeast(-1), Range(-1, kIntMax)),
    Dbl(426, "ZK_DPARAM_GOP_TIMLIM", "Using GOP time limit (secs)",
        GOP(gop_timlim), Any(), Range(-1, 1e30)).Store(StoreRule::kNegativeToMinusOne),
    Dbl(427, "ZK_DPARAM_GOP_BRANCH_LIMIT", nullptr,
        GOP(gop_branch_limit), AtLeast(-1), Range(-1, 1e30)),
    Int(428, "ZK_IPARAM_GOP_QUADMD", "Using GOP quadratic mode",
        GOP(gop_quadmd), AtLeast(-1), Range(0, 1)),
    Int(550, "ZK_IPARAM_IIS_ANALYZE_LEVEL", nullptr,
        IIS(iis_analyze_level), Between(1, 15), Range(1, 15)).ModelOnly(),
    Int(551, "ZK_IPARAM_IUS_ANALYZE_LEVEL", nullptr,
        IIS(ius_analyze_level), Between(1, 15), Range(1, 15)).ModelOnly(),
    Int(552, "ZK_IPARAM_IIS_TOPOPT", "Using IIS method at top",
        IIS(iis_topopt), Between(0, 4), Range(0, 4)),
    Int(553, "ZK_IPARAM_IIS_REOPT", "Using IIS method for reoptimization",
        IIS(iis_reopt), Between(0, 4), Range(0, 4)),
    Int(554, "ZK_IPARAM_IIS_USE_SFILTER", "Using IIS sensitivity filter",
        IIS(iis_use_sfilter), Between(0, 1), Range(0, 1)),
    Int(555, "ZK_IPARAM_IIS_PRINT_LEVEL", nullptr,
        IIS(iis_print_level), Between(0, 3), Range(0, 3)),
    Int(556, "ZK_IPARAM_IIS_INFEAS_NORM", "Using infeasibility norm :",
        IIS(iis_infeas_norm), Between(0, 4), Range(0, 4)),
    Int(557, "ZK_IPARAM_IIS_ITER_LIMIT", nullptr,
        IIS(iis_iter_limit), AtLeast(-1), Range(-1, kIntMax)).Read(ReadRule::kTrunc),
    Int(559, "ZK_IPARAM_IIS_TIME_LIMIT", nullptr,
        IIS(iis_time_limit), AtLeast(-1), Range(-1, kIntMax)),
    Int(560, "ZK_IPARAM_IIS_METHOD", "Using IIS method",
        IIS(iis_method), Between(0, 6), Range(0, 6)),
    Int(561, "ZK_IPARAM_IIS_USE_EFILTER", "Using IIS elastic filter",
        IIS(iis_use_efilter), Between(0, 1), Range(0, 1)),
    Int(562, "ZK_IPARAM_IIS_USE_GOP", "Using IIS global optimizer",
        IIS(iis_use_gop), Between(0, 1), Range(0, 1)),
    Int(600, "ZK_IPARAM_STOC_NSAMPLE_SPAR", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(601, "ZK_IPARAM_STOC_NSAMPLE_STAGE", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(602, "ZK_IPARAM_STOC_RG_SEED", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(603, "ZK_IPARAM_STOC_METHOD", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(604, "ZK_IPARAM_STOC_REOPT", "Using SP method for reoptimization",
        kStochastic, Stochastic(), NoRange()),
    Int(605, "ZK_IPARAM_STOC_TOPOPT", "Using SP method at top",
        kStochastic, Stochastic(), NoRange()),
    Int(606, "ZK_IPARAM_STOC_ITER_LIM", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(607, "ZK_IPARAM_STOC_PRINT_LEVEL", "Using SP print level",
        kStochastic, Stochastic(), NoRange()),
    Int(608, "ZK_IPARAM_STOC_DETEQ_TYPE", "Using SP deterministic equivalent type",
        kStochastic, Stochastic(), NoRange()),
    Int(609, "ZK_IPARAM_STOC_CALC_EVPI", "Using SP EVPI calculation",
        kStochastic, Stochastic(), NoRange()),
    Int(611, "ZK_IPARAM_STOC_SAMP_CONT_ONLY", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(613, "ZK_IPARAM_STOC_MAX_NUMSCENS", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(614, "ZK_IPARAM_STOC_SHARE_BEGSTAGE", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(615, "ZK_IPARAM_STOC_NODELP_PRELEVEL", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Dbl(616, "ZK_DPARAM_STOC_TIME_LIM", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Dbl(617, "ZK_DPARAM_STOC_RELOPTTOL", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Dbl(618, "ZK_DPARAM_STOC_ABSOPTTOL", nullptr,
        kStochastic, Stochastic(), NoRange()),
    Int(619, "ZK_IPARAM_STOC_DEBUG_MASK", nullptr,
        LP(stoc_debug_mask), AtLeast(0), NoRange()),
    Int(620, "ZK_IPARAM_STOC_VARCONTROL_METHOD", "Using SP variance reduction method",
        kStochastic, Stochastic(), NoRange()),
    Int(621, "ZK_IPARAM_STOC_CORRELATION_TYPE", "Using SP correlation type",
        kStochastic, Stochastic(), NoRange()),
    Int(622, "ZK_IPARAM_STOC_WSBAS", "Using SP warm start basis",
        kStochastic, Stochastic(), NoRange()),
    Dbl(638, "ZK_DPARAM_STOC_SBD_OBJCUTVAL", "Using SP objective cut value",
        kStochastic, Stochastic(), NoRange()),
    Int(639, "ZK_IPARAM_STOC_SBD_OBJCUTFLAG", "Using SP objective cut",
        kStochastic, Stochastic(), NoRange()),
    Int(623, "ZK_IPARAM_STOC_ALD_OUTER_ITER_LIM", "Using ALD outer iteration limit",
        kStochastic, Stochastic(), NoRange()),
    Int(624, "ZK_IPARAM_STOC_ALD_INNER_ITER_LIM", "Using ALD inner iteration limit",
        kStochastic, Stochastic(), NoRange()),
    Dbl(625, "ZK_DPARAM_STOC_ALD_DUAL_FEASTOL", "Using ALD dual feasibility tolerance",
        kStochastic, Stochastic(), NoRange()),
    Dbl(626, "ZK_DPARAM_STOC_ALD_PRIMAL_FEASTOL", "Using ALD primal feasibility tolerance",
        kStochastic, Stochastic(), NoRange()),
    Dbl(627, "ZK_DPARAM_STOC_ALD_DUAL_STEPLEN", "Using ALD dual step length (rho)",
        kStochastic, Stochastic(), NoRange()),
    Dbl(628, "ZK_DPARAM_STOC_ALD_PRIMAL_STEPLEN", "Using ALD primal step length",
        kStochastic, Stochastic(), NoRange()),
    Int(629, "ZK_IPARAM_CORE_ORDER_BY_STAGE", "Using core order by stage",
        kStochastic, Stochastic(), NoRange()),
    Int(632, "ZK_IPARAM_STOC_MAP_MPI2LP", "Using SP map of MPI to LP",
        kStochastic, Stochastic(), NoRange()),
    Int(633, "ZK_IPARAM_STOC_AUTOAGGR", "Using SP automatic aggregation",
        kStochastic, Stochastic(), NoRange()),
    Int(634, "ZK_IPARAM_STOC_BENCHMARK_SCEN", "Using SP benchmark scenario",
        kStochastic, Stochastic(), NoRange()),
    Dbl(635, "ZK_DPARAM_STOC_INFBND", "Using SP infinite bound",
        kStochastic, Stochastic(), NoRange()),
    Int(636, "ZK_IPARAM_STOC_ADD_MPI", "Using SP add MPI to deterministic equivalent",
        kStochastic, Stochastic(), NoRange()),
    Int(637, "ZK_IPARAM_STOC_ELIM_FXVAR", "Using SP fixed variable elimination",
        kStochastic, Stochastic(), NoRange()),
    Int(640, "ZK_IPARAM_STOC_SBD_NUMCANDID", "Using SP number of candidate solutions",
        kStochastic, Stochastic(), NoRange()),
    Dbl(641, "ZK_DPARAM_STOC_BIGM", "Using SP big M",
        kStochastic, Stochastic(), NoRange()),
    Int(642, "ZK_IPARAM_STOC_NAMEDATA_LEVEL", "Using SP name data level",
        kStochastic, Stochastic(), NoRange()),
    Dbl(45, "ZK_DPARAM_LP_ITRLMT", nullptr,
        LP(lp_itrlmt), AtLeast(-1), Range(-1, 1e30)).EnvRule(Above(-2))
            .NotInFile(),
    Int(169, "ZK_IPARAM_IPM_CHECK_CONVEXITY", nullptr,
        LP(ipm_check_convexity), AtLeast(0), Range(0, kIntMax)).NotInFile(),
    Dbl(228, "ZK_DPARAM_NLP_ITRLMT", nullptr,
        NLP(nlp_itrlmt), AtLeast(-1), Range(-1, 1e30)).NotInFile(),
    Int(229, "ZK_IPARAM_NLP_MAXSUP", nullptr,
        NLP(nlp_maxsup), AtLeast(-1), Range(-1, kIntMax)).EnvRead(ReadRule::kNegativeAsMax)
            .NotInFile(),
    Dbl(558, "ZK_DPARAM_IIS_ITER_LIMIT", nullptr,
        IIS(iis_iter_limit), AtLeast(-1), NoRange()).NotInFile(),
    Int(590, "ZK_IPARAM_SINFO_ALTFMT", nullptr,
        LP(sinfo_altfmt), Between(0, 1), Range(0, 1)).ModelOnly().NotInFile(),
    Int(701, nullptr, nullptr,
        ENVB(first_integer), Unknown(), NoRange()).EnvOnly(AtLeast(0)).NotInFile(),
    Dbl(702, nullptr, nullptr,
        ENVB(first_double), Unknown(), NoRange()).EnvOnly(AtLeast(-1e30)).NotInFile(),
    Int(703, nullptr, nullptr,
        ENVB(second_integer), Unknown(), NoRange()).EnvOnly(Between(0, 1)).NotInFile(),
    Dbl(704, nullptr, nullptr,
        ENVB(second_double), Unknown(), NoRange()).EnvOnly(AtLeastBelow(0, 1)).NotInFile(),
    Int(705, nullptr, nullptr,
        ENVB(switch_flag), Unknown(), NoRange()).EnvOnly(Between(0, 1)).NotInFile(),
    Int(706, nullptr, nullptr,
        ENVB(third_integer), Unknown(), NoRange()).EnvOnly(AtLeast(0)).NotInFile(),
    Dbl(707, nullptr, nullptr,
        ENVB(third_double), Unknown(), NoRange()).EnvOnly(Above(0)).NotInFile(),
    Int(990, "ZK_IPARAM_VER_MAJOR", nullptr,
        kVersion, Unknown(), NoRange()).NotInFile(),
    Int(991, "ZK_IPARAM_VER_MINOR", nullptr,
        kVersion, Unknown(), NoRange()).NotInFile(),
    Int(992, "ZK_IPARAM_VER_BUILD", nullptr,
        kVersion, Unknown(), NoRange()).NotInFile(),
    Int(993, "ZK_IPARAM_VER_REVISION", nullptr,
        kVersion, Unknown(), NoRange()).NotInFile(),
    Dbl(4064, nullptr, nullptr,
        kNoSlot, Unknown(), NoRange()).ModelOnly().NotInFile(),
    Dbl(4065, nullptr, nullptr,
        kNoSlot, Unknown(), NoRange()).ModelOnly().NotInFile(),
    Int(4073, nullptr, nullptr,
        kNoSlot, NotSupported(), NoRange()).ModelOnly().NotInFile(),
    Int(4075, nullptr, nullptr,
        kNoSlot, NotSupported(), NoRange()).ModelOnly().NotInFile(),
};
// clang-format on

#undef LP
#undef NLP
#undef MIP
#undef GOP
#undef IIS
#undef ENVB

constexpr int kParamCount = static_cast<int>(std::size(kParams));

constexpr int CountFileRows() {
  int n = 0;
  while (n < kParamCount && kParams[n].in_file) ++n;
  for (int i = n; i < kParamCount; ++i)
    if (kParams[i].in_file) return -1;
  return n;
}
static_assert(CountFileRows() == kParamTableCount, "public parameters first, then the others");

/* Every named row's kind agrees with its name, and a double id always reaches a double. */
constexpr bool KindsAreConsistent() {
  for (const ParamEntry &p : kParams) {
    const bool is_block = p.slot.holder != ParamHolder::kNone &&
                          p.slot.holder != ParamHolder::kVersion &&
                          p.slot.holder != ParamHolder::kStochastic;
    if (p.kind == ParamKind::kDouble && is_block && !p.slot.holds_double) return false;
    if (p.name == nullptr) continue;
    const bool int_name = p.name[3] == 'I'; /* "ZK_IPARAM_" or "ZK_DPARAM_" */
    if (int_name != (p.kind == ParamKind::kInt)) return false;
  }
  return true;
}
static_assert(KindsAreConsistent());

constexpr std::array<ParamDescriptor, kParamTableCount + 1> MakeDescriptors() {
  std::array<ParamDescriptor, kParamTableCount + 1> table{};
  for (int i = 0; i < kParamTableCount; ++i) {
    const ParamEntry &p = kParams[i];
    table[i] = ParamDescriptor{p.id, p.name, p.description, p.kind == ParamKind::kInt ? 4 : 8};
  }
  table[kParamTableCount] = ParamDescriptor{0, nullptr, nullptr, 0};
  return table;
}

/* Ids are small, so an id-indexed array finds a row in constant time; the solvers switch
 * parameters on their working models often. */
constexpr int kMaxParamId = 4907;

constexpr std::array<int16_t, kMaxParamId + 1> MakeIndex() {
  std::array<int16_t, kMaxParamId + 1> index{};
  for (int16_t &slot : index) slot = -1;
  for (int i = 0; i < kParamCount; ++i) index[kParams[i].id] = static_cast<int16_t>(i);
  return index;
}

constexpr std::array<int16_t, kMaxParamId + 1> kIndex = MakeIndex();

constexpr bool IdsAreUnique() {
  int found = 0;
  for (int16_t row : kIndex) found += row >= 0;
  return found == kParamCount;
}
static_assert(IdsAreUnique());

bool IsMainId(const ParamEntry *p, ParamKind kind) {
  return p != nullptr && p->kind == kind && p->slot.holder != ParamHolder::kStochastic;
}

}  // namespace

constexpr std::array<ParamDescriptor, kParamTableCount + 1> ParamTable = MakeDescriptors();

const ParamEntry *param_find(int id) {
  if (id < 0 || id > kMaxParamId || kIndex[id] < 0) return nullptr;
  return &kParams[kIndex[id]];
}

bool param_is_int_id(int id) {
  return IsMainId(param_find(id), ParamKind::kInt);
}

bool param_is_double_id(int id) {
  return IsMainId(param_find(id), ParamKind::kDouble);
}

bool param_rule_accepts(const ValueRule &rule, double value) {
  switch (rule.kind) {
    case RuleKind::kInterval:
      if (std::isnan(value)) return false;
      if (rule.lo_open ? !(value > rule.lo) : !(value >= rule.lo)) return false;
      return rule.hi_open ? value < rule.hi : value <= rule.hi;
    case RuleKind::kSense:
      return value == 1.0 || value == -1.0;
    case RuleKind::kMinusOneOrAtLeastOne:
      return value == -1.0 || value >= 1.0;
    case RuleKind::kNegativeOrOpenUnit:
      return value < 0.0 || (value > 0.0 && value < 1.0);
    default:
      return false;
  }
}

int param_table_measure(int *width) {
  int count = 0;
  int total = 0;
  for (const ParamDescriptor *d = ParamTable.data(); d->name != nullptr; ++d) {
    ++count;
    total += std::max(12, static_cast<int>(std::strlen(d->name)));
  }
  if (width != nullptr) *width = total;
  return count;
}

extern "C" ZK_API int ZKgetParamDescription(void *handle, int id, char *text) {
  return zk_boundary([&]() -> int {
    if (!handle_is_valid(handle) || text == nullptr) return ZKERR_NULL_POINTER;
    const char *found = nullptr;
    for (const ParamDescriptor *d = ParamTable.data(); d->id != 0; ++d) {
      if (d->id == id) {
        found = d->description;
        break;
      }
    }
    std::strcpy(text, found != nullptr && found[0] != '\0' ? found : "NULL");
    return 0;
  });
}
