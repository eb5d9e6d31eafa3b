/*
 * Turns the state of the global search into text: the progress table sent to the model's log
 * callback, opcode names, the listing of a sub-model's solution and a file sink for MIP log text.
 * For a progress line, due decides whether the iteration is shown, marks_of turns its codes into
 * text, and the finished string is cut to the caller's buffer. Floating-point numbers pass through
 * number_field, whose std::to_chars ignores the locale, so a host program's decimal comma cannot
 * reach the logs. Nothing is remembered between calls; when the header repeats follows from the
 * iteration number alone.
 */
#include "global/gop_iterlog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/alloc.h"
#include "global/gop_boxlist.h"
#include "global/gop_debug_files.h"
#include "model/info_items.h"
#include "model/opcodes.h"
#include "model/param_access.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kIterLogBit = 2;
constexpr const char *kHeader =
    "\n\n  #ITERs    TIME(s)    LOWER BOUND     UPPER BOUND    BOXES\n\n";

// A code outside 1..last gives an empty string, so an unset 0 adds nothing to the line; prefix "T"
// with code 2 gives "(*T2)".
std::string mark_text(const char *prefix, int code, int last) {
  if (code < 1 || code > last) return {};
  return std::string("(*") + prefix + std::to_string(code) + ")";
}

std::string box_mark(int code) {
  static const char *const kTexts[] = {"(*I)", "(*I-)", "(*WA)", "(*WM)"};
  return code >= 1 && code <= 4 ? kTexts[code - 1] : "";
}

std::string error_mark(int code) {
  if (code == 6) return "(*ERX)";
  if (code == 100) return "(*E100)";
  return mark_text("E", code, 5);
}

// At most one mark of each kind is joined, in this fixed order. The longest result, such as
// "(*I-)(*N)(*T2)(*E100)(*M18)", has 27 characters and fits kIterMarkSize.
std::string marks_of(const GopIterMarks &m) {
  return box_mark(m.box) + (m.new_incumbent == 1 ? "(*N)" : "") + mark_text("T", m.t, 2) +
         error_mark(m.error) + mark_text("M", m.event, 18);
}

