// The full solution report and the two exports that write solution files.
//
// Layout of the report (every line of the header and the parts starts with "*"):
//   header        a rule, "SOLUTION REPORT", the library's version and build texts, three
//                 notice lines, a rule
//   status        the title, the outcome ("<class> GLOBAL OPTIMUM FOUND", ... INFEASIBLE, ...)
//                 and the iteration counts (for an integer solution also the branch, LP and cut
//                 counts)
//   objective     "1)" and the objective value
//   variables     per column: name, value, reduced cost (and the basis status of an LP)
//   constraints   per row: name, slack or surplus, dual price (and the basis status of an LP)
//   ranges        with report style 2, the objective and right-hand-side ranges of an LP
//   end           an error block when something failed, then "* END OF REPORT"
// A value v is written "%22.14e" when |v| > 1 and log10|v| >= 11, else "%22.9f".
#include "mip/entry/solution_report.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/version_info.h"
#include "io/basis_write.h"
#include "io/solution_short.h"
#include "io/solution_text.h"
#include "mip/entry/mip_dual.h"
#include "model/error_messages.h"
#include "model/handle_check.h"
#include "model/info_items.h"
#include "model/log_callbacks.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/simplex_ranges.h"
#include "zunka.h"

namespace {

using soltext::left;
using soltext::right;

// Writes a model's stored solution to a text file, either as the full report or as the short form.
// The full path checks its arguments, gathers sizes, label and column width into one Report
// record, opens the file, and then passes that record to the header and to the continuous or
// integer part. A part returns an error code instead of cleaning up, and the entry function turns
// the code into the error block, the log line and the return value. The short path skips the
// record, maps the stored status to a kind and leaves the writing to another module. Two exported
// functions choose between the paths.
const char *const kRule = "* -----------------------------------------------------------------";
const char *const kNotices[] = {"The values below are those the solver left in the model.",
                                "Dual prices and reduced costs follow the model's objective sense.",
                                "NON marks a value that is not available."};
constexpr int kDualComputationOn = 1;
constexpr int kStyleShort = 1;
constexpr int kStyleWithRanges = 2;

// The number text of a report value.
std::string value_text(double v) {
  // The switch at 1e11 keeps the text within its 22 characters: -99999999999 has a logarithm just
  // below 11 and prints as a sign, 11 digits, a point and 9 decimals, exactly 22, while
  // 250000000000 gives about 11.4 and takes the exponent form. The test against 1 comes first, so
  // zero never reaches the logarithm.
  const double magnitude = std::fabs(v);
  return magnitude > 1 && std::log10(magnitude) >= 11 ? right(soltext::exponent(v, 14), 22)
                                                      : right(soltext::fixed(v, 9), 22);
}

// "%.22s".
std::string cut22(const std::string &text) {
  return text.substr(0, 22);
}

// With padding 42 becomes "0000042", without it "42" followed by five blanks. A padded number of
// more than seven digits is kept whole.
std::string digits7(int value, bool zero_padded) {
  std::string digits = std::to_string(value);
  if (!zero_padded) return left(digits, 7);
  if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
  return digits;
}

// All names sit in one text block, each ended by a zero byte, and `offsets` gives the start of
// each. Null comes back both when the model has no names and when this one is empty, and callers
// then make up a name from the index.
const char *stored_name(const char *text, const int32_t *offsets, int i) {
  if (!text || !offsets || text[offsets[i]] == '\0') return nullptr;
  return text + offsets[i];
}

// A parameter that cannot be read counts as 0, so a failed read never stops the report.
int int_param(SolverModel *model, int id) {
  int value = 0;
  return model_get_int_param(model, id, &value) == 0 ? value : 0;
}

// The state shared by the writing functions. It is filled in order: model and type first, then the
// sizes, from which label and width follow, and last `out`, which stays null until the file is
// open. Nothing may be written through the record before that. It owns neither the model nor the
// file.
struct Report {
  SolverModel *model = nullptr;
  int type = kReportContinuous;
  int n = 0, m = 0;
  int num_nz = 0, qc_nz = 0, cone_nz = 0, nlp_nz = 0, nlp_obj_nz = 0;
  // Sum of the NLP, LP and MIP print levels; log lines are sent only while it is above zero.
  int print_sum = 0;
  std::string label;
  bool interior = false;  // the interior-point solution is shown
  size_t width = 0;
  soltext::TextFile *out = nullptr;

