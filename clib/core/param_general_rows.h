/*
 * param_general_rows.h: the rows of the parameters that are no one solver's.
 *
 * The model-level settings held in the model record, the time limit, the stochastic data, the
 * release numbers, the environment's own block and the LP block (the general solver options
 * and the settings that layers below or beside the simplex and the barrier read). The rows are
 * in public order within each table; the index (api/param_index.cpp) places them by the public
 * order of their ids. Rows marked NotInFile follow in a table of their own.
 */
#ifndef CORE_PARAM_GENERAL_ROWS_H
#define CORE_PARAM_GENERAL_ROWS_H

#include "core/param_blocks.h"
#include "core/param_rows.h"

namespace param_rows {

// Builds the slot of a setting held in the model record, with `field` picking the setting. The six
// slots made with it differ only in `field` and in the flag, so a new setting needs an enumerator
// of its own; reusing one would give two ids the same slot. holds_double is passed by hand and
// describes the stored value: it is false for the five settings behind Int rows and true for the
// one behind a Dbl row.
constexpr ParamSlot ModelSlot(ModelParamField field, bool holds_double) {
  // The third member is 0 in every slot spelled out in this header, since none of them names a
  // field of a parameter block; slots that do are made by the two macros below. The initialiser is
  // positional, so a change to the member order of ParamSlot has to be carried through here and
  // through the four braced slots further down.
  return ParamSlot{ParamHolder::kModel, field, 0, holds_double};
}

// Used by row 22, which has a rule of its own, Sense(), where a Between would only bound the
// value. The Range(-1, 1) beside it is a separate argument and is not derived from the rule, so a
// change to one has to be made in the other by hand. The row also names a hook, which only one
// other model slot's row does, the one for name data.
inline constexpr ParamSlot kModelObjSense = ModelSlot(ModelParamField::kObjSense, false);
// The only model slot that holds a double. Its row, 24, is a Dbl row, so the flag and the row type
// have to change together.
inline constexpr ParamSlot kModelObjPrintMul = ModelSlot(ModelParamField::kObjPrintMul, true);
// Row 38 gives 0 to 2 twice, once as the rule and once as the range. A further style needs both
// raised.
inline constexpr ParamSlot kModelSolReportStyle =
    ModelSlot(ModelParamField::kSolReportStyle, false);
// Row 39 accepts 0 and 1. Like the rows of the other five model slots it is marked ModelOnly.
inline constexpr ParamSlot kModelInstructLoadType =
    ModelSlot(ModelParamField::kInstructLoadType, false);
// Row 42 runs from 1 to 256, so 0 lies outside its rule and cannot serve as a way to say "no
// limit".
inline constexpr ParamSlot kModelStringLenLimit =
    ModelSlot(ModelParamField::kStringLenLimit, false);
// Row 43 has no upper bound below kIntMax, so although the name reads like a switch, code that
// uses the value must expect numbers above 1. The row carries the kNameData hook; moving the
// setting to another slot does not move the hook, which belongs to the row.
inline constexpr ParamSlot kModelUseNameData = ModelSlot(ModelParamField::kUseNameData, false);
// One stored double behind two ids: the Int row 52 and the Dbl row 60. The flag is true although
// row 52 is an integer row, because it describes what is stored. Both rows use the same store rule
// for negative values and have to keep doing so, or -5 would be stored differently depending on
// the id used. A value such as 2.5 set through 60 has no exact int form, which is why row 52 alone
// needs a read rule. The holder stands for a single value, so no model field is named.
inline constexpr ParamSlot kTimeLimit = {ParamHolder::kTimeLimit, ModelParamField::kNone, 0, true};
// Shared by the four rows 990 to 993, so the slot alone cannot tell one release number from
// another; the id has to. These rows stand in the unlisted table and carry NotInFile.
inline constexpr ParamSlot kVersion = {ParamHolder::kVersion, ModelParamField::kNone, 0, false};
// Shared by every row of the stochastic table except 619, whose value is a field of the LP block.
// As with the release numbers, only the id tells the settings apart. The flag says nothing about
// the type here: rows such as 616 to 618 are Dbl rows and use this slot with holds_double false,
// so the type has to be taken from the row. A new stochastic id can reuse this slot, but an id
// kept in a parameter block needs a slot from one of the macros below.
inline constexpr ParamSlot kStochastic = {ParamHolder::kStochastic, ModelParamField::kNone, 0,
                                          false};
// For ids that have a row, and with it a type, but no stored value. Rows 4064 and 4065 pair it
// with Unknown(), rows 4073 and 4075 with NotSupported(), so the rule and not the slot carries the
// difference between them. The flag is false for the two Dbl rows as well and has no meaning
// without a value.
inline constexpr ParamSlot kNoSlot = {ParamHolder::kNone, ModelParamField::kNone, 0, false};

// Lets a row name its field by the member's name alone: LP(lp_bigm) becomes
// ZK_PARAM_FIELD(ParamHolder::kLp, LpParamBlock, lp_bigm). A field may appear in more than one
// place. LP(solver_usecutoffval) is the slot of row 58 and also an argument of the hook on row 53,
// so the cut-off value and its flag are linked there and a change to either row has to consider
// the other. Both macros are undefined after the tables, so these short names do not reach the
// files that include this header.
#define LP(f) ZK_PARAM_FIELD(ParamHolder::kLp, LpParamBlock, f)
// The same for the environment's own block, used by rows 701 to 707. Naming the field matters
// because ids and declaration order differ: 702 is first_double, while the second field declared
// is second_integer, id 703. In these rows the main rule is Unknown() and the bounds stand inside
// EnvOnly, for example AtLeastBelow(0, 1) for 704, so a changed limit belongs there and not in the
// main rule.
#define ENVB(f) ZK_PARAM_FIELD(ParamHolder::kEnvBlock, EnvParamBlock, f)

// clang-format off
/* The general rows of the public list, among those of the simplex and the barrier. */
inline constexpr ParamEntry kGeneralParamRows[] = {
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
    Int(34, "ZK_IPARAM_PROB_TO_SOLVE", "Using LP model orientation (primal vs dual) ",
        LP(prob_to_solve), Between(0, 2), Range(0, 2)),
    Int(35, "ZK_IPARAM_LP_PRINTLEVEL", "Using LP print level",
        LP(lp_printlevel), AtLeast(0), Range(0, kIntMax)),
    Int(36, "ZK_IPARAM_MPS_OBJ_WRITESTYLE", nullptr,
        LP(mps_obj_writestyle), Between(0, 3), Range(0, 3)),
    Int(38, "ZK_IPARAM_SOL_REPORT_STYLE", "Using solution report style",
        kModelSolReportStyle, Between(0, 2), Range(0, 2)).ModelOnly(),
    Int(39, "ZK_IPARAM_INSTRUCT_LOADTYPE", "Using instruction list load type",
        kModelInstructLoadType, Between(0, 1), Range(0, 1)).ModelOnly(),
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
        LP(solver_cutoffval), Any(), Range(-1e30, 1e30))
            .Hook(ParamHook::kCutoffValue, LP(solver_usecutoffval)).ModelOnly(),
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
    Dbl(4066, "ZK_DPARAM_LP_AIJ_ZEROTOL", nullptr,
        LP(lp_aij_zerotol), AtLeast(0), Range(0, 1e30)).ModelOnly(),
    Dbl(4069, "ZK_DPARAM_LP_BIGM", nullptr,
        LP(lp_bigm), AtLeast(1), Range(1, 1e30)).ModelOnly(),
    Dbl(4070, "ZK_DPARAM_LP_BNDINF", nullptr,
        LP(lp_bndinf), AtLeast(1e10), Range(1e10, 1e30)).ModelOnly(),
};

/* The stochastic parameters, last in the public list. */
inline constexpr ParamEntry kStochasticParamRows[] = {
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
};

/* Ids that get and set accept but parameter files never carry. */
inline constexpr ParamEntry kGeneralUnlistedParamRows[] = {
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
#undef ENVB

}  // namespace param_rows

#endif /* CORE_PARAM_GENERAL_ROWS_H */
