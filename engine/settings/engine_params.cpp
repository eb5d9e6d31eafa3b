// The engine parameter table and the routines over it (see engine_params.h).
#include "engine/settings/engine_params.h"

#include <algorithm>
#include <cstring>

#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"

namespace {

// Each parameter is described by one row of PARMTABLE and has two copies of its value: the stored
// one in PARMIVAL or PARMDVAL, and the work field that the row's member pointers name. Setting or
// resetting a parameter changes the stored copy and then runs PARMAPPLY, which copies the whole
// table's values to the work fields. PARMGATHER goes the other way and has to run before such a
// change if values written straight to the work fields are to survive it. PARMSET finds the row by
// name, tests the value against the row's limits and reports a refusal through the message fields
// of the state record.
constexpr int32_t kBadValueMessage = 129;
constexpr int32_t kUnknownNameMessage = 130;
// Names are compared over exactly this many characters and no terminator is looked for, so a
// caller has to supply six readable characters.
constexpr int32_t kNameLength = 6;
// No row of the table bears this name, so PARMSET can treat it as a command without hiding a
// parameter.
constexpr std::string_view kDefaultsWord = "DEFAUL";

// A table limit of -1 means that there is no upper limit of its own. ITRLIM with ihi -1 is bounded
// by MAXINT, while DERCMP with ihi 4 is bounded by 4. A row therefore cannot express a real upper
// limit of -1.
int32_t integerUpper(const PARMENTRY &p) {
  return p.ihi == -1 ? MAXINT : p.ihi;
}

// The same convention for real parameters, but the substitute comes from the state record, so
// BIGNUM must be set before a value is tested. The exact comparison works because -1.0 is
// represented exactly in a double.
double realUpper(const TPOTYPE *tpo, const PARMENTRY &p) {
  return p.rhi == -1.0 ? tpo->BIGNUM : p.rhi;
}

}  // namespace

