#include "global/gop_iterlog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "global/gop_boxlist.h"
#include "global/gop_debug_files.h"
#include "model/opcodes.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kIterLogBit = 2;
constexpr const char *kHeader =
    "\n\n  #ITERs    TIME(s)    LOWER BOUND     UPPER BOUND    BOXES\n\n";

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

std::string marks_of(const GopIterMarks &m) {
  return box_mark(m.box) + (m.new_incumbent == 1 ? "(*N)" : "") + mark_text("T", m.t, 2) +
         error_mark(m.error) + mark_text("M", m.event, 18);
}

// An unsigned count right-aligned in `width` columns.
std::string count_field(int value, int width) {
  std::string s = std::to_string(static_cast<unsigned>(value));
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

// A signed number in scientific notation with six decimals and an exponent of at least two
// digits, independent of the C locale.
std::string scientific_field(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
  std::string s(buf, r.ptr);
  if (!std::signbit(v)) s.insert(0, "+");
  return s;
}

bool due(int iteration, int frequency, const GopIterMarks &m) {
  if (iteration <= 0) return false;
  const bool marked = m.box || m.new_incumbent || m.error || m.event || m.t;
  return iteration == 1 || marked || (frequency > 0 && iteration % frequency == 0);
}

}  // namespace

void gopbbman_iteration_log(SolverModel *model, const GopBoxList *curr_box, int iteration,
                            int frequency, int print_level, int header_multiple,
                            const GopIterMarks &marks, int seconds, char *line, char *marks_text,
                            double sense, double upper, double lower) {
  if (!due(iteration, frequency, marks) || !model->log_cb || !(print_level & kIterLogBit)) return;
  const int header_every = frequency * header_multiple;
  if (iteration == 1 || (header_every > 0 && iteration % header_every == 0))
    model->log_cb(model, kHeader, model->log_cb_data);
  std::snprintf(marks_text, kIterMarkSize, "%s", marks_of(marks).c_str());
  const double shown_lower = sense == -1 ? -upper : lower;
  const double shown_upper = sense == -1 ? -lower : upper;
  const std::string text = " " + count_field(iteration, 8) + "  " + count_field(seconds, 8) + "  " +
                           scientific_field(shown_lower) + "   " + scientific_field(shown_upper) +
                           "   " + count_field(curr_box->node_no[0], 6) + " " + marks_text + " \n";
  std::snprintf(line, kIterLineSize, "%s", text.c_str());
  model->log_cb(model, line, model->log_cb_data);
}

void gopbbman_op_name(char *text, size_t size, int opcode) {
  std::string name = " ?????? ";
  const OpcodeInfo *info = loadnlp_opcode_info(opcode);
  if (opcode == EP_NO_OP)
    name = " EP_NO_OP ";
  else if (opcode == EP_SUMIF)
    name = " EP_SUMIF   ";
  else if (info && opcode != EP_INT)
    name = std::string(" ") + info->name + " ";
  const size_t used = std::strlen(text);
  if (used + 1 >= size) return;
  std::snprintf(text + used, size - used, "%s", name.c_str());
}

int gopbbman_mip_log_sink(SolverModel *, const char *text, void *) {
  if (!text) return 0;
  FILE *f = gopdebug_append("gopmip.dat");
  if (!f) return 0;
  std::fputs(text, f);
  std::fclose(f);
  return 0;
}
