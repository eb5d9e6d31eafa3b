// The TIME file of an SMPS or SMPI set: a pre-scan counts the periods and entries, the main pass
// reads the periods (implicit form: the first column and row of each; explicit form: a ROWS and
// a COLUMNS section giving every row and column its period) and the stochastic parameters'
// periods and core values. Every store is bounded by the pre-scan's counts.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "io/mpsread.h"
#include "model/model_stats.h"
#include "model/nlp_code.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_names.h"
#include "model/stoc_record.h"
#include "model/stoc_stages.h"
#include "stochastic/smps_lines.h"
#include "stochastic/smps_read.h"
#include "stochastic/stoc_export_records.h"
#include "zunka.h"

namespace {

// Gathers the time structure in one TimeRead and copies it to the model after the file is closed.
// read_file counts the entries, check_counts compares the counts with the core and sizes the
// parameter arrays, and main_pass hands line after line to time_line. The TimeState kept between
// lines decides whether a line opens a section or goes to add_period, stage_entry or
// stoc_par_entry. Periods must precede whatever refers to them, since a period's position in the
// file is its stage number. Names, stages and parameters are stored last, so a bad line leaves the
// stage structure untouched.
enum class TimeState { kHeading, kPeriods, kRows, kCols, kStocPars, kEnd };

// A missing field is null and matches no word, so callers can test a field without checking it
// first. The match is exact, upper case included.
bool is(const char *field, const char *word) {
  return field && std::strcmp(field, word) == 0;
}

bool is_cols_keyword(const char *f) {
  return is(f, "COLS") || is(f, "COLUMNS");
}

bool is_spars_keyword(const char *f) {
  return is(f, "SPARS") || is(f, "SVARS");
}

// These words end the period list, so in explicit form no period can bear one of them as its name.
bool is_section_keyword(const char *f) {
  return is(f, "ROWS") || is_cols_keyword(f) || is_spars_keyword(f) || is(f, "ENDATA");
}

// Lives for one read. An empty row_stage or col_stage means that its section has not been opened,
// and a null refs means that the model has no stochastic parameter list.
struct TimeRead {
  StocData *sd = nullptr;
  SolverModel *model = nullptr;
  LineFile in;
  TimeCounts counts;
  int m = 0, n = 0;
  TimeState state = TimeState::kHeading;
  std::vector<std::string> periods;
  std::unordered_map<std::string, int> period_index;
  std::vector<int> first_row, first_col;  // implicit form
  std::vector<int> row_stage, col_stage;  // explicit form; -1 for a row or column not listed
  int rows_read = 0, cols_read = 0;
  StocParamRefTable *refs = nullptr;
  std::vector<int> par_stage;
  std::vector<double> par_value;
  int stoc_pars_read = 0;
};

// Counts k from 0, unlike stoch_field of the STOCH reader, which counts from 1.
const char *field(const TimeRead &r, int k) {
  return r.in.reader.fields[k];
}

// The caller picks the code for an unknown period: row entries pass ZKERR_INTERNAL_ERROR, column
// and parameter entries ZKERR_STOC_TIME_ERROR. A null name counts as unknown, and *stage is then
// left as it was.
int period_of(const TimeRead &r, const char *name, int missing_code, int *stage) {
  const auto found = name ? r.period_index.find(name) : r.period_index.end();
  if (found == r.period_index.end()) return missing_code;
  *stage = found->second;
  return 0;
}

// Whatever code the lookup gives, the caller sees ZKERR_STOC_TIME_ERROR, because an unknown name
// is an error of the file.
int column_of(TimeRead &r, const char *name, int *col) {
  if (!name || query_variable_index(r.model, name, col) != 0) return ZKERR_STOC_TIME_ERROR;
  return 0;
}

int row_of(TimeRead &r, const char *name, int *row) {
  if (!name) return ZKERR_STOC_TIME_ERROR;
  // Constraints are looked up first, so a constraint that shares the objective's name wins over
  // it.
  if (query_constraint_index(r.model, name, row) == 0) return 0;
  // The objective stands for row 0 as the first row of a period.
  if (r.model->obj_name && std::strcmp(name, r.model->obj_name) == 0) {
    *row = 0;
    return 0;
  }
  return ZKERR_STOC_TIME_ERROR;
}

// An implicit line holds column, row and period name; an explicit line begins with the period
// name. The new period's stage is the number of periods already read, so the first is stage 0.
int add_period(TimeRead &r) {
  const bool implicit = !r.counts.explicit_form;
  const char *name = field(r, implicit ? 2 : 0);
  // The pre-scan sized the periods; a period it did not see is an error in the file.
  if (!name || static_cast<int>(r.periods.size()) >= r.counts.periods) return ZKERR_STOC_TIME_ERROR;
  if (implicit) {
    int col = -1, row = -1;
    ZK_CALL(column_of(r, field(r, 0), &col));
    ZK_CALL(row_of(r, field(r, 1), &row));
    r.first_col.push_back(col);
    r.first_row.push_back(row);
  }
  const int stage = static_cast<int>(r.periods.size());
  // emplace refuses a name already present, which makes a repeated period an error. Otherwise two
  // stages would share one name and later entries could reach just one of them.
  if (!r.period_index.emplace(name, stage).second) return ZKERR_STOC_TIME_ERROR;
  r.periods.emplace_back(name);
  return 0;
}

int open_stage_section(TimeRead &r, TimeState next) {
  std::vector<int> &stages = next == TimeState::kRows ? r.row_stage : r.col_stage;
  // A section given twice would overwrite the first.
  if (!stages.empty()) return ZKERR_STOC_TIME_ERROR;
  // The -1 marks a row or column without a period. Filling the vector also marks the section as
  // opened, which is what the check above looks at.
  stages.assign(static_cast<size_t>(next == TimeState::kRows ? r.m : r.n), -1);
  r.state = next;
  return 0;
}

// After its periods an implicit file may end or go on to the parameters. An explicit file must go
// on to its rows or columns, as its periods alone assign nothing.
int period_keyword(TimeRead &r) {
  const char *f = field(r, 0);
  if (!r.counts.explicit_form) {
    if (is(f, "ENDATA"))
      r.state = TimeState::kEnd;
    else if (is_spars_keyword(f))
      r.state = TimeState::kStocPars;
    else
      return ZKERR_STOC_TIME_ERROR;
    return 0;
  }
  if (is(f, "ROWS")) return open_stage_section(r, TimeState::kRows);
  if (is_cols_keyword(f)) return open_stage_section(r, TimeState::kCols);
  return ZKERR_STOC_TIME_ERROR;
}

// Handles a line of a row or column name followed by its period.
int stage_entry(TimeRead &r, bool rows) {
  int &read = rows ? r.rows_read : r.cols_read;
  // Counting before the lookup limits the section to the pre-scan's number, which check_counts has
  // tied to the model's size. A name given twice therefore uses up another's place: with 3 rows,
  // the lines R1, R1, R2 pass here, but R3 keeps -1 and store_stages refuses the file.
  if (++read > (rows ? r.counts.rows : r.counts.cols) || !field(r, 1)) return ZKERR_STOC_TIME_ERROR;
  int index = -1, stage = -1;
  if (rows) {
    if (query_constraint_index(r.model, field(r, 0), &index) != 0) return ZKERR_STOC_TIME_ERROR;
    ZK_CALL(period_of(r, field(r, 1), ZKERR_INTERNAL_ERROR, &stage));
    r.row_stage[static_cast<size_t>(index)] = stage;
  } else {
    ZK_CALL(column_of(r, field(r, 0), &index));
    ZK_CALL(period_of(r, field(r, 1), ZKERR_STOC_TIME_ERROR, &stage));
    r.col_stage[static_cast<size_t>(index)] = stage;
  }
  return 0;
}

int stoc_par_entry(TimeRead &r) {
  int index = -1, stage = -1;
  ZK_CALL(stoc_par_index(r.model, field(r, 0), &index));
  ZK_CALL(period_of(r, field(r, 1), ZKERR_STOC_TIME_ERROR, &stage));
  // par_stage and par_value have refs->count elements, so the index must pass this test before the
  // two stores below.
  if (!field(r, 2) || !r.refs || index < 0 || index >= r.refs->count ||
      r.stoc_pars_read >= r.counts.stoc_pars)
    return ZKERR_STOC_TIME_ERROR;
  r.par_stage[static_cast<size_t>(index)] = stage;
  r.par_value[static_cast<size_t>(index)] = spexio_number(field(r, 2));
  // main_pass compares this total with the size of the parameter list once ENDATA is reached.
  ++r.stoc_pars_read;
  return 0;
}

// Takes one split line and either changes the state or stores an entry. Section words are tested
// before data, so a line that starts with one is not read as an entry in the sections that know
// the word.
int time_line(TimeRead &r) {
  const char *f = field(r, 0);
  switch (r.state) {
    // Until PERIODS appears, a line with a second field sets the problem name, a later one
    // replacing an earlier one; a line with one field is passed over.
    case TimeState::kHeading:
      if (is(f, "PERIODS"))
        r.state = TimeState::kPeriods;
      else if (field(r, 1))
        r.sd->time_problem_name = field(r, 1);
      return 0;
    case TimeState::kPeriods:
      return is_section_keyword(f) ? period_keyword(r) : add_period(r);
    case TimeState::kRows:
      if (is_cols_keyword(f)) return open_stage_section(r, TimeState::kCols);
      if (is_spars_keyword(f))
        r.state = TimeState::kStocPars;
      else if (is(f, "ENDATA") || is(f, "ROWS"))
        return ZKERR_STOC_TIME_ERROR;
      else
        return stage_entry(r, true);
      return 0;
    // Rows may follow the columns as well as precede them; open_stage_section refuses them when
    // they were already read.
    case TimeState::kCols:
      if (is_spars_keyword(f))
        r.state = TimeState::kStocPars;
      else if (is(f, "ROWS"))
        return open_stage_section(r, TimeState::kRows);
      else if (is(f, "ENDATA"))
        r.state = TimeState::kEnd;
      else if (is_cols_keyword(f))
        return ZKERR_STOC_TIME_ERROR;
      else
        return stage_entry(r, false);
      return 0;
    // The parameters are the last section: apart from ENDATA, the first field is looked up as a
    // parameter name.
    case TimeState::kStocPars:
      if (is(f, "ENDATA"))
        r.state = TimeState::kEnd;
      else
        return stoc_par_entry(r);
      return 0;
    // main_pass stops at kEnd, so no line arrives here in that state.
    default:
      return ZKERR_STOC_TIME_ERROR;
  }
}

int check_counts(TimeRead &r) {
  // A count of 0 passes, since the implicit form lists no rows or columns. A section that is
  // present must cover the model: 2 listed rows against 3 in the core fail before any entry is
  // stored.
  if ((r.counts.rows > 0 && r.counts.rows != r.m) || (r.counts.cols > 0 && r.counts.cols != r.n))
    return ZKERR_STOC_TIME_ERROR;
  if (r.counts.periods == 0) return ZKERR_STOC_BAD_TIME_STAGES;
  // store_stage_names overwrites these pointers without freeing them, so a model that already has
  // stage names is refused.
  if (r.model->stagename_text || r.model->stagename_offsets || r.model->stagename_ptrs)
    return ZKERR_INTERNAL_ERROR;
  // For an instruction-list core, the parameter list and the file's parameter entries must both be
  // there or both be absent.
  if (r.model->instr_loaded) {
    const bool has_list = r.refs && r.refs->count > 0;
    if (has_list && r.counts.stoc_pars == 0) return ZKERR_STOC_PARAM_NOT_IN_TIME;
    if (!has_list && r.counts.stoc_pars > 0) return ZKERR_STOC_UNEXPECTED_TIME_PARAM;
  }
  if (r.refs) {
    r.par_stage.assign(static_cast<size_t>(r.refs->count), -1);
    r.par_value.assign(static_cast<size_t>(r.refs->count), 0.0);
  }
  return 0;
}

// Runs until ENDATA. A file that stops earlier is an error, even when its last section looks
// complete.
int main_pass(TimeRead &r) {
  for (;;) {
    spexio_read_line(r.in.file, &r.in.chunk, &r.in.reader);
    if (!r.in.has_line()) return ZKERR_STOC_TIME_ERROR;
    // A line longer than the format allows is refused, never cut into other fields.
    if (r.in.reader.too_long) return ZKERR_STOC_TIME_ERROR;
    spexio_split_fields(&r.in.reader);
    // Data without a field (a line that begins with a NUL byte) is no line of the format.
    if (!field(r, 0)) return ZKERR_STOC_TIME_ERROR;
    ZK_CALL(time_line(r));
    if (r.state == TimeState::kEnd) break;
  }
  // Fewer entries than parameters would leave some without a period or core value, for example 1
  // entry for a list of 2.
  if (r.refs && r.stoc_pars_read != r.refs->count) return ZKERR_STOC_CORE_TIME_MISMATCH;
  return 0;
}

// Line number 0 and an empty text tell the model that the failure belongs to no particular line.
void record_file_error(TimeRead &r) {
  const LineReader &line = r.in.reader;
  const bool has_line = r.in.chunk.line_number > 0 && line.start;
  mpsread_set_file_error(r.model, has_line ? r.in.chunk.line_number : 0,
                         has_line ? spexio_line_text(line).c_str() : "");
}

// The file part of the read: pre-scan, checks and main pass; a failure records its line.
int read_file(TimeRead &r, const char *path) {
  r.in.file = std::fopen(path, "rb");
  if (!r.in.file) return ZKERR_STOC_CANNOT_OPEN_TIME;
  int rc = spexio_section_keyword(r.in.file, &r.in.chunk, &r.in.reader, &r.counts);
  if (rc == 0) {
    // The pre-scan leaves its last line in the reader. Clearing start keeps record_file_error from
    // blaming that line for a failed count check.
    r.in.reader.start = nullptr;
    rc = check_counts(r);
  }
  if (rc == 0) rc = main_pass(r);
  if (rc != 0) record_file_error(r);
  return rc;
}

// Packs the names into one block with an offset for each. Periods T1 and STAGE2 give 10 bytes with
// their terminators and the offsets 0 and 3.
int store_stage_names(TimeRead &r) {
  std::string text;
  for (const std::string &name : r.periods) text.append(name).push_back('\0');
  char *names = nullptr;
  int32_t *offsets = nullptr;
  ZK_CALL(mem_alloc_bytes(&names, text.size(), __FILE__, __LINE__));
  const int rc = mem_alloc_ints(&offsets, r.periods.size(), __FILE__, __LINE__);
  if (rc != 0) {
    // Nothing is attached to the model yet, so the first block has to be released here.
    mem_free_and_null(&names);
    return rc;
  }
  // A file without periods leaves no names (and an empty block, which the stages then refuse).
  if (!text.empty()) std::memcpy(names, text.data(), text.size());
  int32_t at = 0;
  for (size_t s = 0; s < r.periods.size(); ++s) {
    offsets[s] = at;
    // The extra 1 steps over the terminating zero.
    at += static_cast<int32_t>(r.periods[s].size()) + 1;
  }
  r.model->stagename_text = names;
  r.model->stagename_offsets = offsets;
  r.model->num_stage_names = static_cast<int32_t>(r.periods.size());
  return 0;
}

// Implicit form: the periods' first rows and columns must start at 0 and rise, every period
// owning at least one row and one column.
int check_temporal_order(const std::vector<int> &firsts) {
  // With the end added by store_stages, starts 0, 4, 7 in 9 columns become 0, 4, 7, 9 and pass
  // with widths 4, 3 and 2. Starts 0, 4, 4 fail, as the second period would be empty.
  if (firsts.front() != 0) return ZKERR_STOC_BAD_TEMPORAL_ORDER;
  for (size_t s = 0; s + 1 < firsts.size(); ++s)
    if (firsts[s + 1] - firsts[s] < 1) return ZKERR_STOC_BAD_TEMPORAL_ORDER;
  return 0;
}

// Fills either the start arrays or the stage of each row and column, and clears the other pair so
// that the structure holds one form.
int store_stages(TimeRead &r) {
  StocStructure &s = r.sd->structure;
  const int T = static_cast<int>(r.periods.size());
  ZK_CALL(spex_set_num_stages(&s, T));
  if (!r.counts.explicit_form) {
    // The total count closes the last period. The order check then covers that period too, and the
    // start arrays get one element more than there are periods.
    r.first_row.push_back(r.m);
    r.first_col.push_back(r.n);
    ZK_CALL(check_temporal_order(r.first_col));
    ZK_CALL(check_temporal_order(r.first_row));
    s.row_stage.clear();
    s.col_stage.clear();
    s.row_stage_start = r.first_row;
    s.col_stage_start = r.first_col;
    s.row_count = r.m;
    s.col_count = r.n;
    return 0;
  }
  // Both sections are required, and every row and column needs its period.
  if (r.row_stage.empty() || r.col_stage.empty()) return ZKERR_STOC_TIME_ERROR;
  for (const std::vector<int> *stages : {&r.row_stage, &r.col_stage})
    for (int stage : *stages)
      if (stage < 0) return ZKERR_STOC_TIME_ERROR;
  s.row_stage_start.clear();
  s.col_stage_start.clear();
  ZK_CALL(spex_load_row_stages(&s, r.m, r.row_stage.data()));
  return spex_load_col_stages(&s, r.n, r.col_stage.data());
}

}  // namespace

// Returns 0 or the first error. The path parts and the problem name are set on the record during
// the read, so they can change even when it fails.
int spexio_read_time(StocData *sd, const char *path) {
  if (!sd || !sd->owner_model || !path) return ZKERR_NULL_POINTER;
  TimeRead r;
  r.sd = sd;
  r.model = sd->owner_model;
  r.m = r.model->num_rows;
  r.n = r.model->num_cols;
  r.refs = stoc_par_refs(r.model);
  spexio_split_path(path, &sd->time_dir, &sd->time_file);
  spex_log(sd, 1, "\nReading time structure from %s\n", path);
  mpsread_clear_file_error(r.model);
  ZK_CALL(read_file(r, path));
  std::fclose(r.in.file);
  r.in.file = nullptr;
  spex_log(sd, 1, "Core model contains %d explicit stages.\n", static_cast<int>(r.periods.size()));
  ZK_CALL(store_stage_names(r));
  ZK_CALL(store_stages(r));
  if (r.refs)
    ZK_CALL(spex_load_stocpar_data(r.refs, static_cast<int>(r.periods.size()), r.par_stage.data(),
                                   r.par_value.data()));
  return model_stats_available(r.model);
}