// clang-format off
const PARMENTRY PARMTABLE[1 + kNumParms] = {
    {"", kParmSpecial, 0.0, 0.0, 0.0, 0, 0, 0, nullptr, nullptr, ""},
    {"ILFTOL", kParmReal, 3e-6, 1e-16, -1.0, 0, 0, 0, nullptr, &TpoParmWork::ILFTOL, "initial linear feasibility tolerance"},
    {"FLFTOL", kParmReal, 1e-7, 1e-16, -1.0, 0, 0, 0, nullptr, &TpoParmWork::FLFTOL, "final linear feasibility tolerance"},
    {"INFTOL", kParmReal, 0.001, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::INFTOL, "initial nonlinear feasibility tolerance"},
    {"FNFTOL", kParmReal, 1e-6, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::FNFTOL, "final nonlinear feasibility tolerance"},
    {"RELINT", kParmReal, 8e-6, 1e-32, 1.0, 0, 0, 0, nullptr, &TpoParmWork::RELINT, "relative integrality tolerance"},
    {"NOPTOL", kParmReal, 1e-7, 0.0, 1.0, 0, 0, 0, nullptr, &TpoParmWork::NOPTOL, "nonlinear optimality tolerance"},
    {"ITRSLW", kParmInt, 0.0, 0.0, 0.0, 5, 2, -1, &TpoParmWork::ITRSLW, nullptr, "iteration limit for slow progress"},
    {"DERCMP", kParmInt, 0.0, 0.0, 0.0, 0, 0, 4, &TpoParmWork::DERCMP, nullptr, "derivatives: 0 engine chooses, 1 backward analytic, 2 forward analytic, 3 central differences, 4 forward differences"},
    {"ITRLIM", kParmInt, 0.0, 0.0, 0.0, 0, 0, -1, &TpoParmWork::ITRLIM, nullptr, "iteration limit, 0 = none"},
    {"TIMLIM", kParmInt, 0.0, 0.0, 0.0, 0, 0, -1, &TpoParmWork::TIMLIM, nullptr, "solver time limit in seconds, 0 = none"},
    {"OBJCTS", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::OBJCTS, nullptr, "objective cuts, 1 yes, 0 no"},
    {"MXMEMB", kParmInt, 0.0, 0.0, 0.0, 32, 1, -1, &TpoParmWork::MXMEMB, nullptr, "work memory size in megabytes"},
    {"CUTAPP", kParmInt, 0.0, 0.0, 0.0, 2, 0, 2, &TpoParmWork::CUTAPP, nullptr, "cut application: 0 root only, 1 all nodes, 2 solver chooses"},
    {"ABSINT", kParmReal, 1e-6, 1e-32, 1.0, 0, 0, 0, nullptr, &TpoParmWork::ABSINT, "absolute integrality tolerance"},
    {"HEURIS", kParmInt, 0.0, 0.0, 0.0, 3, 0, 100, &TpoParmWork::HEURIS, nullptr, "integer heuristic level, 0 none to 100"},
    {"HURDLE", kParmSpecial, 0.0, 1.0, -1.0, 0, 0, 1, &TpoParmWork::HURDLEFLAG, &TpoParmWork::HURDLEVAL, "integer hurdle: a flag (0 = no hurdle, 1 = hurdle set) and a value; see below"},
    {"IPTOLA", kParmReal, 0.0, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::IPTOLA, "integer absolute optimality tolerance"},
    {"IPTOLR", kParmReal, 1e-5, 0.0, 1.0, 0, 0, 0, nullptr, &TpoParmWork::IPTOLR, "integer relative optimality tolerance"},
    {"TIM2RL", kParmInt, 0.0, 0.0, 0.0, 100, 0, -1, &TpoParmWork::TIM2RL, nullptr, "seconds before the integer relative optimality tolerance applies"},
    {"NODESL", kParmInt, 0.0, 0.0, 0.0, 0, 0, 3, &TpoParmWork::NODESL, nullptr, "node selection: 0 solver chooses, 1 depth first, 2 worst bound, 3 best bound"},
    {"LENPAG", kParmInt, 0.0, 0.0, 0.0, 0, 0, -1, &TpoParmWork::LENPAG, nullptr, "terminal page length, 0 = no paging"},
    {"LINLEN", kParmInt, 0.0, 0.0, 0.0, 85, 64, 800, &TpoParmWork::LINLEN, nullptr, "terminal line width"},
    {"TERSEO", kParmInt, 0.0, 0.0, 0.0, 0, 0, 3, &TpoParmWork::TERSEO, nullptr, "output level: 0 verbose, 1 terse, 2 errors only, 3 none"},
    {"STAWIN", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::STAWIN, nullptr, "show the status window (graphical host)"},
    {"SPLASH", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::SPLASH, nullptr, "show the start-up screen (graphical host)"},
    {"OROUTE", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::OROUTE, nullptr, "send output to the command window (graphical host)"},
    {"WNLINE", kParmInt, 0.0, 0.0, 0.0, 800, 200, -1, &TpoParmWork::WNLINE, nullptr, "most lines kept in the command window (graphical host)"},
    {"WNTRIM", kParmInt, 0.0, 0.0, 0.0, 400, 100, -1, &TpoParmWork::WNTRIM, nullptr, "lines kept after the command window is trimmed (graphical host)"},
    {"STABAR", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::STABAR, nullptr, "show the status bar (graphical host)"},
    {"FILFMT", kParmInt, 0.0, 0.0, 0.0, 1, 0, 2, &TpoParmWork::FILFMT, nullptr, "model file format of the graphical host: 0 plain text (.tpo), 1 rich document (.qx4), 2 solver-library text (.ztx)"},
    {"TOOLBR", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::TOOLBR, nullptr, "show the tool bar (graphical host)"},
    {"CHKDUP", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::CHKDUP, nullptr, "check for model names duplicated in data"},
    {"ECHOIN", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::ECHOIN, nullptr, "echo command input to the terminal"},
    {"ERRDLG", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::ERRDLG, nullptr, "send error messages to a dialog box (graphical host)"},
    {"USEPNM", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::USEPNM, nullptr, "allow set members to be used directly in formulas"},
    {"NSTEEP", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::NSTEEP, nullptr, "steepest-edge selection for nonlinear models"},
    {"NCRASH", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::NCRASH, nullptr, "crash to a good initial point for nonlinear models"},
    {"NSLPDR", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::NSLPDR, nullptr, "SLP search directions for nonlinear models"},
    {"SELCON", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::SELCON, nullptr, "selective constraint evaluation"},
    {"PRBLVL", kParmInt, 0.0, 0.0, 0.0, 0, 0, 7, &TpoParmWork::PRBLVL, nullptr, "integer probing level: 0 solver chooses, 1 none, 7 highest"},
    {"SOLVEL", kParmInt, 0.0, 0.0, 0.0, 0, 0, 3, &TpoParmWork::SOLVEL, nullptr, "linear solver: 0 solver chooses, 1 primal, 2 dual, 3 barrier"},
    {"REDUCE", kParmInt, 0.0, 0.0, 0.0, 2, 0, 2, &TpoParmWork::REDUCE, nullptr, "reduce linear models: 0 no, 1 yes, 2 solver chooses"},
    {"SCALEM", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::SCALEM, nullptr, "scale linear models, 1 yes, 0 no"},
    {"PRIMPR", kParmInt, 0.0, 0.0, 0.0, 0, 0, 2, &TpoParmWork::PRIMPR, nullptr, "primal pricing: 0 solver chooses, 1 devex, 2 partial"},
    {"DUALPR", kParmInt, 0.0, 0.0, 0.0, 0, 0, 4, &TpoParmWork::DUALPR, nullptr, "dual pricing: 0 solver chooses, 1 Dantzig, 2 steepest edge, 3 devex, 4 approximate devex"},
    {"DUALCO", kParmInt, 0.0, 0.0, 0.0, 1, 0, 3, &TpoParmWork::DUALCO, nullptr, "dual computations: 0 none, 1 prices, 2 prices and ranges, 3 prices of optimal solutions only"},
    {"RCMPSN", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::RCMPSN, nullptr, "use R/C type names when reading MPS files"},
    {"MREGEN", kParmInt, 0.0, 0.0, 0.0, 2, 0, 2, &TpoParmWork::MREGEN, nullptr, "model regeneration: 0 when the model changes, 1 when the model or its external data change, 2 always"},
    {"BRANDR", kParmInt, 0.0, 0.0, 0.0, 0, 0, 2, &TpoParmWork::BRANDR, nullptr, "branch direction: 0 both, 1 up, 2 down"},
    {"BRANPR", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::BRANPR, nullptr, "branch priority: 0 solver decides, 1 binary variables first"},
    {"CUTOFF", kParmReal, 1e-9, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::CUTOFF, "cut off solution values smaller than this"},
    {"STRONG", kParmInt, 0.0, 0.0, 0.0, 10, 0, -1, &TpoParmWork::STRONG, nullptr, "strong branching level"},
    {"REOPTB", kParmInt, 0.0, 0.0, 0.0, 0, 0, 3, &TpoParmWork::REOPTB, nullptr, "LP solver of warm starts in integer programs: 0 solver chooses, 1 primal, 2 dual, 3 barrier"},
    {"REOPTX", kParmInt, 0.0, 0.0, 0.0, 0, 0, 3, &TpoParmWork::REOPTX, nullptr, "LP solver of cold starts in integer programs: same codes"},
    {"MAXCTP", kParmInt, 0.0, 0.0, 0.0, 100, 0, -1, &TpoParmWork::MAXCTP, nullptr, "most cut passes at the top node"},
    {"RCTLIM", kParmReal, 0.75, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::RCTLIM, "relative cuts limit"},
    {"GUBCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::GUBCTS, nullptr, "GUB cuts"},
    {"FLWCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::FLWCTS, nullptr, "flow cuts"},
    {"LFTCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::LFTCTS, nullptr, "lift cuts"},
    {"PLOCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::PLOCTS, nullptr, "plant location cuts"},
    {"DISCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::DISCTS, nullptr, "disaggregation cuts"},
    {"KNPCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::KNPCTS, nullptr, "knapsack cover cuts"},
    {"LATCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::LATCTS, nullptr, "lattice cuts"},
    {"GOMCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::GOMCTS, nullptr, "Gomory cuts"},
    {"COFCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::COFCTS, nullptr, "coefficient reduction cuts"},
    {"GCDCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::GCDCTS, nullptr, "greatest common divisor cuts"},
    {"SCLRLM", kParmInt, 0.0, 0.0, 0.0, 1000, 0, -1, &TpoParmWork::SCLRLM, nullptr, "syntax colouring line limit (graphical host)"},
    {"SCLRDL", kParmInt, 0.0, 0.0, 0.0, 0, 0, -1, &TpoParmWork::SCLRDL, nullptr, "syntax colouring delay (graphical host)"},
    {"PRNCLR", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::PRNCLR, nullptr, "parenthesis colouring (graphical host)"},
    {"MULTIS", kParmInt, 0.0, 0.0, 0.0, 0, 0, -1, &TpoParmWork::MULTIS, nullptr, "multi-start attempts for nonlinear models, 0 solver chooses"},
    {"USEQPR", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::USEQPR, nullptr, "quadratic recognition"},
    {"GLOBAL", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::GLOBAL, nullptr, "global solver for nonlinear models"},
    {"LNRISE", kParmInt, 0.0, 0.0, 0.0, 0, 0, 3, &TpoParmWork::LNRISE, nullptr, "linearization: 0 solver chooses, 1 none, 2 math, 3 math and logic"},
    {"LNBIGM", kParmReal, 1e5, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::LNBIGM, "linearization big M"},
    {"LNDLTA", kParmReal, 1e-6, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::LNDLTA, "linearization delta"},
    {"BASCTS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::BASCTS, nullptr, "basis cuts"},
    {"MAXCTR", kParmInt, 0.0, 0.0, 0.0, 2, 0, -1, &TpoParmWork::MAXCTR, nullptr, "most cut passes in the tree"},
    {"HUMNTM", kParmInt, 0.0, 0.0, 0.0, 0, 0, -1, &TpoParmWork::HUMNTM, nullptr, "minimum heuristic time in seconds"},
    {"DECOMP", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::DECOMP, nullptr, "matrix decomposition"},
    {"GLBOPT", kParmReal, 1e-6, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::GLBOPT, "global solver optimality tolerance"},
    {"GLBDLT", kParmReal, 1e-7, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::GLBDLT, "global solver delta tolerance"},
    {"GLBVBD", kParmReal, 1e10, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::GLBVBD, "global solver variable bound limit"},
    {"GLBUBD", kParmInt, 0.0, 0.0, 0.0, 2, 0, 2, &TpoParmWork::GLBUBD, nullptr, "global solver bound use: 0 none, 1 all, 2 some"},
    {"GLBBRN", kParmInt, 0.0, 0.0, 0.0, 5, 0, 5, &TpoParmWork::GLBBRN, nullptr, "global solver branch selection"},
    {"GLBBXS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::GLBBXS, nullptr, "global solver box selection: 0 depth first, 1 worst bound"},
    {"GLBREF", kParmInt, 0.0, 0.0, 0.0, 3, 0, 3, &TpoParmWork::GLBREF, nullptr, "global solver reformulation: 0 none to 3 most"},
    {"SUBOUT", kParmInt, 0.0, 0.0, 0.0, 2, 0, 3, &TpoParmWork::SUBOUT, nullptr, "fixed-variable reduction: 0 no, 1 yes, 2 linear only for global and multi-start, 3 linear only"},
    {"NLPVER", kParmInt, 0.0, 0.0, 0.0, 0, 0, 2, &TpoParmWork::NLPVER, nullptr, "nonlinear solver version: 0 solver chooses, 1, 2"},
    {"DBGCLD", kParmInt, 0.0, 0.0, 0.0, 0, 0, 3, &TpoParmWork::DBGCLD, nullptr, "debug cold-start solver: 0 solver chooses, 1 primal, 2 dual, 3 barrier"},
    {"DBGWRM", kParmInt, 0.0, 0.0, 0.0, 0, 0, 3, &TpoParmWork::DBGWRM, nullptr, "debug warm-start solver: same codes"},
    {"LCRASH", kParmInt, 0.0, 0.0, 0.0, 1, 0, 2, &TpoParmWork::LCRASH, nullptr, "aggressive crashing for nonlinear models: 0 none to 2 high"},
    {"BCROSS", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::BCROSS, nullptr, "vertex crossover after the barrier solver"},
    {"LOWMEM", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::LOWMEM, nullptr, "favour less memory"},
    {"FILOUT", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::FILOUT, nullptr, "fill spreadsheet ranges and databases on output"},
    {"DBGLVL", kParmInt, 0.0, 0.0, 0.0, 15, 1, 15, &TpoParmWork::DBGLVL, nullptr, "debug output level: 1 little to 15 all"},
    {"UNARYM", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::UNARYM, nullptr, "unary minus priority: 1 high, 0 low"},
    {"LINEAR", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::LINEAR, nullptr, "assume the model is linear (saves memory)"},
    {"LOPTOL", kParmReal, 1e-7, 1e-16, -1.0, 0, 0, 0, nullptr, &TpoParmWork::LOPTOL, "linear optimality tolerance"},
    {"SECORD", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::SECORD, nullptr, "second-order derivatives"},
    {"NONNEG", kParmInt, 0.0, 0.0, 0.0, 1, 0, 1, &TpoParmWork::NONNEG, nullptr, "variables default to non-negative"},
    {"BIGMVL", kParmReal, 1e8, 10.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::BIGMVL, "big M coefficient magnitude for integer programs"},
    {"KILLSC", kParmInt, 0.0, 0.0, 0.0, 0, 0, 1, &TpoParmWork::KILLSC, nullptr, "stop scripts at iteration or time limits"},
    {"TATSLV", kParmInt, 0.0, 0.0, 0.0, 0, 0, -1, &TpoParmWork::TATSLV, nullptr, "time limit of @SOLVE in seconds, 0 = none"},
    {"KBESTS", kParmInt, 0.0, 0.0, 0.0, 1, 1, 64, &TpoParmWork::KBESTS, nullptr, "number of K-best integer solutions"},
    {"LCORES", kParmInt, 0.0, 0.0, 0.0, 1, 1, 4, &TpoParmWork::LCORES, nullptr, "number of concurrent LP solvers"},
    {"LCORE1", kParmInt, 0.0, 0.0, 0.0, 1, 1, 3, &TpoParmWork::LCORE1, nullptr, "method of concurrent LP solver 1: 1 primal, 2 dual, 3 barrier, 4 second primal"},
    {"LCORE2", kParmInt, 0.0, 0.0, 0.0, 2, 1, 4, &TpoParmWork::LCORE2, nullptr, "method of concurrent LP solver 2 (same codes)"},
    {"LCORE3", kParmInt, 0.0, 0.0, 0.0, 3, 1, 4, &TpoParmWork::LCORE3, nullptr, "method of concurrent LP solver 3 (same codes)"},
    {"LCORE4", kParmInt, 0.0, 0.0, 0.0, 4, 1, 4, &TpoParmWork::LCORE4, nullptr, "method of concurrent LP solver 4 (same codes)"},
    {"SCALEW", kParmReal, 1e12, 0.0, -1.0, 0, 0, 0, nullptr, &TpoParmWork::SCALEW, "coefficient ratio above which poor scaling is reported"},
    {"REFRAQ", kParmInt, 0.0, 0.0, -1.0, 0, 0, -1, &TpoParmWork::REFRAQ, nullptr, "basis refactorisation frequency in iterations, 0 solver chooses"},
    {"SPSMSZ", kParmInt, 0.0, 0.0, -1.0, 2, 1, -1, &TpoParmWork::SPSMSZ, nullptr, "default stochastic sample size per stage"},
    {"SPSCON", kParmInt, 0.0, 0.0, -1.0, 1, 0, 1, &TpoParmWork::SPSCON, nullptr, "sample continuous distributions only"},
    {"SPSEED", kParmInt, 0.0, 0.0, -1.0, 1031, 1, -1, &TpoParmWork::SPSEED, nullptr, "stochastic random number seed"},
    {"SPMTHD", kParmInt, 0.0, 0.0, -1.0, 0, 0, 3, &TpoParmWork::SPMTHD, nullptr, "stochastic solution method: 0 solver chooses, 1 DTQ, 2 NBD, 3 ALD"},
    {"SPXVAL", kParmInt, 0.0, 0.0, -1.0, 1, 0, 1, &TpoParmWork::SPXVAL, nullptr, "compute all stochastic expected values"},
    {"SPMAXS", kParmInt, 0.0, 0.0, -1.0, 40000, -1, -1, &TpoParmWork::SPMAXS, nullptr, "most scenarios before automatic sampling, -1 = no limit"},
    {"PRECIS", kParmInt, 0.0, 0.0, -1.0, 7, 1, 17, &TpoParmWork::PRECIS, nullptr, "digits of precision in standard reports"},
    {"LOOPOP", kParmInt, 0.0, 0.0, -1.0, 0, 0, 1, &TpoParmWork::LOOPOP, nullptr, "loop optimisation during compilation"},
    {"HEUCUT", kParmInt, 0.0, 0.0, -1.0, 0, 0, 2, &TpoParmWork::HEUCUT, nullptr, "heuristics cutoff: 0 solver chooses, 1 time, 2 iterations"},
};
// clang-format on

void PARMDEFAULTS(TPOTYPE *tpo) {
  // Row 0 is a blank placeholder, so that parameter numbers start at 1 and 0 can mean "not found".
  for (int32_t k = 1; k <= kNumParms; ++k) {
    // Both halves are written whatever the type is. For an integer or real parameter the other
    // half is merely a filler, but HURDLE needs both: its flag goes back to 0 and its value to
    // 0.0.
    tpo->PARMIVAL[k] = PARMTABLE[k].idef;
    tpo->PARMDVAL[k] = PARMTABLE[k].rdef;
  }
  // Until this call the work fields still hold the former values.
  PARMAPPLY(tpo);
}

// Puts one parameter back to its default. The number is the table row, as PARMFIND delivers it.
void PARMRESET(TPOTYPE *tpo, const int32_t *number) {
  int32_t k = *number;
  // A number outside the table, including the 0 of a failed search, resets nothing, and it is kept
  // from indexing the arrays.
  if (k >= 1 && k <= kNumParms) {
    tpo->PARMIVAL[k] = PARMTABLE[k].idef;
    tpo->PARMDVAL[k] = PARMTABLE[k].rdef;
  }
  // This runs even when the number was out of range, and it copies all parameters, not just the
  // one that was reset. A work field that was changed directly falls back to its stored value
  // here.
  PARMAPPLY(tpo);
}

// Copies the stored values to the work fields named by the table. No limits are tested, so whoever
// fills PARMIVAL and PARMDVAL has to have tested them. Running it twice in a row gives the same
// result as running it once.
void PARMAPPLY(TPOTYPE *tpo) {
  for (int32_t k = 1; k <= kNumParms; ++k) {
    const PARMENTRY &p = PARMTABLE[k];
    // The pointers to members decide which half is copied, not the type: an integer row has no
    // dwork and a real row no iwork. HURDLE has both, so its flag and value move together. A new
    // row needs the pointer that suits its type, or its stored value reaches no work field.
    if (p.iwork != nullptr) tpo->*p.iwork = tpo->PARMIVAL[k];
    if (p.dwork != nullptr) tpo->*p.dwork = tpo->PARMDVAL[k];
  }
}

// The inverse of PARMAPPLY: the work fields overwrite the stored values. Calling it after a stored
// value was changed but not yet applied would lose that change.
void PARMGATHER(TPOTYPE *tpo) {
  for (int32_t k = 1; k <= kNumParms; ++k) {
    const PARMENTRY &p = PARMTABLE[k];
    // The value is taken as it stands, without a test against the row's limits.
    if (p.iwork != nullptr) tpo->PARMIVAL[k] = tpo->*p.iwork;
    if (p.dwork != nullptr) tpo->PARMDVAL[k] = tpo->*p.dwork;
  }
}

// Searches the table from the top and gives the row number, or 0 when no name matches. The
// comparison is case-sensitive and the table is in upper case, so the caller must have converted
// the name. The state record is not used, hence the unnamed argument.
void PARMFIND(const TPOTYPE *, const char *name, int32_t *number) {
  *number = 0;
  for (int32_t k = 1; k <= kNumParms; ++k) {
    // All six characters count: LCORE1 to LCORE4 differ in the last one alone. memcmp does not
    // stop at a NUL, so a shorter name has to be padded by the caller to six characters.
    if (std::memcmp(PARMTABLE[k].name, name, 6) == 0) {
      *number = k;
      return;
    }
  }
}

// Both limits are included. LINLEN takes 64 and 800 but refuses 63 and 801. TIMLIM, with limits 0
// and -1, takes 0 up to MAXINT and refuses -1, because the lower limit is used as written.
bool acceptsIntegerValue(const PARMENTRY &p, int32_t value) {
  return value >= p.ilo && value <= integerUpper(p);
}

// A value that is not a number fails both comparisons and is refused.
bool acceptsRealValue(const TPOTYPE *tpo, const PARMENTRY &p, double value) {
  // The limits are included here too: RELINT runs from 1e-32 to 1.0, so 1.0 is accepted and 0.0 is
  // refused. For ILFTOL, whose upper limit is -1.0, the bound is BIGNUM.
  return value >= p.rlo && value <= realUpper(tpo, p);
}

// Reports a refused value for row k and changes no parameter. The row number is used as an index
// without a test, so it must lie in 1..kNumParms.
void refuseParameterValue(TPOTYPE *tpo, int32_t k) {
  const PARMENTRY &p = PARMTABLE[k];
  // The message routine gets its arguments through the state record, so these fields must be
  // filled before showMessage is called. Slot 0 of both arrays is left alone.
  tpo->MSGINT[1] = k;
  tpo->MSGINT[2] = p.type;
  tpo->MSGINT[3] = p.ilo;
  // The limits go in as the table has them, so an open upper limit arrives as -1 and not as MAXINT
  // or BIGNUM.
  tpo->MSGINT[4] = p.ihi;
  tpo->MSGDBL[1] = p.rlo;
  tpo->MSGDBL[2] = p.rhi;
  // The caller's value itself is not among the arguments stored here; only the row, its type and
  // its limits are.
  showMessage(tpo, kBadValueMessage);
  outputBlankLine(tpo, tpo->OUTUNIT);
}

// Shows the message for a name that is not in the table. The name may have any length, since it
// carries its own size.
void showUnknownParameter(TPOTYPE *tpo, std::string_view name) {
  // The field is blanked first, so that nothing of an earlier, longer text remains behind the
  // name. It ends up padded with blanks, without a NUL.
  std::memset(tpo->MSGTEXT2, ' ', sizeof tpo->MSGTEXT2);
  // A name longer than the field is cut to the field's size instead of running past its end.
  std::memcpy(tpo->MSGTEXT2, name.data(), std::min(name.size(), sizeof tpo->MSGTEXT2));
  showMessage(tpo, kUnknownNameMessage);
}

// Sets one parameter by name, or all of them to their defaults. A new value is stored only after
// the name and the value have both passed their tests, so an unknown name or a refused value
// leaves every parameter as it was.
void PARMSET(TPOTYPE *tpo, const char *name, const int32_t *ivalue, const double *rvalue,
             int32_t *status) {
  // This test has to come before the search, which would report the word as an unknown name. The
  // two values are not read in this case.
  if (std::string_view(name, kNameLength) == kDefaultsWord) {
    PARMDEFAULTS(tpo);
    *status = kParmSetDone;
    return;
  }
  int32_t k = 0;
  PARMFIND(tpo, name, &k);
  // Set for an unknown name as well, where it is 0, and before any message is shown. After a
  // successful call it still holds the number of the parameter that was set.
  tpo->MSGINT[1] = k;
  if (k == 0) {
    showUnknownParameter(tpo, std::string_view(name, kNameLength));
    *status = kParmSetUnknown;
    return;
  }
  const PARMENTRY &p = PARMTABLE[k];
  bool accepted = true;
  // The type decides which argument is read. An integer parameter never reads *rvalue and a real
  // one never reads *ivalue, here or when the value is stored below; a special parameter reads
  // both.
  if (p.type == kParmInt) {
    accepted = acceptsIntegerValue(p, *ivalue);
  } else if (p.type == kParmReal) {
    accepted = acceptsRealValue(tpo, p, *rvalue);
  } else {
    // For the special type, *ivalue is a flag, and anything but 0 or 1 is refused.
    accepted = *ivalue == 0 || *ivalue == 1;
  }
  // Nothing has been stored yet, so the former value stays in force after the message.
  if (!accepted) {
    refuseParameterValue(tpo, k);
    *status = kParmSetRefused;
    return;
  }
  // The conditions exclude the opposite type instead of naming their own, so a special parameter
  // passes both. HURDLE with flag 1 and value 250.0 stores 1 in PARMIVAL and 250.0 in PARMDVAL,
  // whereas LINLEN stores just its integer.
  if (p.type != kParmReal) tpo->PARMIVAL[k] = *ivalue;
  if (p.type != kParmInt) tpo->PARMDVAL[k] = *rvalue;
  *status = kParmSetDone;
  // Makes the new value effective in the work fields. The other parameters are copied again too,
  // which overwrites work fields changed since the last PARMGATHER.
  PARMAPPLY(tpo);
}
