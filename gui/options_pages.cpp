/*
 * Describes the nine options pages as constant tables and defines the page classes that hand them
 * to COptionsPage. Small builder functions make the field entries, the tables arrange them in
 * groups and columns, and the base class builds, loads, checks and stores the controls from them.
 * The order of entries carries meaning: a combo item's position gives the stored number, and
 * validationOrder decides which bad field is reported first. Two pages add code of their own, one
 * to update the main window on store and one to enable the core choices.
 */
#include "gui/options_pages.h"

#include <QComboBox>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "gui/options_context.h"
#include "gui/status_window.h"

namespace {

using Kind = OptionFieldKind;
using Text = OptionFieldText;

// Dialogs' help topics are 131,072 + the dialog's number.
constexpr int kDialogHelpBase = 131072;

// These shared lists must stand above the tables that copy them, because objects in one source
// file are initialised in the order of their definitions. The position is the stored value, so
// "Dual" is 2 here; sorting the texts or inserting one would change the meaning of values already
// stored.
const std::vector<const char *> kSolverChoices = {"Solver Decides", "Primal", "Dual", "Barrier"};
const std::vector<const char *> kTarpoChoices = {"TARPO Decides", "Primal", "Dual", "Barrier"};
// Used with an offset of 1, so "Primal1" stores 1 and "Primal2" stores 4.
const std::vector<const char *> kCoreChoices = {"Primal1", "Dual", "Barrier", "Primal2"};

// The label becomes the text of the box itself, so the form gets no separate label for it. Members
// not named in the braces keep the defaults of OptionFieldInfo; those that are named must follow
// its order of declaration.
OptionFieldInfo check(int parameter, const char *label, const char *name) {
  return {.kind = Kind::kCheck, .parameter = parameter, .label = label, .objectName = name};
}

// The stored value is the item's position plus `indexOffset`. The vector holds bare pointers, so
// the texts must live as long as the table, which string literals do.
OptionFieldInfo combo(int parameter, const char *label, const char *name,
                      std::vector<const char *> items, int indexOffset = 0) {
  return {.kind = Kind::kCombo,
          .parameter = parameter,
          .label = label,
          .objectName = name,
          .items = std::move(items),
          .indexOffset = indexOffset};
}

// An integer typed by hand, without spin buttons or stepping keys.
OptionFieldInfo intField(int parameter, const char *label, const char *name,
                         Text text = Text::kPlain) {
  return {
      .kind = Kind::kInt, .parameter = parameter, .label = label, .objectName = name, .text = text};
}

// `text` and `noneValue` act at different moments: `text` decides how a loaded value shows,
// `noneValue` what a spin step reads and writes as "None". A field with kNoneUpToZero and 0 shows
// "None" for a stored 0 and again when a step comes down to 0.
OptionFieldInfo spinField(int parameter, const char *label, const char *name,
                          Text text = Text::kPlain, std::optional<int> noneValue = {}) {
  return {.kind = Kind::kInt,
          .parameter = parameter,
          .label = label,
          .objectName = name,
          .text = text,
          .spin = true,
          .noneValue = noneValue};
}

// It sets no `noneValue`, since the page turns a name into its number before a step and back
// afterwards. With `renameTyped` false a typed 0 stays "0" when the user leaves the field, though
// a step or a reload still shows its name; with true the name appears on leaving.
OptionFieldInfo namedSpinField(int parameter, const char *label, const char *name,
                               std::vector<OptionNamedValue> names, bool renameTyped) {
  return {.kind = Kind::kInt,
          .parameter = parameter,
          .label = label,
          .objectName = name,
          .text = Text::kNamed,
          .names = std::move(names),
          .renameTyped = renameTyped,
          .spin = true};
}

// Of the text forms, a real field heeds only kNoneAtZero; with any other the number shows in "%g"
// form.
OptionFieldInfo realField(int parameter, const char *label, const char *name,
                          Text text = Text::kPlain) {
  return {.kind = Kind::kReal,
          .parameter = parameter,
          .label = label,
          .objectName = name,
          .text = text};
}

// The file format buttons do not store their positions: the first stores 1, the second 0 and the
// third 2, so a change to the button order must be made in radioValues as well. Output levels do
// store their positions, from 0 for "Verbose" to 3 for "Nothing". Checking starts with the page
// length rather than at the top left: if both the line limit and the precision are bad, the
// precision is the field returned.
const OptionPageInfo kInterfacePage = {
    "Interface",
    "interfacePage",
    kDialogHelpBase + 158,
    {
        {nullptr,
         0,
         {check(kERRDLG, "Errors in Dialogs", "errorsInDialogs"),
          check(kFILOUT, "Fill Out Ranges", "fillOutRanges"),
          check(kSPLASH, "Splash Screen", "splashScreen"),
          check(kSTABAR, "Status Bar", "statusBar"),
          check(kSTAWIN, "Status Window", "statusWindow"), check(kTOOLBR, "Toolbar", "toolbar"),
          combo(kTERSEO, "Output Level:", "outputLevel",
                {"Verbose", "Terse", "Errors Only", "Nothing"})}},
        {"&File Format:",
         0,
         {{.kind = Kind::kRadio,
           .parameter = kFILFMT,
           .label = nullptr,
           .objectName = "fileFormat",
           .items = {"qx4 (extended)", "tpo (text only)", "ztx (ZUNKA)"},
           .radioValues = {1, 0, 2}}}},
        {"&Syntax Coloring",
         0,
         {intField(kSCLRLM, "Line Limit:", "lineLimit"), intField(kSCLRDL, "Delay:", "delay"),
          check(kPRNCLR, "Paren Match", "parenMatch")}},
        {"Solution &Display:",
         1,
         {realField(kCUTOFF, "Show as 0:", "showAsZero", Text::kNoneAtZero),
          spinField(kPRECIS, "Precision:", "precision")}},
        {"&Command Window:",
         1,
         {check(kOROUTE, "Send Reports to Command Window", "sendReports"),
          check(kECHOIN, "Echo Input", "echoInput")}},
        {"Line Count Limits:",
         1,
         {spinField(kWNLINE, "Maximum:", "lineCountMaximum"),
          spinField(kWNTRIM, "Minimum:", "lineCountMinimum")}},
        {"Page Size Limits:",
         1,
         {spinField(kLENPAG, "Length:", "pageLength", Text::kNoneAtZero, 0),
          spinField(kLINLEN, "Width:", "pageWidth", Text::kNoneAtZero)}},
    },
    {kLENPAG, kLINLEN, kPRECIS, kWNLINE, kWNTRIM, kSCLRLM, kCUTOFF, kSCLRDL},
};

// The debugger level has an offset of 1 so that the number in the text is the number stored:
// "1-Min" at index 0 stores 1 and "15-Max" at index 14 stores 15. The two start solvers share one
// list and have no offset, so "Solver Decides" stores 0. The limits in this table show "None" for
// 0 and for anything below it.
const OptionPageInfo kGeneralPage = {
    "General Solver",
    "generalPage",
    kDialogHelpBase + 1542,
    {
        {"&Debugger:",
         0,
         {combo(kDBGLVL, "O&utput Level:", "debugOutputLevel",
                {"1-Min", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                 "15-Max"},
                1),
          combo(kDBGCLD, "Cold Start Sol&ver:", "debugColdStart", kSolverChoices),
          combo(kDBGWRM, "&Warm Start Solver:", "debugWarmStart", kSolverChoices)}},
        {"Runtime Limits:",
         0,
         {spinField(kITRLIM, "&Iterations:", "iterationLimit", Text::kNoneUpToZero, 0),
          spinField(kTIMLIM, "&Time (sec):", "timeLimit", Text::kNoneUpToZero, 0)}},
        {"Dua&l Computations:",
         0,
         {combo(kDUALCO, nullptr, "dualComputations",
                {"None", "Prices", "Prices & Ranges", "Prices, Opt Only"})}},
        {"@SOLVE Time Limit:",
         1,
         {spinField(kTATSLV, "Time (sec):", "solveTimeLimit", Text::kNoneUpToZero, 0),
          check(kKILLSC, "Kill scripts on limit", "killScripts")}},
        {nullptr,
         1,
         {check(kNONNEG, "Variables assumed &non-negative", "nonNegative"),
          check(kRCMPSN, "Use &R/C format names for MPS I/O", "rcNames")}},
        {"Scaling Warning Threshold:", 1, {realField(kSCALEW, nullptr, "scalingWarning")}},
    },
    {kITRLIM, kTIMLIM, kTATSLV, kSCALEW},
};

// "Solver Decides" is not the same number throughout: it is 0 for the method and the pricing but 2
// for the model reduction, where 0 and 1 are "Off" and "On". The cores list has an offset of 1, so
// "Off" stores 1 and "4" stores 4. Core 1 offers three solvers where the others offer four; a
// stored 4 would leave its box blank, and a blank box is not written back. The final feasibility
// tolerance is checked before the initial one, the reverse of their places on the page.
const OptionPageInfo kLinearPage = {
    "Linear Solver",
    "linearPage",
    kDialogHelpBase + 160,
    {
        {"&Method:",
         0,
         {combo(kSOLVEL, nullptr, "method",
                {"Solver Decides", "Primal Simplex", "Dual Simplex", "Barrier"})}},
        {"Model &Reduction:",
         0,
         {combo(kREDUCE, nullptr, "modelReduction", {"Off", "On", "Solver Decides"})}},
        {"&Initial Linear Feasibility Tol:",
         0,
         {realField(kILFTOL, nullptr, "initialLinearFeasibility")}},
        {"&Final Linear Feasibility Tol:",
         0,
         {realField(kFLFTOL, nullptr, "finalLinearFeasibility")}},
        {"&Linear Optimality Tolerance:", 0, {realField(kLOPTOL, nullptr, "linearOptimality")}},
        {"&Basis Refactor Frequency:",
         0,
         {namedSpinField(kREFRAQ, nullptr, "refactorFrequency", {{"Solver Decides", 0}}, false)}},
        {"&Pricing Strategies:",
         1,
         {combo(kPRIMPR, "Primal Solver:", "primalPricing", {"Solver Decides", "Devex", "Partial"}),
          combo(kDUALPR, "Dual Solver:", "dualPricing",
                {"Solver Decides", "Dantzig", "Steepest-edge", "Devex", "Approx Devex"})}},
        {"Multi-&Core:",
         1,
         {combo(kLCORES, "Cores to Use:", "coresToUse", {"Off", "2", "3", "4"}, 1),
          combo(kLCORE1, "Core 1:", "core1", {"Primal1", "Dual", "Barrier"}, 1),
          combo(kLCORE2, "Core 2:", "core2", kCoreChoices, 1),
          combo(kLCORE3, "Core 3:", "core3", kCoreChoices, 1),
          combo(kLCORE4, "Core 4:", "core4", kCoreChoices, 1)}},
        {nullptr,
         1,
         {check(kBCROSS, "&Barrier Crossover", "barrierCrossover"),
          check(kDECOMP, "Matrix D&ecomposition", "matrixDecomposition"),
          check(kSCALEM, "&Scale Model", "scaleModel")}},
    },
    {kFLFTOL, kILFTOL, kLOPTOL, kREFRAQ},
};

// Fields with a null label take their caption from the group's title, which is why most groups on
// the left hold a single field. The strategies are independent check boxes, each with a parameter
// of its own that stores 0 or 1. The version list stores its position, so "Ver 1.0" is 1 and "Ver
// 2.0" is 2, with 0 left for the solver's choice.
const OptionPageInfo kNonlinearPage = {
    "Nonlinear Solver",
    "nonlinearPage",
    kDialogHelpBase + 161,
    {
        {"&Initial Nonl Feasibility Tol:",
         0,
         {realField(kINFTOL, nullptr, "initialNonlinearFeasibility")}},
        {"&Final Nonl Feasibility Tol:",
         0,
         {realField(kFNFTOL, nullptr, "finalNonlinearFeasibility")}},
        {"&Nonlinear Optimality Tol:", 0, {realField(kNOPTOL, nullptr, "nonlinearOptimality")}},
        {"S&low Progress Iteration Limit:", 0, {spinField(kITRSLW, nullptr, "slowProgressLimit")}},
        {"N&onlinear Solver Version:",
         0,
         {combo(kNLPVER, nullptr, "nonlinearVersion", {"Solver Decides", "Ver 1.0", "Ver 2.0"})}},
        {"&Strategies:",
         1,
         {check(kNCRASH, "Crash Initial Solution", "crashInitialSolution"),
          check(kUSEQPR, "Quadratic Recognition", "quadraticRecognition"),
          check(kSELCON, "Selective Constraint Eval", "selectiveConstraintEval"),
          check(kNSLPDR, "SLP Directions", "slpDirections"),
          check(kNSTEEP, "Steepest Edge", "steepestEdge")}},
        {"&Derivatives:",
         1,
         {combo(kDERCMP, "First Order:", "firstOrder",
                {"Solver Decides", "Backward Analytical", "Forward Analytical",
                 "Central Differences", "Forward Differences"}),
          check(kSECORD, "Use Second Order", "secondOrder")}},
    },
    {kFNFTOL, kINFTOL, kNOPTOL, kITRSLW},
};

// The probing list needs no offset although its texts carry numbers: "Solver Decides" takes index
// 0, so "1 - None" falls on 1 and "7 - Highest" on 7. Cut application puts the solver's choice
// last, at 2, while the cutoff criterion puts it first, at 0. Each cut type has its own parameter,
// so a new type takes a new line and leaves the others alone. The pass limits are checked first,
// ahead of the heuristics fields that stand above them.
const OptionPageInfo kPresolvePage = {
    "Integer Pre-Solver",
    "presolvePage",
    kDialogHelpBase + 201,
    {
        {"&Heuristics",
         0,
         {spinField(kHEURIS, "Level:", "heuristicsLevel"),
          combo(kHEUCUT, "Cutoff Criterion:", "cutoffCriterion",
                {"Solver Decides", "Time", "Iterations"}),
          spinField(kHUMNTM, "Min Seconds:", "minSeconds")}},
        {"Constraint &Cuts:",
         0,
         {combo(kCUTAPP, "Application:", "cutApplication",
                {"Root Only", "All Nodes", "Solver Decides"}),
          realField(kRCTLIM, "Relative Limit:", "relativeLimit")}},
        {"&Max Passes:",
         0,
         {spinField(kMAXCTP, "Root:", "rootPasses"), spinField(kMAXCTR, "Tree:", "treePasses")}},
        {nullptr,
         0,
         {combo(kPRBLVL, "&Probing Level:", "probingLevel",
                {"Solver Decides", "1 - None", "2 - Lowest", "3", "4", "5", "6", "7 - Highest"})}},
        {"&Types:",
         1,
         {check(kBASCTS, "Basis", "basisCuts"),
          check(kCOFCTS, "Coefficient Reduction", "coefficientCuts"),
          check(kDISCTS, "Disaggregation", "disaggregationCuts"),
          check(kFLWCTS, "Flow Cover", "flowCoverCuts"), check(kGCDCTS, "GCD", "gcdCuts"),
          check(kGOMCTS, "Gomory", "gomoryCuts"), check(kGUBCTS, "GUB", "gubCuts"),
          check(kKNPCTS, "Knapsack Cover", "knapsackCuts"),
          check(kLATCTS, "Lattice", "latticeCuts"), check(kLFTCTS, "Lifting", "liftingCuts"),
          check(kOBJCTS, "Objective", "objectiveCuts"),
          check(kPLOCTS, "Plant Location", "plantLocationCuts")}},
    },
    {kMAXCTP, kMAXCTR, kHUMNTM, kHEURIS, kRCTLIM},
};

// The hurdle is written out in full because no builder makes its kind. It is the one field whose
// parameter uses both the integer, as a flag, and the real, as the value, and it comes first in
// the checking order. The two LP solver boxes share a list, so an item added there appears in
// both. Node selection stores positions, which makes "Worst Bound" 2 and "Best Bound" 3.
const OptionPageInfo kIntegerPage = {
    "Integer Solver",
    "integerPage",
    kDialogHelpBase + 162,
    {
        {"&Branching:",
         0,
         {combo(kBRANDR, "Direction:", "branchDirection", {"Both", "Up", "Down"}),
          combo(kBRANPR, "Priority:", "branchPriority", {"TARPO Decides", "Binary"})}},
        {"&Integrality:",
         0,
         {realField(kABSINT, "Absolute Integrality:", "absoluteIntegrality", Text::kNoneAtZero),
          realField(kRELINT, "Relative Integrality:", "relativeIntegrality"),
          realField(kBIGMVL, "BigM Threshold:", "bigMThreshold")}},
        {"&LP Solver:",
         0,
         {combo(kREOPTB, "Warm Start:", "warmStart", kTarpoChoices),
          combo(kREOPTX, "Cold Start:", "coldStart", kTarpoChoices)}},
        {"O&ptimality:",
         1,
         {realField(kIPTOLA, "Absolute:", "absoluteOptimality"),
          realField(kIPTOLR, "Relative:", "relativeOptimality"),
          intField(kTIM2RL, "Time to Relative:", "timeToRelative")}},
        {"&Tolerances:",
         1,
         {{.kind = Kind::kHurdle, .parameter = kHURDLE, .label = "Hurdle:", .objectName = "hurdle"},
          combo(kNODESL, "Node Selection:", "nodeSelection",
                {"TARPO Decides", "Depth First", "Worst Bound", "Best Bound"}),
          intField(kSTRONG, "Strong Branch:", "strongBranch")}},
        {"&K-Best Solutions:", 1, {spinField(kKBESTS, "Desired Number:", "desiredNumber")}},
    },
    {kHURDLE, kIPTOLA, kIPTOLR, kRELINT, kABSINT, kBIGMVL, kTIM2RL, kSTRONG, kKBESTS},
};

// "Worst Bound" is 1 in the box selection here but 2 in the node selection of the integer page, so
// the two lists cannot be shared. The attempts field names two of its values: typing 1 and leaving
// the field shows "Off", 0 shows "Solver Decides", and 5 stays a number. Its renaming waits until
// the field is left, so 15 can be typed through its first digit. The attempts are checked first,
// although they stand last on the page.
const OptionPageInfo kGlobalPage = {
    "Global Solver",
    "globalPage",
    kDialogHelpBase + 205,
    {
        {"&Global Solver Options", 0, {check(kGLOBAL, "Use Global Solver", "useGlobalSolver")}},
        {"Variable Upper Bound:",
         0,
         {realField(kGLBVBD, "Value:", "boundValue"),
          combo(kGLBUBD, "Application:", "boundApplication", {"None", "All", "Selected"})}},
        {"Tolerances:",
         0,
         {realField(kGLBOPT, "Optimality:", "globalOptimality"),
          realField(kGLBDLT, "Delta:", "globalDelta")}},
        {"Strategies:",
         1,
         {combo(kGLBBRN, "Branching:", "globalBranching",
                {"Abs Width", "Local Width", "Global Width", "Global Dist", "Abs Violation",
                 "Rel Violation"}),
          combo(kGLBBXS, "Box Selection:", "boxSelection", {"Depth First", "Worst Bound"}),
          combo(kGLBREF, "Reformulation:", "reformulation", {"None", "Low", "Medium", "High"})}},
        {"&Multistart Solver:",
         1,
         {namedSpinField(kMULTIS, "Attempts:", "attempts", {{"Solver Decides", 0}, {"Off", 1}},
                         true)}},
    },
    {kMULTIS, kGLBVBD, kGLBOPT, kGLBDLT},
};

// The word "None" has three readings in this table. In the memory limit it is how 0 or less shows;
// in the variable reduction list it is an ordinary item that stores 0; in the degree list it is an
// item that stores 1. "Always" differs as well, being 1 for the reduction and 2 for the
// regeneration. The last group is in column 2, so its long check box texts run below both columns
// instead of widening one of them.
const OptionPageInfo kGeneratePage = {
    "Model Generator",
    "generatorPage",
    kDialogHelpBase + 211,
    {
        {"Generator &Memory Limit (MB):",
         0,
         {spinField(kMXMEMB, nullptr, "memoryLimit", Text::kNoneUpToZero, 0)}},
        {"Unary Minus &Priority:",
         0,
         {{.kind = Kind::kRadio,
           .parameter = kUNARYM,
           .label = nullptr,
           .objectName = "unaryMinus",
           .items = {"Low", "High"},
           .radioValues = {0, 1}}}},
        {"Fi&xed Var Reduction:",
         0,
         {combo(kSUBOUT, nullptr, "fixedVarReduction",
                {"None", "Always", "Always, but linear only with global and multi",
                 "Linear rows only"})}},
        {"Mod&el Regeneration:",
         0,
         {combo(kMREGEN, nullptr, "modelRegeneration",
                {"Only when text changes", "When text changes or with external references",
                 "Always"})}},
        {"Lineari&zation:",
         1,
         {combo(kLNRISE, "&Degree:", "linearizationDegree",
                {"Solver Decides", "None", "Math Only", "Math and Logical"}),
          realField(kLNBIGM, "&Big M:", "linearizationBigM"),
          realField(kLNDLTA, "Delt&a:", "linearizationDelta")}},
        {nullptr,
         2,
         {check(kUSEPNM, "Allow &unrestricted use of primitive set member names",
                "primitiveSetNames"),
          check(kLINEAR, "Assume model is &linear", "assumeLinear"),
          check(kCHKDUP, "Check for duplicate &names in data and model", "checkDuplicates"),
          check(kLOWMEM, "Minimize memor&y usage", "minimizeMemory"),
          check(kLOOPOP, "Loop optimization", "loopOptimization")}},
    },
    {kMXMEMB, kLNBIGM, kLNDLTA},
};

// The scenario limit gives the name "None" to -1, not to 0. Names are looked up before none words,
// so the typed word reads as -1 and passes the check as a name, and a typed -1 turns into "None"
// when the user leaves the field. Without the name the same word would read as 0. Sample size and
// seed have no none value and show as plain decimals.
const OptionPageInfo kSpPage = {
    "SP Solver",
    "spPage",
    kDialogHelpBase + 1544,
    {
        {"Sampling",
         0,
         {spinField(kSPSMSZ, "Default Sample Size/Stage:", "sampleSize"),
          spinField(kSPSEED, "Random Generator Seed:", "randomSeed"),
          check(kSPSCON, "Sample continuous only", "sampleContinuous")}},
        {nullptr,
         1,
         {combo(kSPMTHD, "SP Solver Method:", "spMethod",
                {"Solver Decides", "Deterministic Equivalent", "Nested Benders",
                 "Augmented Lagrangian"}),
          namedSpinField(kSPMAXS, "Max Scenarios Limit:", "maxScenarios", {{"None", -1}}, true),
          check(kSPXVAL, "Calculate all expected value statistics", "expectedValueStatistics")}},
    },
    {kSPSMSZ, kSPSEED, kSPMAXS},
};

}  // namespace

