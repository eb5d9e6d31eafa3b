// The iteration log of the global branch and bound, sent through the model's log callback, the
// opcode names of its listings and the sink that collects the relaxation's MIP log.
#ifndef GLOBAL_GOP_ITERLOG_H
#define GLOBAL_GOP_ITERLOG_H

#include <cstddef>
#include <cstdio>
#include <string>

struct GopBoxList;
struct SolverModel;

// Capacities of the buffers the search hands to the iteration log.
constexpr size_t kIterLineSize = 256;
constexpr size_t kIterMarkSize = 64;

// The marks one iteration may carry; 0 (or an unknown code) shows nothing.
struct GopIterMarks {
  int box;            // 1 "(*I)", 2 "(*I-)", 3 "(*WA)", 4 "(*WM)"
  int new_incumbent;  // 1 "(*N)"
  int error;          // 1-5 "(*E1)".."(*E5)", 6 "(*ERX)", 100 "(*E100)"
  int event;          // 1-18 "(*M1)".."(*M18)"
  int t;              // 1 "(*T1)", 2 "(*T2)"
};

// Writes the line of `iteration` (with the header first at iteration 1 and every
// frequency * header_multiple iterations) when it is the first, a multiple of `frequency` or
// marked, the model has a log callback and `print_level` has bit value 2. `upper` and `lower`
// are in the search's minimization sense; sense -1 shows them as a maximization's. `line`
// holds kIterLineSize and `marks_text` kIterMarkSize characters.
void gopbbman_iteration_log(SolverModel *model, const GopBoxList *curr_box, int iteration,
                            int frequency, int print_level, int header_multiple,
                            const GopIterMarks &marks, int seconds, char *line, char *marks_text,
                            double sense, double upper, double lower);
// v as printf's %<width>.<precision>f writes it, whatever the C locale says (the debug logs).
std::string gopbbman_fixed_field(double v, int precision, int width = 0);
// Appends " NAME " of `opcode` to the text of `size` bytes (cut to fit).
void gopbbman_op_name(char *text, size_t size, int opcode);
// Writes the solution of a sub-model into the debug log: its MIP record's (with `mip`) or its
// LP record's status and counters, then the first `count` variable values (at most the model's
// columns) of a solution that holds values, and whether the model was completely linearized.
// Returns 0, 2001, or the error of reading the values (nothing more is written then).
int gopbbman_solution_listing(SolverModel *model, FILE *log, int count, int mip);
// The log routine of the relaxation's MIP solve while the debug log is on: appends each text
// to "gopmip.dat".
int gopbbman_mip_log_sink(SolverModel *model, const char *text, void *user_data);

#endif