// An unsigned count right-aligned in `width` columns.
std::string count_field(int value, int width) {
  // The cast shows a negative value as a large number: -1 prints as 4294967295 with a 32-bit int.
  std::string s = std::to_string(static_cast<unsigned>(value));
  // The width is a minimum: a seven-digit count in a field of 6 is kept whole and pushes the rest
  // of the line right.
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// A number as printf would write it with `width`, `precision` and the conversion `format`
// (and the + flag), independent of the C locale.
std::string number_field(double v, std::chars_format format, int precision, int width = 0,
                         bool plus = false) {
  // The largest double has 309 digits before the point; with sign, point and 18 decimals that
  // makes 329 characters. gopbbman_fixed_field passes its caller's precision through, so above 89
  // decimals such a value would no longer fit.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, format, precision);
  std::string s(buf, r.ptr);
  // The sign bit is tested instead of v < 0 because to_chars already writes a minus for -0.0. The
  // plus goes in before the padding and so counts towards the width.
  if (plus && !std::signbit(v)) s.insert(0, "+");
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// A signed number in scientific notation with six decimals and an exponent of at least two
// digits.
std::string scientific_field(double v) {
  // 1234.5 becomes "+1.234500e+03".
  return number_field(v, std::chars_format::scientific, 6, 0, true);
}

std::string fixed15(double v) {
  return number_field(v, std::chars_format::fixed, 15, 20);
}
std::string fixed18(double v) {
  return number_field(v, std::chars_format::fixed, 18, 20);
}
std::string fixed6(double v) {
  return number_field(v, std::chars_format::fixed, 6);
}
std::string sci1(double v) {
  return number_field(v, std::chars_format::scientific, 1, 2);
}

bool holds_values(int status) {
  return status == 1 || status == 2 || status == 5 || status == 8;
}

struct ValueList {
  double *values;
  int count;
};

void write_values(FILE *log, SolverModel *model, const ValueList &x, int count, bool mip) {
  std::fprintf(log, "\nPrinting the solution for first %d var \n", count);
  // The same test picks the record in gopbbman_solution_listing, so the objective line and the
  // values come from one record.
  if (mip && model->mip_solution) {
    const MipSolution &m = *model->mip_solution;
    std::fprintf(log, "obj = %s pfeas=%s int_pfeas=%s\n", fixed15(m.obj).c_str(),
                 sci1(m.pfeas).c_str(), sci1(m.int_pfeas).c_str());
  } else if (model->lp_solution) {
    const LpSolution &l = *model->lp_solution;
    std::fprintf(log, "obj = %s pfeas=%s  dfeas=%s\n", fixed15(l.pobj).c_str(),
                 sci1(l.pinfeas).c_str(), sci1(l.dinfeas).c_str());
  }
  // The heading names the count asked for, while the list stops at the columns held: a count of 10
  // on 4 columns lists x0000 to x0003.
  const int shown = std::min(count, x.count);
  for (int i = 0; i < shown; ++i)
    std::fprintf(log, "x000%d  %s \n", i, fixed15(x.values[i]).c_str());
  int linearity = 0;
  if (model_get_int_param(model, ZK_IPARAM_NLP_LINEARITY, &linearity) == 0)
    std::fputs(linearity ? "\nModel has been completely linearized.\n" : "\nModel is nonlinear.\n",
               log);
}

bool due(int iteration, int frequency, const GopIterMarks &m) {
  if (iteration <= 0) return false;
  // The raw codes are tested, so an event of 19 still forces a line although marks_of prints
  // nothing for it.
  const bool marked = m.box || m.new_incumbent || m.error || m.event || m.t;
  // With a frequency of 10, iterations 1, 10, 20 and the marked ones are due. The test for a
  // positive frequency also keeps the remainder from dividing by zero.
  return iteration == 1 || marked || (frequency > 0 && iteration % frequency == 0);
}

}  // namespace

void gopbbman_iteration_log(SolverModel *model, const GopBoxList *curr_box, int iteration,
                            int frequency, int print_level, int header_multiple,
                            const GopIterMarks &marks, int seconds, char *line, char *marks_text,
                            double sense, double upper, double lower) {
  if (!due(iteration, frequency, marks) || !model->log_cb || !(print_level & kIterLogBit)) return;
  // A frequency of 10 and a multiple of 20 repeat the header at iterations 200, 400 and so on; a
  // product of zero leaves only the one at iteration 1.
  const int header_every = frequency * header_multiple;
  if (iteration == 1 || (header_every > 0 && iteration % header_every == 0))
    model->log_cb(model, kHeader, model->log_cb_data);
  std::snprintf(marks_text, kIterMarkSize, "%s", marks_of(marks).c_str());
  // A maximization is searched as the minimization of the negated objective, so the bounds change
  // sign and places: lower -12 and upper -10 are shown as 10 and 12.
  const double shown_lower = sense == -1 ? -upper : lower;
  const double shown_upper = sense == -1 ? -lower : upper;
  const std::string text = " " + count_field(iteration, 8) + "  " + count_field(seconds, 8) + "  " +
                           scientific_field(shown_lower) + "   " + scientific_field(shown_upper) +
                           "   " + count_field(curr_box->node_no[0], 6) + " " + marks_text + " \n";
  std::snprintf(line, kIterLineSize, "%s", text.c_str());
  model->log_cb(model, line, model->log_cb_data);
}

void gopbbman_op_name(char *text, size_t size, int opcode) {
  // This text stays for an opcode without an entry in the table, and for EP_INT even if it has
  // one.
  std::string name = " ?????? ";
  const OpcodeInfo *info = loadnlp_opcode_info(opcode);
  if (opcode == EP_NO_OP)
    name = " EP_NO_OP ";
  else if (opcode == EP_SUMIF)
    name = " EP_SUMIF   ";
  else if (info && opcode != EP_INT)
    name = std::string(" ") + info->name + " ";
  // The name goes behind what is already there, so text must hold a terminated string on entry. A
  // full buffer is left as it is.
  const size_t used = std::strlen(text);
  if (used + 1 >= size) return;
  std::snprintf(text + used, size - used, "%s", name.c_str());
}

int gopbbman_solution_listing(SolverModel *model, FILE *log, int count, int mip) {
  // A negative column count would turn into a huge size in the unsigned cast below.
  const int n = std::max(model->num_cols, 0);
  double *values = nullptr;
  if (mem_calloc_doubles(&values, static_cast<uint64_t>(n), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  const std::unique_ptr<double, decltype(&std::free)> owned(values, &std::free);
  const ValueList x{values, n};
  if (mip && model->mip_solution) {
    const MipSolution &m = *model->mip_solution;
    // The queried status decides whether values are read; the record's own status is only printed.
    // Starting from 0 means a query that sets nothing ends the listing after the status lines.
    int status = 0;
    model_get_info(model, ZK_IINFO_MIP_STATUS, &status);
    std::fprintf(log, "\nMIP solution status = %d \n", status);
    std::fprintf(log, "\nMIP solstatus=%d, BRANCH_count=%d objbnd=%s\n", m.status, m.branch_count,
                 fixed18(m.best_bound).c_str());
    // Status 2 counts as holding values for a continuous record but not for a MIP one.
    if (!holds_values(status) || status == 2) return 0;
    double objective = 0;
    if (int rc = query_mip_solution(model, &objective, x.values)) return rc;
  } else if (model->lp_solution) {
    const LpSolution &l = *model->lp_solution;
    std::fprintf(log, "\nLP/NLP Solution status = %d \n", l.model_status);
    std::fprintf(log,
                 " sim_iter=%s bar_iter=%s con_iter=%s num_lufact_ok=%d,num_lufact_stb=%d,"
                 "num_lufact_tot=%d,\n",
                 fixed6(l.sim_iters).c_str(), fixed6(l.bar_iters).c_str(),
                 fixed6(l.nlp_iters).c_str(), l.refactor_ok, l.refactor_stb, l.refactor_total);
    if (!holds_values(l.model_status)) return 0;
    if (int rc = query_primal_solution(model, x.values)) return rc;
  }
  write_values(log, model, x, count, mip != 0);
  return 0;
}

int gopbbman_mip_log_sink(SolverModel *, const char *text, void *) {
  if (!text) return 0;
  // The file is opened and closed for each text, so what was logged survives a run that stops
  // later. A file that cannot be opened drops the text, and 0 is returned so that logging never
  // reports an error to the solve.
  FILE *f = gopdebug_append("gopmip.dat");
  if (!f) return 0;
  std::fputs(text, f);
  std::fclose(f);
  return 0;
}

std::string gopbbman_fixed_field(double v, int precision, int width) {
  return number_field(v, std::chars_format::fixed, precision, width);
}