// The base constructor builds the controls from the table and keeps a reference to it; the table
// has static storage, so it outlives any page made after start-up.
COptInterfaceDlg::COptInterfaceDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kInterfacePage, context, parent) {}

// The bars follow their boxes at once; the status window is only ever hidden here, since it
// shows itself when a run starts.
void COptInterfaceDlg::ApplySideEffects() {
  const OptionsSheetContext &services = context();
  if (QMainWindow *frame = services.frame) {
    // Limits the search to bars that belong to the main window itself; a toolbar inside a child
    // window or a panel keeps its own visibility.
    const auto direct = Qt::FindDirectChildrenOnly;
    if (auto *bar = frame->findChild<QStatusBar *>(QString(), direct)) {
      // Reads the check box, not the engine, because StoreToEngine calls this before it sends the
      // new record. The lookup may be dereferenced since the interface table holds the parameter;
      // taking the field out of the table would make this a null access. Visibility is set on
      // every store, so a bar hidden by other means comes back if its box is checked.
      bar->setVisible(valueOf(*fieldOf(kSTABAR)) != 0);
    }
    // One check box governs all the toolbars of the main window together.
    for (QToolBar *bar : frame->findChildren<QToolBar *>(QString(), direct)) {
      bar->setVisible(valueOf(*fieldOf(kTOOLBR)) != 0);
    }
  }
  if (services.statusWindow && valueOf(*fieldOf(kSTAWIN)) == 0 &&
      services.statusWindow->isVisible()) {
    services.statusWindow->hide();
  }
  // An optional service, called on every store of this page whether or not a colouring field was
  // changed.
  if (services.recolourTopEditor) services.recolourTopEditor();
}