  void log(const std::string &text) const {
    if (print_sum > 0) model_forward_log_line(model, text.c_str());
  }
  // An unnamed column 0 is shown as "C0000000".
  std::string col_name(int j) const {
    const char *name = stored_name(model->varname_text, model->varname_offsets, j);
    return name ? name : "C" + digits7(j, true);
  }
  // Rows are numbered "R%07d" from 0 in the continuous part, "R%-7d" from 2 elsewhere.
  std::string row_name(int i, bool continuous) const {
    // The user's name wins. For an unnamed row 0 the two forms are "R0000000" and "R2" padded with
    // blanks, so the flag has to match the part being written.
    const char *name = stored_name(model->conname_text, model->conname_offsets, i);
    if (name) return name;
    return continuous ? "R" + digits7(i, true) : "R" + digits7(i + 2, false);
  }
};

// The order of the tests sets the priority, since each later match overwrites the label: cone
// terms beat quadratic ones, which beat nonlinear ones, which beat linear ones. A continuous model
// with both linear and quadratic terms thus ends as "QC". With no terms at all the label stays
// empty and write_body reports an unknown model.
void take_label(Report *r) {
  const bool integer = r->type == kReportInteger;
  if (r->num_nz > 0)
    r->label = integer ? "MILP" : r->type == kReportInteriorPoint ? "LP_IPM" : "LP";
  if (r->nlp_nz > 0 || r->nlp_obj_nz > 0) r->label = integer ? "MINLP" : "NLP";
  if (r->qc_nz > 0) r->label = integer ? "MIQC" : "QC";
  if (r->cone_nz > 0) r->label = integer ? "MICONE" : "CONE";
  // Kept apart from the label, because an interior-point report of a quadratic model is labelled
  // "QC" and must still read the interior-point values.
  r->interior = r->type == kReportInteriorPoint && r->num_nz > 0;
}

size_t name_width(const SolverModel *model) {
  // One width serves both columns and rows so that the tables line up. The start value of 8 is the
  // length of a generated name such as "C0000012", and the 5 added at the end leaves a gap, so the
  // width is at least 13.
  size_t longest = 8;
  for (int j = 0; j < model->num_cols; ++j)
    if (const char *name = stored_name(model->varname_text, model->varname_offsets, j))
      longest = std::max(longest, std::string(name).size());
  for (int i = 0; i < model->num_rows; ++i)
    if (const char *name = stored_name(model->conname_text, model->conname_offsets, i))
      longest = std::max(longest, std::string(name).size());
  return longest + 5;
}

void write_header(const Report &r) {
  char version[256] = "", build[256] = "";
  version_info_get(version, build);
  // A line break inside the build text is followed by "* ", which keeps the rule that every header
  // line starts with a star.
  std::string build_text;
  for (const char *c = build; *c; ++c)
    build_text += *c == '\n' ? std::string("\n* ") : std::string(1, *c);
  *r.out << kRule << "\n*                    SOLUTION REPORT                               "
         << "\n* "
         << "\n* ZUNKA API Version " + std::string(version) + " built on " + build_text + "\n*";
  for (const char *notice : kNotices) *r.out << "\n* " + std::string(notice);
  *r.out << "\n" + std::string(kRule) << "\n* \n";
}

// `lead` lets the two parts indent the title differently. A null or empty title still prints the
// caption, without a name after it.
void write_title(const Report &r, const char *lead) {
  const char *title = r.model->title;
  *r.out << (title && *title ? std::string(lead) + "PROBLEM NAME     " + title + "\n* \n"
                             : std::string(lead) + "PROBLEM NAME\n* \n");
}

void write_objective(const Report &r, double value) {
  *r.out << "*   OBJECTIVE FUNCTION VALUE\n* \n*    1)      " + value_text(value) + "\n* \n";
}

// Two overloads, because the integer part gets its iteration counts as doubles while its other
// counts, and those of the continuous part, are integers. Both fill 11 characters, so the numbers
// line up.
std::string count11(double value) {
  return right(soltext::general(value), 11);
}
std::string count11(int value) {
  return right(std::to_string(value), 11);
}

// ---- Continuous part ----------------------------------------------------------------------

int write_ranges(const Report &r) {
  // Both arrays are shared by the two range queries, so the objective table has to be written
  // before the second query overwrites them.
  std::vector<double> decrease(r.n + r.m), increase(r.n + r.m);
  const std::string blank_head = "* " + left("", r.width) + " " + right("CURRENT", 22) + "   " +
                                 right("ALLOWABLE", 22) + "   " + right("ALLOWABLE", 22) + "\n";
  double started = tstamp_cpu_seconds();
  // A failure here only leaves the objective table out. The right-hand-side query below is
  // stricter: its error code is handed on and ends up in the error block.
  if (simplex_get_ranges(r.model, RangeKind::kObjective, decrease.data(), increase.data()) == 0) {
    *r.out << "\n*\n* OBJECTIVE COEFFICIENT RANGES (" +
                  soltext::general(tstamp_cpu_seconds() - started) + " secs)\n*\n"
           << blank_head
           << "* " + left("VARIABLES", r.width) + " " + right("COEFF.", 22) + "   " +
                  right("DECREASE", 22) + "   " + right("INCREASE", 22) + "\n*\n";
    for (int j = 0; j < r.n; ++j)
      *r.out << "* " + left(r.col_name(j), r.width) + " " +
                    right(soltext::general(r.model->obj_coef[j]), 22) + "   " +
                    right(soltext::general(decrease[j]), 22) + "   " +
                    right(soltext::general(increase[j]), 22) + "\n";
  }
  started = tstamp_cpu_seconds();
  ZK_CALL(simplex_get_ranges(r.model, RangeKind::kRightHandSide, decrease.data(), increase.data()));
  *r.out << "\n*\n* RIGHTHAND SIDE RANGES (" + soltext::general(tstamp_cpu_seconds() - started) +
                " secs)\n*\n"
         << blank_head
         << "* " + left("CONSTRAINTS", r.width) + " " + right("RHS", 22) + "   " +
                right("DECREASE", 22) + "   " + right("INCREASE", 22) + "\n*\n";
  for (int i = 0; i < r.m; ++i)
    *r.out << "* " + left(r.row_name(i, false), r.width) + " " +
                  right(soltext::general(r.model->rhs[i]), 22) + "   " +
                  right(soltext::general(decrease[i]), 22) + "   " +
                  right(soltext::general(increase[i]), 22) + "\n";
  return 0;
}

// `stats` is the block of counts prepared by the caller, and it is written only for some outcomes.
// Both kinds of optimum print it under the headline. A merely feasible solution prints it alone in
// a continuous report, but prints only the headline in an integer one. Infeasible, unbounded and
// unlisted statuses get a headline without counts.
void write_outcome(const Report &r, int status, const std::string &stats) {
  const std::string &label = r.label;
  if (status == kSolStatusOptimal || status == kSolStatusBasicOptimal)
    *r.out << "*   " + label + " GLOBAL OPTIMUM FOUND\n* \n" + stats;
  else if (status == kSolStatusLocalOptimum)
    *r.out << "*   " + label + " LOCAL OPTIMUM FOUND\n* \n" + stats;
  else if (status == kSolStatusFeasible)
    *r.out << (r.type == kReportInteger ? "*   " + label + " SOLUTION MAY BE NONOPTIMAL\n* \n"
                                        : stats);
  else if (status == kSolStatusInfeasible || status == kSolStatusLocallyInfeasible)
    *r.out << "*   " + label + " SOLUTION INFEASIBLE\n* \n";
  else if (status == kSolStatusUnbounded)
    *r.out << "*   " + label + " SOLUTION UNBOUNDED\n* \n";
  else
    *r.out << "*   " + label + " SOLUTION MAY BE NONOPTIMAL\n* \n";
}

int write_continuous(const Report &r) {
  // Not null here: prepare refuses a continuous or interior-point report when the model has no
  // such record.
  const LpSolution *lp = r.model->lp_solution;
  const int status = r.interior ? lp->ipm_status : lp->primal_status;
  // Tested before anything is written, so a model without a current solution yields just the
  // header, the error block and the end line.
  if (status == kSolStatusNone || status == kSolStatusDataChanged) return ZKERR_INFO_NOT_AVAILABLE;
  write_title(r, "* ");
  int elapsed = 0, sim = 0, bar = 0, nlp = 0;
  double objective = 0.0;
  ZK_CALL(model_get_solution_info(r.model, nullptr, &elapsed, &sim, &bar, &nlp, nullptr, nullptr,
                                  nullptr, &objective, nullptr, nullptr, nullptr));
  write_outcome(r, status,
                "*   ITERATIONS BY SIMPLEX METHOD = " + count11(sim) +
                    "\n*   ITERATIONS BY BARRIER METHOD = " + count11(bar) +
                    "\n*   ITERATIONS BY NLP METHOD     = " + count11(nlp) +
                    "\n*   TIME ELAPSED (s)             = " + count11(elapsed) + "\n* \n");
  write_objective(r, objective);

  std::vector<double> x(r.n), dj(r.n), slacks(r.m), duals(r.m);
  std::vector<int> col_basis(r.n), row_basis(r.m);
  // Missing reduced costs are not an error: the column then shows "NON". The numbers given to
  // query_solution select the interior-point arrays: 15 the variable values, 16 the duals, 17 the
  // slacks and 18 the reduced costs.
  const bool have_dj = (r.interior ? query_solution(r.model, 18, dj.data())
                                   : query_reduced_costs(r.model, dj.data())) == 0;
  // The label test comes first, so the basis is queried only for a plain "LP" report. Otherwise
  // the basis arrays keep their zeros, and the line writer prints blanks in place of a status.
  const bool show_basis =
      r.label == "LP" && query_basis(r.model, col_basis.data(), row_basis.data()) == 0;
  // Unlike the reduced costs, the values themselves are required, and a failure ends the part with
  // its code.
  if (r.interior)
    ZK_CALL(query_solution(r.model, 15, x.data()));
  else
    ZK_CALL(query_primal_solution(r.model, x.data()));
  const std::string nan_text = right("NON", 22);

  *r.out << "* " + left("VARIABLES", r.width) +
                (show_basis
                     ? " " + right("VALUE", 22) + "   " + right("REDUCED COST", 22) + "  " +
                           right("BASIS STATUS", 22) + "\n\n"
                     : " " + right("VALUE", 22) + "   " + right("REDUCED COST", 22) + "   \n\n");
  // Shared by variables and constraints: `second` is the reduced cost or the dual price, and is
  // ignored when `have_second` is false.
  auto line = [&](const std::string &name, double value, bool have_second, double second,
                  int basis) {
    *r.out << "  " + left(name, r.width) + " " + cut22(value_text(value)) + "   " +
                  (have_second ? cut22(value_text(second)) : nan_text) + "   " +
                  right(show_basis ? basis_status_token(basis) : "", 22) + "\n";
  };
  for (int j = 0; j < r.n; ++j) line(r.col_name(j), x[j], have_dj, dj[j], col_basis[j]);

  *r.out << "\n* " + left("CONSTRAINTS", r.width) +
                (show_basis ? right("SLACK OR SURPLUS", 22) + "   " + right("DUAL PRICES", 22) +
                                  "   " + right("BASIS STATUS", 22) + "\n\n"
                            : right("SLACK OR SURPLUS", 22) + "   " + right("DUAL PRICES", 22) +
                                  "   \n\n");
  // A model without rows still gets the table heading, but no slacks or duals are asked for.
  if (r.m > 0) {
    ZK_CALL(r.interior ? query_solution(r.model, 17, slacks.data())
                       : query_slacks(r.model, slacks.data()));
    // Duals are only tried when the reduced costs were available, so if those failed both columns
    // show "NON".
    const bool have_duals =
        have_dj && (r.interior ? query_solution(r.model, 16, duals.data())
                               : query_dual_solution(r.model, duals.data())) == 0;
    for (int i = 0; i < r.m; ++i)
      line(r.row_name(i, true), slacks[i], have_duals, duals[i], row_basis[i]);
  }
  int style = 0;
  ZK_CALL(model_get_int_param(r.model, ZK_IPARAM_SOL_REPORT_STYLE, &style));
  return style == kStyleWithRanges ? write_ranges(r) : 0;
}

// ---- Integer part -------------------------------------------------------------------------

// Slacks of the integer solution, rhs minus the row's activity; false for rows with quadratic
// or nonlinear terms, whose activity the linear data do not give.
bool mip_slacks(const Report &r, std::vector<double> *slacks) {
  // Each slack starts as the right-hand side, and then every column takes its share away. A row
  // with right-hand side 10, coefficients 2 and 3 and values 1 and 2 goes from 10 to 8 to 2.
  // Columns are read by start and length, so the entries of neighbouring columns need not touch.
  // The caller must size `slacks` to the row count.
  const SolverModel *model = r.model;
  if (r.qc_nz > 0 || r.nlp_nz > 0 || !model->mip_solution->x) return false;
  for (int i = 0; i < r.m; ++i) (*slacks)[i] = model->rhs[i];
  for (int j = 0; j < r.n; ++j)
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      (*slacks)[model->a_rows[k]] -= model->a_values[k] * model->mip_solution->x[j];
  return true;
}

int write_integer(const Report &r) {
  if (query_data_readable(r.model) != 0) return ZKERR_MODEL_NOT_LOADED;
  const MipSolution *mip = r.model->mip_solution;
  if (!mip) return ZKERR_INFO_NOT_AVAILABLE;
  const int status = mip->status;
  // Accepted are the codes from optimal up to feasible, and local optimum, which is tested
  // separately. The range test relies on the numeric order of the status constants, so renumbering
  // them would change what is reported. A refused status leaves no title behind.
  if (status < kSolStatusOptimal ||
      (status > kSolStatusFeasible && status != kSolStatusLocalOptimum))
    return ZKERR_INFO_NOT_AVAILABLE;
  write_title(r, "*  ");
  double objective = 0.0, sim = 0.0, bar = 0.0, nlp = 0.0;
  int lps = 0, branches = 0, clique = 0, obj = 0, gub = 0, lift = 0, flow = 0, gomory = 0, gcd = 0,
      coef = 0, disagg = 0, plant = 0, lattice = 0, contra = 0;
  ZK_CALL(model_get_mip_solution_info(r.model, nullptr, &objective, nullptr, &sim, &bar, &nlp, &lps,
                                      &branches, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      &clique, &obj, &gub, &lift, &flow, &gomory, &gcd, &coef,
                                      &disagg, &plant, &lattice, &contra));
  // The texts are padded to 21 characters so that the equals signs line up with those of the
  // iteration lines above. The total printed below is summed from this table, so a new kind of cut
  // has to be added here to be counted.
  const struct {
    const char *text;
    int count;
  } cuts[] = {{"CONTRA CUTS          ", contra},  {"OBJECTIVE CUTS       ", obj},
              {"GUB CUTS             ", gub},     {"LIFTING CUTS         ", lift},
              {"FLOW COVER CUTS      ", flow},    {"GOMORY CUTS          ", gomory},
              {"GCD CUTS             ", gcd},     {"CLIQUE CUTS          ", clique},
              {"DISAGGREGATION CUTS  ", disagg},  {"PLANT LOCATION CUTS  ", plant},
              {"LATTICE CUTS         ", lattice}, {"COEFF. REDUCTION CUTS", coef}};
  std::string stats = "*   ITERATIONS BY SIMPLEX METHOD    = " + count11(sim) +
                      "\n*   ITERATIONS BY BARRIER METHOD    = " + count11(bar) +
                      "\n*   ITERATIONS BY NLP METHOD        = " + count11(nlp) +
                      "\n*   TOTAL BRANCHES CREATED          = " + count11(branches) +
                      "\n*   TOTAL NUMBER OF LPs SOLVED      = " + count11(lps) + "\n";
  int total = 0;
  for (const auto &cut : cuts) {
    stats += "*   NUMBER OF " + std::string(cut.text) + " = " + count11(cut.count) + "\n";
    total += cut.count;
  }
  stats += "*   TOTAL NUMBER OF CUTS GENERATED  = " + count11(total) + "\n* \n";
  write_outcome(r, status, stats);
  write_objective(r, objective);
  *r.out << "* " + left("VARIABLES", r.width) + right("VALUE", 22) + "   " +
                right("REDUCED COST", 22) + "\n\n";

  // These start at zero, and zeros are what the table shows when the dual computation is switched
  // off.
  std::vector<double> duals(r.m), dj(r.n), slacks(r.m);
  int result = 0, dual_setting = 0;
  ZK_CALL(model_get_int_param(r.model, ZK_IPARAM_MIP_DUAL_SOLUTION, &dual_setting));
  if (dual_setting == kDualComputationOn) {
    r.log("\nComputing dual solution.\n\n");
    // A failure does not stop the part. A note goes into the file, the tables are still written,
    // and the code is returned at the end, so the report also gets its error block.
    result = mip_dual_solution(r.model, nullptr, duals.data(), dj.data(), nullptr, nullptr);
    if (result != 0)
      *r.out
          << "\n*  Error " + std::to_string(result) +
                 " in computing dual solution.\n*  Computation of dual solution is skipped.\n* \n";
  }
  for (int j = 0; j < r.n; ++j)
    *r.out << "  " + left(r.col_name(j), r.width) + " " + cut22(value_text(mip->x[j])) + "   " +
                  cut22(value_text(dj[j])) + "\n";
  *r.out << "\n* " + left("CONSTRAINTS", r.width) + right("SLACK OR SURPLUS", 22) + "   " +
                right("DUAL PRICES", 22) + "\n\n";
  // When slacks cannot be derived from the linear data, the constraints table stays empty below
  // its heading, and the duals are not shown either.
  if (mip_slacks(r, &slacks))
    for (int i = 0; i < r.m; ++i)
      *r.out << "  " + left(r.row_name(i, false), r.width) + " " + cut22(value_text(slacks[i])) +
                    "   " + cut22(value_text(duals[i])) + "\n";
  return result;
}

// Everything after the header, up to the error block.
int write_body(const Report &r) {
  // These lists must hold every label take_label can produce; one missing from both would be
  // reported as an unknown model.
  static const char *const kContinuous[] = {"LP", "LP_IPM", "NLP", "QC", "CONE"};
  static const char *const kInteger[] = {"MILP", "MINLP", "MIQC", "MICONE"};
  for (const char *label : kContinuous)
    if (r.label == label) return write_continuous(r);
  for (const char *label : kInteger)
    if (r.label == label) return write_integer(r);
  *r.out << "\n*  UNKNOWN MODEL\n";
  return ZKERR_INFO_NOT_AVAILABLE;
}

// The message is looked up through the model's environment, which stays null if it cannot be
// obtained.
std::string error_text(SolverModel *model, int code) {
  SolverEnv *env = nullptr;
  query_model_env(model, &env);
  char message[512] = "";
  model_error_message(env, code, message);
  return message;
}

// The report up to the point where the file is open: the checks and the data it needs.
int prepare(Report *r) {
  const bool integer = r->type == kReportInteger;
  if (integer ? !r->model->mip_solution : !r->model->lp_solution) return ZKERR_INFO_NOT_AVAILABLE;
  ZK_CALL(query_dimensions(r->model, &r->n, &r->m, nullptr, &r->num_nz, &r->qc_nz, &r->cone_nz,
                           &r->nlp_nz, &r->nlp_obj_nz, nullptr, nullptr, nullptr));
  take_label(r);
  r->width = name_width(r->model);
  return 0;
}

}  // namespace

