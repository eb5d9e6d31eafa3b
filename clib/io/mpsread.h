// The MPS reader: reads a linear or integer model from a fixed-column or free (blank-separated)
// MPS file into an MpsModel, the model as the file states it, which the caller then hands to the
// model's load calls. The format itself is described at the top of mpsread.cpp.
//
// A read either succeeds and fills the MpsModel completely, or fails and leaves it empty except
// for the file error (line number and text of the line where the file is wrong), so that a
// failed read never half-loads a model.
#ifndef IO_MPSREAD_H
#define IO_MPSREAD_H

#include <cstdint>

#include "zunka.h"

// Room for one name or title of the file, with its NUL: a line keeps at most 255 characters.
constexpr int kMpsNameBytes = 256;

// How a file is read. The format type: 0 free, 1 fixed, 2 free and 3 fixed with the extended
// rules (a column inside an integer marker pair is provisionally binary), any other value fixed.
struct MpsReadOptions {
  int format = 1;
  int objective_row =
      0;                // the N row, counted from 0 among the file's N rows, that is the objective
  int keep_n_rows = 0;  // non-zero: the other N rows become rows of type N; 0: they are dropped
  int print_level = 0;  // the model's LP print level: 5 and above log progress
  double infinity = 1e30;         // the environment's infinity value
  LogCallback log = nullptr;      // the model's log routine, or null
  void *log_handle = nullptr;     // its first argument (the model)
  void *log_user_data = nullptr;  // its user data
};

// The model a file describes. Arrays are zero-based and come from the allocation routines;
// mpsmodel_free releases them. Names keep the file's spelling exactly (fixed-format names are
// their whole 8-column field, trailing blanks included).
struct MpsModel {
  char title[kMpsNameBytes];           // empty: the file names no model
  char objective_name[kMpsNameBytes];  // empty: no objective row was chosen
  char rhs_name[kMpsNameBytes];        // the vectors read (the first of each section); empty: none
  char range_name[kMpsNameBytes];
  char bound_name[kMpsNameBytes];
  int sense;                  // 1 minimize, -1 maximize
  double objective_constant;  // minus the right-hand side given to the objective row
  int num_rows;
  int num_cols;
  int num_nonzeros;       // entries kept in the matrix (duplicates dropped)
  char *row_types;        // num_rows letters E, G, L, N
  double *rhs;            // num_rows
  double *ranges;         // num_rows range values as read, 0 where none was given
  int32_t *range_counts;  // num_rows: RANGES entries that named the row (even with value 0)
  char **row_names;       // num_rows pointers into row_name_text
  char *row_name_text;
  double *costs;         // num_cols
  double *lower;         // num_cols
  double *upper;         // num_cols
  char *col_types;       // num_cols letters C, B, I
  int32_t *col_begins;   // num_cols + 1; column j's entries start at col_begins[j]
  int32_t *col_lengths;  // num_cols; may be shorter than the distance between begins
  int32_t *row_indices;  // matrix entries, column-wise
  double *values;
  char **col_names;  // num_cols pointers into col_name_text (and slack_name_text)
  char *col_name_text;
  char *slack_name_text;      // names of the columns mpsmodel_ranges_to_slacks added
  int num_duplicate_entries;  // second entries of a column for one row, dropped (first kept)
  // Quadratic terms, one per term line in file order (terms of dropped N rows removed): row (-1
  // the objective), the larger and the smaller of the two column indices, and the value.
  int32_t num_quadratic;
  int32_t *quadratic_rows;
  int32_t *quadratic_cols1;
  int32_t *quadratic_cols2;
  double *quadratic_values;
  // Cones: type 'Q' or 'R', members cone_cols[cone_begins[k] .. cone_begins[k+1] - 1].
  int32_t num_cones;
  int32_t num_cone_members;
  char *cone_types;
  int32_t *cone_begins;  // num_cones + 1
  int32_t *cone_cols;
  char **cone_names;  // num_cones pointers into cone_name_text
  char *cone_name_text;
  // Special ordered sets: type 1, 2 or 3 (byte values), members set_cols[set_begins[s] ..
  // set_begins[s+1] - 1] in file order.
  int32_t num_sets;
  int32_t num_set_members;
  char *set_types;
  int32_t *set_begins;  // num_sets + 1
  int32_t *set_cols;
  // Semicontinuous columns (their bounds are [0, upper]) and their lower values.
  int32_t num_semicont;
  int32_t *semicont_cols;
  double *semicont_lower;
  int error_line;  // the line (counted from 1) where the file is wrong; 0 after success
  char error_text[kMpsNameBytes];  // that line's text, without its newline
};

// Clears every field of `model` (no arrays held).
void mpsmodel_init(MpsModel *model);
// Releases every array of `model` and clears it; the file error stays.
void mpsmodel_free(MpsModel *model);

// Turns every ranged row into an equation with a bounded slack column, the form the solver model
// holds ranges in, by the range convention of model/range_slacks.h: each ranged row, in row
// order, gets the next slack column "slk%05d" (numbered from 0) and becomes an E row. The
// right-hand sides and range values stay as read. Stores the number of ranged rows in
// `*num_ranged`. Returns 0 or 2001 (the model is then unchanged).
int mpsmodel_ranges_to_slacks(MpsModel *model, int *num_ranged);

// Reads the MPS file at `path` into `model`, which must hold no arrays. Returns 0; 2002 when
// the file cannot be opened or read; 2003 for an error in the file (model->error_line and
// error_text then say where); 2001 when memory runs out.
int mpsread_read_file(const char *path, const MpsReadOptions *options, MpsModel *model);

// Shared by the model-file readers (MPS, .ztx, LP) for the end of a read into a solver model.
// The model's file error (ZKgetFileError): set to `line` and a copy of `text`, or cleared.
void mpsread_set_file_error(SolverModel *model, int line, const char *text);
void mpsread_clear_file_error(SolverModel *model);
// The statistics reports that close a successful read; returns the last one's result.
int mpsread_report_statistics(SolverModel *model);
// The same reports without the model's sizes, for a reader whose load has reported them.
int mpsread_report_counts(SolverModel *model);
// Records the folder and file name of `path` as the model's source.
void mpsread_note_source(SolverModel *model, const char *path);
// The work of ZKreadMPSFileFR without the exported boundary, with its checks (2010, 2030 for a
// model that holds data), for the library's own callers.
int mpsread_load_model(SolverModel *model, const char *path, int format, int objective_row,
                       int keep_n_rows);

// Byte-wise comparison of two names as unsigned characters: -1, 0 or 1; -1 when either is null.
int mpsread_compare_names(const char *a, const char *b);
// The same comparison of the first `n` characters.
int mpsread_compare_prefix(const char *a, const char *b, int n);

#endif
