// The MPS reader's loading pass as one record: its state, its name tables and the arrays it
// grows while it fills an MpsModel. The linear sections are read in mpsread.cpp, the
// quadratic, cone, set and semicontinuous extensions in mpsread_sections.cpp; both share the
// tables, the states and the column arrays kept here.
#ifndef IO_MPSREAD_READER_H
#define IO_MPSREAD_READER_H

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/alloc.h"
#include "core/hashtabl.h"
#include "core/timestamp.h"
#include "io/mpsread_int.h"

// Print levels at which the reader logs.
constexpr int kMpsLevelSummary = 5;
constexpr int kMpsLevelProgress = 6;
constexpr int kMpsLevelLines = 10;

// Resizes an array from the allocation routines to `count` elements; the old block is kept on
// failure. Returns 0 or 2001.
template <typename T>
int mpsread_resize(T **array, int64_t count) {
  void *block = *array;
  int rc = mem_resize_block(&block, static_cast<uint64_t>(count), sizeof(T));
  *array = static_cast<T *>(block);
  return rc;
}

template <typename T>
void mpsread_fill(T *array, int64_t from, int64_t to, T value) {
  for (int64_t i = from; i < to; ++i) array[i] = value;
}

// The next capacity of an array that is full: doubled, at least `minimum`, within int32.
inline int64_t mpsread_doubled(int64_t capacity, int64_t minimum) {
  int64_t next = capacity < minimum ? minimum : 2 * capacity;
  return next > INT32_MAX - 1 ? INT32_MAX - 1 : next;
}

// LI and UI values: rounded down or up, unless the value lies less than 1e-15 above an integer.
constexpr double kMpsIntegralSlack = 1e-15;
inline double mpsread_rounded_down(double v) {
  double below = std::floor(v);
  return v - below < kMpsIntegralSlack ? v : below;
}
inline double mpsread_rounded_up(double v) {
  double below = std::floor(v);
  return v - below < kMpsIntegralSlack ? v : std::ceil(v);
}

enum class RowKind { kModelRow, kObjective, kDropped, kUnknown };

class MpsReader {
 public:
  MpsReader(const MpsReadOptions &options, MpsModel *model);
  ~MpsReader();
  MpsReader(const MpsReader &) = delete;
  MpsReader &operator=(const MpsReader &) = delete;
  int read(const char *path);

 private:
  // Start and the two passes.
  int count_and_prepare();
  int load();
  int handle_line();
  int handle_header(const char *keyword);
  int finish();
  void report_failure(int code);
  void log(const char *text) { mpsread_log(log_, text); }
  void log_elapsed(const char *format);

  // Linear sections.
  int read_sense_line();
  int read_sense_on_header();
  int read_row_line();
  int add_model_row(const char *name, char type);
  int read_columns_line();
  int read_marker_line();
  int start_column(const char *name);
  int add_entry(const char *row, double value);
  int read_rhs_line();
  int read_ranges_line();
  int read_bounds_line();
  void apply_bound(int col, const char *kind, double value);
  int begin_columns();
  int end_columns();

  // Quadratic and cone sections, sets and semicontinuous bounds (mpsread_sections.cpp).
  int enter_quadratic();
  int read_quadratic_line();
  int set_quadratic_row(const char *name);
  int add_quadratic_term(int32_t col1, int32_t col2, double value);
  int open_cone();
  int cone_header(const char **name, const char **type);
  int close_cone();
  int read_cone_line();
  int leave_extension(MpsSection section);
  const char *header_name() const;
  int read_set_marker(const char *kind, const char *keyword);
  int open_set(char type);
  int add_set_member(int32_t col);
  int read_semicont_bound(int32_t col, const char *kind, double value);
  int make_semicont(int32_t col, double lower);
  bool is_semicont(int32_t col) const;
  int finish_extensions();
  int finish_quadratic();
  int finish_cones();
  int finish_sets();
  void drop_set_data();

  // Names and storage.
  RowKind find_row(const char *name, int32_t *row);
  bool is_row_name_taken(const char *name);
  bool accept_vector(const char *field, bool *chosen, char *name);
  int column_of(const char *name, int32_t *col);
  int ensure_row_room();
  int ensure_column_room();
  int ensure_nonzero_room();
  int drop_duplicate_entries();

  const MpsReadOptions &opt_;
  MpsModel *m_;
  MpsLog log_;
  bool fixed_;
  bool extended_;
  std::FILE *file_ = nullptr;
  MpsFileBlock block_;
  MpsLine line_;
  MpsSizes sizes_;
  PackedTimeStamp start_;
  int state_ = kMpsBeforeName;
  bool loading_ = false;
  int int_mode_ = 0;     // 0 off, 1 integer, 2 provisionally binary
  int32_t column_ = -1;  // column of the latest entry line
  int num_n_rows_ = 0;
  bool has_objective_ = false;
  bool has_bounds_ = false;  // lower and upper exist (from the end of COLUMNS on)
  bool rhs_chosen_ = false;
  bool range_chosen_ = false;
  bool bound_chosen_ = false;
  int64_t next_progress_ = 0;
  NameHashTable rows_;
  NameHashTable cols_;
  NameHashTable dropped_;
  char **dropped_names_ = nullptr;
  char *dropped_text_ = nullptr;
  int64_t row_capacity_ = 0;
  int64_t col_capacity_ = 0;
  int64_t nz_capacity_ = 0;

  // Extension sections.
  int linear_state_ = kMpsBeforeName;  // the linear section an extension section left
  bool quadratic_done_ = false;        // a quadratic section was read and left
  int32_t quadratic_row_ = -1;         // -1 the objective, -2 a dropped N row, else a row
  int64_t quadratic_capacity_ = 0;
  NameHashTable cones_;
  bool cone_open_ = false;  // the last cone may still receive members
  int64_t cone_capacity_ = 0;
  int64_t member_capacity_ = 0;
  char cone_fields_[kMpsLineChars + 1] = {};  // a fixed CSECTION header's value and type
  int32_t open_set_ = -1;                     // the set that new columns join, -1 none
  int64_t set_capacity_ = 0;
  int32_t num_pairs_ = 0;  // set members as (column, set) pairs in file order
  int64_t pair_capacity_ = 0;
  int32_t *pair_cols_ = nullptr;
  int32_t *pair_sets_ = nullptr;
  int32_t *semicont_position_ = nullptr;  // per column: 1 + its place in the list, 0 none
  int64_t semicont_capacity_ = 0;
};

#endif