// Returns 0 or the first error met. Errors found before the file is open reach only the log and
// the caller; later ones are also written into the file, which still gets its end line.
int soluio_write_report(SolverModel *model, const char *path, int type) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!path) return ZKERR_NULL_POINTER;
  if (type != kReportContinuous && type != kReportInteger && type != kReportInteriorPoint)
    return ZKERR_PARAMETER_OUT_OF_RANGE;
  Report r;
  r.model = model;
  r.type = type;
  r.print_sum = int_param(model, ZK_IPARAM_NLP_PRINTLEVEL) +
                int_param(model, ZK_IPARAM_LP_PRINTLEVEL) +
                int_param(model, ZK_IPARAM_MIP_PRINTLEVEL);
  r.log("\n\nWriting model solution.\n");
  int result = prepare(&r);
  // Left empty until the preparation succeeds, because constructing the file object is what opens
  // the path.
  std::optional<soltext::TextFile> out;
  if (result == 0) out.emplace(path);
  if (result == 0 && !out->is_open()) result = ZKERR_CANNOT_OPEN_FILE;
  if (result == 0) {
    r.out = &*out;
    write_header(r);
    result = write_body(r);
    if (result != 0)
      *out << "\n*  Error " + std::to_string(result) + " occured while writing solution report.\n" +
                  "*  Error Message: " + error_text(model, result) + ".\n";
    *out << "\n* END OF REPORT\n";
    // A failed close counts as an error too, since buffered text may not have reached the disk,
    // but it never replaces an earlier code.
    if (!out->close() && result == 0) result = ZKERR_CANNOT_OPEN_FILE;
  }
  if (result != 0)
    r.log("\nError " + std::to_string(result) + ": " + error_text(model, result) + "\n");
  return result;
}

