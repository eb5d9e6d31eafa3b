// The working store of one call of the quadratic sub-problem (gopquadsub): copies of the model's
// linear data that the simplifications change, the sub-model's rows and terms as triplets, and
// the records of the columns eliminated through equality rows. It belongs to one call; the
// model's own data is only read.
#ifndef GLOBAL_GOPQSUB_WORK_H
#define GLOBAL_GOPQSUB_WORK_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/timestamp.h"

struct SolverModel;

// Kinds of elimination records below 0; a kind k >= 0 names the inequality row folded into.
constexpr int kQsubSlackDropped = -2;   // an equality became an inequality, its slack dropped
constexpr int kQsubIntoObjective = -1;  // a column solved from an equality into the objective

struct QsubRecord {
  int kind;
  int row;     // the equality row used
  int column;  // the column dropped or eliminated
  double ratio;
};

// The optional debug log "gopquadsub.log": each line starts with the writing statement's line
// and the times are seconds since the call began.
struct QsubLog {
  FILE *file = nullptr;
  PackedTimeStamp start{};
  void line(int source_line, const char *format, ...) const  // the format holds the rest
      __attribute__((format(printf, 3, 4)));
  void timed(int source_line, const char *format) const;  // format: "%6d: ... %f\n"
  void flush() const;
};

struct QsubWork {
  SolverModel *model = nullptr;
  PackedTimeStamp solve_start{};  // the time limit and interrupts count from here
  QsubLog log;

  // Sizes of the sub-model so far: the model's own, grown by the rows and columns added.
  int m = 0;
  int n = 0;
  std::vector<char> row_type;
  std::vector<double> rhs;
  std::vector<double> cost;
  std::vector<double> lower;
  std::vector<double> upper;
  double obj_const = 0.0;

  std::vector<char> quad_col;  // per column: it occurs in a quadratic term
  // Per column: semicontinuous or a member of a set, whose condition the sub-model states on the
  // column itself, so that the column may not leave the sub-model's rows.
  std::vector<char> in_structure;
  std::vector<char> quad_row;  // per model row: it holds quadratic terms

  // The model's matrix without the dropped columns: column-wise with the working lengths, which
  // the foldings shorten, and its row-wise copy, which they leave as it is.
  std::vector<int32_t> col_beg, col_len, col_row, full_len;
  std::vector<double> col_val;
  std::vector<int32_t> row_beg, row_col;
  std::vector<double> row_val;

  std::vector<QsubRecord> records;
  std::vector<int> row_record;  // per model row, the last record naming it or -1
  int type_changes = 0;         // the records of kSlackDropped come first

  // The sub-model's linear entries and the count per row (rows folded away hold none).
  std::vector<int32_t> lin_row, lin_col;
  std::vector<double> lin_val;
  std::vector<int> row_entries;

  // The sub-model's quadratic terms (row -1 the objective) and their cone groups: the first term
  // of each group and its type, 'R' or 'Q'.
  std::vector<int32_t> q_row, q_col1, q_col2;
  std::vector<double> q_val;
  std::vector<int> group_first;
  std::vector<char> group_type;

  bool is_convex = true;
  bool is_cone = true;

  // Appends a column with cost 0 and the given bounds; returns its index.
  int add_column(double lo, double up);
  // Appends a row of the type with right-hand side 0; returns its index.
  int add_row(char type);
  void add_entry(int row, int col, double value);
  void add_term(int row, int col1, int col2, double value);
};

#endif  // GLOBAL_GOPQSUB_WORK_H