COptGeneralDlg::COptGeneralDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kGeneralPage, context, parent) {}

COptLinearDlg::COptLinearDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kLinearPage, context, parent) {}

// Core k is chosen only when at least k cores are used ("Off" is one); a disabled choice keeps
// its value and is stored all the same.
void COptLinearDlg::UpdateDependentControls() {
  // The base class calls this after a load and after each change, so the boxes follow the cores
  // list at once. The value read is the stored number, not the index: "Off" gives 1 and "3" gives
  // 3.
  const int cores = valueOf(*fieldOf(kLCORES));
  const int choices[] = {kLCORE1, kLCORE2, kLCORE3, kLCORE4};
  for (int k = 1; k <= 4; ++k) {
    // The lower bound of 2 keeps core 1 disabled when the list says "Off": with 1 core no box is
    // enabled, with 2 the first two are, with 3 the first three. Without it, core 1 would stay
    // open at a value of 1.
    fieldOf(choices[k - 1])->combo->setEnabled(cores >= std::max(k, 2));
  }
}

// The constructors from here down just pick a table; a change to what such a page shows or stores
// is made in the table, not here.
COptionsNlDlg::COptionsNlDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kNonlinearPage, context, parent) {}

COptPresolveDlg::COptPresolveDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kPresolvePage, context, parent) {}

COptIntegerDlg::COptIntegerDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kIntegerPage, context, parent) {}

COptGlobalDlg::COptGlobalDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kGlobalPage, context, parent) {}

COptGenerateDlg::COptGenerateDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kGeneratePage, context, parent) {}

COptSpDlg::COptSpDlg(const OptionsSheetContext &context, QWidget *parent)
    : COptionsPage(kSpPage, context, parent) {}