namespace {

// The short file of a solution record (always labelled "LP"): the status kinds of its statuses,
// 2009 for a status that has no solution to show.
int write_short_of(SolverModel *model, const char *path, bool integer) {
  if (integer) {
    const MipSolution *mip = model->mip_solution;
    if (!mip || !mip->x) return ZKERR_INFO_NOT_AVAILABLE;
    // Stays 0 for a solution that is feasible but not proven optimal.
    int kind = 0;
    if (mip->status == kSolStatusOptimal || mip->status == kSolStatusBasicOptimal)
      kind = kShortOptimal;
    else if (mip->status != kSolStatusFeasible)
      return ZKERR_INFO_NOT_AVAILABLE;
    return soluio_write_short(model, path, mip->x, mip->obj, kind, nullptr, nullptr, nullptr, 0);
  }
  const LpSolution *lp = model->lp_solution;
  if (!lp || !lp->x || lp->primal_status == kSolStatusNone ||
      lp->primal_status == kSolStatusDataChanged)
    return ZKERR_INFO_NOT_AVAILABLE;
  // Any status without a case below, such as feasible or local optimum, keeps kind 0 and is still
  // written.
  int kind = 0;
  switch (lp->primal_status) {
    case kSolStatusOptimal:
    case kSolStatusBasicOptimal:
      kind = kShortOptimal;
      break;
    case kSolStatusInfeasible:
      kind = kShortInfeasible;
      break;
    case kSolStatusUnbounded:
      kind = kShortUnbounded;
      break;
    default:
      break;
  }
  return soluio_write_short(model, path, lp->x, lp->pobj, kind, nullptr, nullptr, nullptr, 0);
}

// Further type codes of the export below, beside the report types. They share one switch with
// those, so all the values must differ.
constexpr int kTypeShortContinuous = 3;
constexpr int kTypeShortInteger = 4;

}  // namespace

