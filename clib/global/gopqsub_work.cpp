/*
 * Appends columns, rows and triplets to the growing sub-model and writes its optional log, which
 * stays silent while no file is set. Each append extends its parallel vectors together, so an
 * index means the same in all of them.
 */
#include "global/gopqsub_work.h"

#include <cstdarg>

void QsubLog::line(int source_line, const char *format, ...) const {
  if (!file) return;
  std::fprintf(file, "%6d: ", source_line);
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
}

void QsubLog::timed(int source_line, const char *format) const {
  if (!file) return;
  const PackedTimeStamp now = tstamp_now();
  const double used = tstamp_centiseconds(tstamp_diff(&now, &start)) / 100.0;
  std::fprintf(file, format, source_line, used);
}

void QsubLog::flush() const {
  if (file) std::fflush(file);
}

int QsubWork::add_column(double lo, double up) {
  cost.push_back(0.0);
  lower.push_back(lo);
  upper.push_back(up);
  quad_col.push_back(0);
  // Returns the index before the increment, which is the new column's position.
  return n++;
}

int QsubWork::add_row(char type) {
  row_type.push_back(type);
  rhs.push_back(0.0);
  row_entries.push_back(0);
  return m++;
}

void QsubWork::add_entry(int row, int col, double value) {
  lin_row.push_back(row);
  lin_col.push_back(col);
  lin_val.push_back(value);
  // The row must already have been added, since its counter is indexed here.
  ++row_entries[row];
}

void QsubWork::add_term(int row, int col1, int col2, double value) {
  q_row.push_back(row);
  q_col1.push_back(col1);
  q_col2.push_back(col2);
  q_val.push_back(value);
}