// The model must already be checked, as it is read here directly. An integer solution takes
// precedence over a continuous one whenever its record exists. Style 0 or below, or an unreadable
// style, gives the full report, style 2 gives the same with ranges for a continuous solution,
// style 1 gives the short file, and anything else is an error.
int soluio_write_solution(SolverModel *model, const char *path) {
  int style = 0;
  if (model_get_int_param(model, ZK_IPARAM_SOL_REPORT_STYLE, &style) != 0) style = 0;
  const bool integer = model->mip_solution != nullptr;
  if (style <= 0 || style == kStyleWithRanges)
    return soluio_write_report(model, path, integer ? kReportInteger : kReportContinuous);
  if (style == kStyleShort) return write_short_of(model, path, integer);
  return ZKERR_INTERNAL_ERROR;
}

extern "C" ZK_API int ZKwriteSolution(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
    return soluio_write_solution(model, path);
  });
}

// The caller's type decides here, and the style parameter does not choose between full and short
// form. It still matters for a continuous report, where style 2 adds the ranges.
extern "C" ZK_API int ZKwriteSolutionOfType(SolverModel *model, const char *path, int type) {
  return zk_boundary([&]() -> int {
    switch (type) {
      case kReportContinuous:
      case kReportInteger:
      case kReportInteriorPoint:
        return soluio_write_report(model, path, type);
      case kTypeShortContinuous:
      case kTypeShortInteger:
        // Needed only for the short types, since soluio_write_report makes the same checks itself.
        if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
        return write_short_of(model, path, type == kTypeShortInteger);
      default:
        return 0;
    }
  });
}
