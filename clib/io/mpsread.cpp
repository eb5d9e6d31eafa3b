// The MPS reader's loading pass: section handlers that fill an MpsModel, and the finishing steps
// at ENDATA. The counting pass (mpsread_sizes.cpp) runs first and sizes the storage; lines and
// fields come from mpsread_lines.cpp.
//
// The MPS format as this reader reads it.
//
// Lines. A line ends at a newline; a carriage return before it is dropped, and a last line
// without a newline counts as one. A line that is empty or white space only, or whose first
// character is '*', is a comment. At most 255 characters of a line are read; a longer line whose
// rest is not white space is an error. A header line starts (fixed format) with a character that
// is not white space or (free format) with a letter; every other line is a data line.
//
// Fixed fields (format types 1 and 3): a data line is padded with blanks to 79 columns and has six
// fields, columns 2-3, 5-12, 15-22, 25-36, 40-47 and 50-61; a field that holds only blanks is
// absent, and a field that is present is its whole column range, blanks included (names are
// exactly 8 characters). A header yields the line cut after column 22 as its keyword and columns
// 15-22, when not blank, as its name (field 3).
//
// Free fields (format types 0 and 2): tokens separated by blanks and tabs; a token starting with
// '$' or '!' and all after it are dropped, and tokens after the fifth are ignored. A data line's
// tokens go to the fields its section expects (mpsread_lines.cpp, map_free_data).
//
// Numbers: blanks, then only 0-9 + - . e E d D up to the end of the field, forming one decimal
// number (d and D are exponent marks, so 1.5D3 is 1500). In fixed format a number therefore ends
// at the last column of its field. There is no keyword for infinity; 1e30 is infinite.
//
// Sections, in this order (keywords compared case-sensitively on their first characters):
//   NAME [title]
//   OBJSENSE (optional), then lines whose field 2 begins with MAX or MIN; a sense written on the
//     header line itself is read too
//   ROWS: lines "type name", type E, G, L or N (either case). The N row whose position among the
//     N rows equals the objective-row argument is the objective; the other N rows are rows of
//     type N when N rows are kept, and are dropped (their entries ignored) otherwise. Every row
//     name, the objective's and the dropped rows' included, must be unique.
//   COLUMNS: "column row value [row value]"; a column's lines must be together. Marker lines
//     "name 'MARKER' 'INTORG'" and "... 'INTEND'" bracket integer columns, which are of type I
//     (bounds [0, inf]), or with the extended rules binary unless a bound line says otherwise.
//     An entry on the objective sets the column's cost; a second entry of a column for the same
//     row is dropped (the first stays).
//   RHS (required, may be empty): "vector row value [row value]"; only the first vector is read.
//     A value on the objective row gives the objective constant minus that value.
//   RANGES (optional): "vector row value [row value]", first vector only; each named row gets its
//     range value and a count of its range entries, from which the model makes range rows.
//   BOUNDS (optional): "kind vector column [value]" with kinds UP (upper; a value above 1e28 is
//     infinite; the lower bound stays), LO, FX, FR, MI, PL, BV (binary), LI and UI (integer, the
//     value rounded down or up); other kinds have no effect. A bound on a column that no COLUMNS
//     line named creates it. Only the first vector is read.
//   Quadratic and cone sections (QSECTION, QMATRIX, QUADS, QUADOBJ, CSECTION) after COLUMNS,
//     RHS, RANGES or BOUNDS, special ordered set markers in COLUMNS and SC bounds: see
//     mpsread_sections.cpp.
//   ENDATA: the end; nothing after it is read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/hashtabl.h"
#include "core/timestamp.h"
#include "io/mpsread_int.h"
#include "io/mpsread_reader.h"
#include "model/error_messages.h"

namespace {

constexpr double kBigBound = 1e28;       // an upper bound above this is infinite
constexpr double kInfiniteBound = 1e30;  // the value an infinite UP bound becomes
constexpr int kProgressLines = 5000;
const char kBlankVector[] = "        ";  // the vector of lines that name none

// Formats seconds as "%.2f" does, without the C locale.
void format_seconds(char *out, size_t size, PackedTimeStamp elapsed) {
  int centi = tstamp_centiseconds(elapsed);
  std::snprintf(out, size, "%d.%02d", centi / 100, centi % 100);
}

}  // namespace

MpsReader::MpsReader(const MpsReadOptions &options, MpsModel *model)
    : opt_(options), m_(model), next_progress_(kProgressLines) {
  log_ = MpsLog{options.log, options.log_handle, options.log_user_data};
  // Format types 0 and 2 are free; 1, 3 and every other value fixed; 2 and 3 extended.
  fixed_ = options.format != 0 && options.format != 2;
  extended_ = options.format == 2 || options.format == 3;
  hashtabl_init(&rows_);
  hashtabl_init(&cols_);
  hashtabl_init(&dropped_);
  hashtabl_init(&cones_);
  m_->sense = 1;
}

MpsReader::~MpsReader() {
  hashtabl_destroy(&rows_);
  hashtabl_destroy(&cols_);
  hashtabl_destroy(&dropped_);
  hashtabl_destroy(&cones_);
  std::free(dropped_names_);
  std::free(dropped_text_);
  std::free(pair_cols_);
  std::free(pair_sets_);
  std::free(semicont_position_);
  mpsread_block_close(&block_);
  if (file_) std::fclose(file_);
}

int MpsReader::read(const char *path) {
  start_ = tstamp_wall();
  file_ = std::fopen(path, "rb");
  int rc = file_ ? mpsread_block_open(&block_, file_) : ZKERR_CANNOT_OPEN_FILE;
  if (rc == ZKERR_NO_ERROR) rc = count_and_prepare();
  if (rc == ZKERR_NO_ERROR) rc = load();
  if (opt_.print_level >= kMpsLevelSummary && loading_) {
    char text[128];
    char seconds[32];
    PackedTimeStamp now = tstamp_wall();
    format_seconds(seconds, sizeof seconds, tstamp_diff(&now, &start_));
    std::snprintf(text, sizeof text, "\nMPS Reader: processed %8lld lines (state %d) in %s secs",
                  static_cast<long long>(block_.line_number), state_, seconds);
    log(text);
  }
  if (rc != ZKERR_NO_ERROR) report_failure(rc);
  if (opt_.print_level >= kMpsLevelSummary) log("\nMPS Reader:");
  if (rc == ZKERR_NO_ERROR) log_elapsed("\nMPS Reader: Completed successfully... (%s secs)\n");
  return rc;
}

void MpsReader::log_elapsed(const char *format) {
  if (opt_.print_level < kMpsLevelSummary) return;
  char seconds[32];
  char text[128];
  PackedTimeStamp now = tstamp_wall();
  format_seconds(seconds, sizeof seconds, tstamp_diff(&now, &start_));
  std::snprintf(text, sizeof text, format, seconds);
  log(text);
}

void MpsReader::report_failure(int code) {
  if (code == ZKERR_MPS_FILE_ERROR) {
    m_->error_line = static_cast<int>(line_.number);
    std::memcpy(m_->error_text, line_.text, static_cast<size_t>(line_.length) + 1);
    if (opt_.print_level >= kMpsLevelSummary) {
      char text[kMpsLineChars + 64];
      std::snprintf(text, sizeof text, "\nMPS Reader: Last line processed: %s", line_.text);
      log(text);
    }
  }
  char message[512] = "";
  model_error_message(nullptr, code, message);
  char text[600];
  std::snprintf(text, sizeof text, "\nMPS Reader: %s", message);
  log(text);
}

int MpsReader::count_and_prepare() {
  int rc = ZKIgetMPSsizes(&block_, &line_, fixed_, &sizes_, log_);
  if (rc != ZKERR_NO_ERROR) return rc;
  rc = hashtabl_create(&dropped_, &dropped_names_, &dropped_text_, 10);
  if (rc == ZKERR_NO_ERROR)
    rc = hashtabl_create(&rows_, &m_->row_names, &m_->row_name_text,
                         static_cast<uint32_t>(sizes_.rows));
  row_capacity_ = sizes_.rows > 0 ? sizes_.rows : 1;
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->row_types, row_capacity_);
  if (rc != ZKERR_NO_ERROR || opt_.print_level < kMpsLevelSummary) return rc;

  log_elapsed("\nMPS Reader: Initial pass completed in %s secs.");
  char text[160];
  std::snprintf(text, sizeof text, "\nMPS Reader: Found %u rows, %u columns, %u nonzs", sizes_.rows,
                sizes_.columns, sizes_.nonzeros);
  log(text);
  if (sizes_.cones > 0) {
    std::snprintf(text, sizeof text, "\nMPS Reader: Found %u cones, %u cone nonzs", sizes_.cones,
                  sizes_.cone_members);
    log(text);
  }
  if (sizes_.sets > 0) {
    std::snprintf(text, sizeof text, "\nMPS Reader: Found %u sets, %u set nonzs", sizes_.sets,
                  sizes_.set_members);
    log(text);
  }
  log("\nMPS Reader:");
  return rc;
}

int MpsReader::load() {
  loading_ = true;
  for (;;) {
    int rc = mpsread_next_line(&block_, &line_);
    if (rc != ZKERR_NO_ERROR) return rc;
    if (!block_.newline) {
      // The end of the file before ENDATA.
      if (opt_.print_level >= kMpsLevelSummary)
        log("\nMPS Reader: Unexpected end of file. ENDATA section missing.");
      return ZKERR_MPS_FILE_ERROR;
    }
    if (opt_.print_level >= kMpsLevelProgress && block_.line_number >= next_progress_) {
      next_progress_ = (block_.line_number / kProgressLines + 1) * kProgressLines;
      char text[128];
      char seconds[32];
      PackedTimeStamp now = tstamp_wall();
      format_seconds(seconds, sizeof seconds, tstamp_diff(&now, &start_));
      std::snprintf(text, sizeof text, "\nMPS Reader: processed %8lld lines (state %d) in %s secs",
                    static_cast<long long>(block_.line_number), state_, seconds);
      log(text);
    }
    rc = fixed_ ? mpsread_fixed_fields(&line_) : mpsread_free_fields(&line_, state_);
    if (rc != ZKERR_NO_ERROR) return rc;
    if (opt_.print_level >= kMpsLevelLines) {
      char text[kMpsLineChars + 32];
      std::snprintf(text, sizeof text, "\nline%07lld:", static_cast<long long>(line_.number));
      log(text);
      for (int k = 0; k < line_.num_fields && k < kMpsFieldSlots; ++k) {
        std::snprintf(text, sizeof text, "%s ", line_.fields[k] ? line_.fields[k] : "(null)");
        log(text);
      }
    }
    rc = handle_line();
    if (rc != ZKERR_NO_ERROR) return rc;
    if (state_ == kMpsEndData) return finish();
  }
}

int MpsReader::handle_line() {
  const char *const *f = line_.fields;
  switch (state_) {
    case kMpsObjSense:
      if (line_.is_header && mpsread_section(f[0]) == MpsSection::kRows) return handle_header(f[0]);
      return read_sense_line();
    case kMpsRows:
      return line_.is_header ? handle_header(f[0]) : read_row_line();
    case kMpsColumns:
      return line_.is_header ? handle_header(f[0]) : read_columns_line();
    case kMpsRhs:
      return line_.is_header ? handle_header(f[0]) : read_rhs_line();
    case kMpsRanges:
      return line_.is_header ? handle_header(f[0]) : read_ranges_line();
    case kMpsBounds:
      // A line without field 3 can only be a header.
      if (!f[0]) return ZKERR_MPS_FILE_ERROR;
      return line_.is_header || !f[2] ? handle_header(f[0]) : read_bounds_line();
    case kMpsQuadratic:
      return read_quadratic_line();
    case kMpsCone:
      return read_cone_line();
    default:  // before and after NAME only headers are allowed
      return line_.is_header ? handle_header(f[0]) : ZKERR_MPS_FILE_ERROR;
  }
}

namespace {

// Whether a header opening `section` may follow the current section.
bool section_follows(int state, MpsSection section) {
  using S = MpsSection;
  bool extension = section == S::kQuadratic || section == S::kCone;
  switch (state) {
    case kMpsBeforeName:
      return section == S::kName;
    case kMpsAfterName:
      return section == S::kRows || section == S::kObjSense;
    case kMpsObjSense:
      return section == S::kRows;
    case kMpsRows:
      return section == S::kColumns;
    case kMpsColumns:
      return section == S::kRhs || extension;
    case kMpsRhs:
      return section == S::kRanges || section == S::kBounds || section == S::kEndData || extension;
    case kMpsRanges:
      return section == S::kBounds || section == S::kEndData || extension;
    case kMpsBounds:
      return section == S::kEndData || extension;
    default:
      return false;
  }
}

}  // namespace

int MpsReader::handle_header(const char *keyword) {
  MpsSection section = mpsread_section(keyword);
  // An unknown header, or one out of order, is an error in every section (RANGES included: a
  // misspelt BOUNDS header would otherwise turn bound lines into skipped range lines).
  if (!section_follows(state_, section)) return ZKERR_MPS_FILE_ERROR;
  int rc = ZKERR_NO_ERROR;
  if (state_ == kMpsColumns) rc = end_columns();
  if (rc != ZKERR_NO_ERROR) return rc;
  switch (section) {
    case MpsSection::kName:
      if (line_.fields[2]) std::strcpy(m_->title, line_.fields[2]);
      state_ = kMpsAfterName;
      return ZKERR_NO_ERROR;
    case MpsSection::kObjSense:
      state_ = kMpsObjSense;
      return read_sense_on_header();
    case MpsSection::kRows:
      if (state_ == kMpsAfterName) m_->sense = 1;
      state_ = kMpsRows;
      return ZKERR_NO_ERROR;
    case MpsSection::kColumns:
      state_ = kMpsColumns;
      return begin_columns();
    case MpsSection::kRhs:
      state_ = kMpsRhs;
      return ZKERR_NO_ERROR;
    case MpsSection::kRanges:
      state_ = kMpsRanges;
      return ZKERR_NO_ERROR;
    case MpsSection::kBounds:
      state_ = kMpsBounds;
      return ZKERR_NO_ERROR;
    case MpsSection::kEndData:
      state_ = kMpsEndData;
      return ZKERR_NO_ERROR;
    case MpsSection::kQuadratic:
      return enter_quadratic();
    case MpsSection::kCone:
      return open_cone();
    default:
      return ZKERR_MPS_FILE_ERROR;
  }
}

// ---- OBJSENSE ----

namespace {

int sense_of(const char *field, int *sense) {
  if (!field) return ZKERR_MPS_FILE_ERROR;
  if (std::strncmp(field, "MAX", 3) == 0) {
    *sense = -1;
  } else if (std::strncmp(field, "MIN", 3) == 0) {
    *sense = 1;
  } else {
    return ZKERR_MPS_FILE_ERROR;
  }
  return ZKERR_NO_ERROR;
}

}  // namespace

int MpsReader::read_sense_line() {
  return sense_of(line_.fields[1], &m_->sense);
}

// Many writers put the sense on the header line ("OBJSENSE MAX"); ignoring it would solve a
// maximization as a minimization. Whatever follows the keyword must be a sense.
int MpsReader::read_sense_on_header() {
  const char *p = line_.text + 8;
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return ZKERR_NO_ERROR;
  return sense_of(p, &m_->sense);
}

// ---- ROWS ----

bool MpsReader::is_row_name_taken(const char *name) {
  if (has_objective_ && std::strcmp(name, m_->objective_name) == 0) return true;
  if (hashtabl_find(&rows_, name, nullptr) >= 0) return true;
  return hashtabl_find(&dropped_, name, nullptr) >= 0;
}

int MpsReader::read_row_line() {
  const char *const *f = line_.fields;
  if (line_.num_fields != 2 || !f[0] || !f[1]) return ZKERR_MPS_FILE_ERROR;
  char type = f[0][0] == ' ' ? f[0][1] : f[0][0];
  if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 'a' + 'A');
  if (type != 'E' && type != 'G' && type != 'L' && type != 'N') return ZKERR_MPS_FILE_ERROR;
  const char *name = f[1];
  if (type != 'N') return add_model_row(name, type);

  // A name used twice among all rows, the objective included, would send one row's entries to
  // another row without a word.
  if (is_row_name_taken(name)) return ZKERR_MPS_FILE_ERROR;
  int position = num_n_rows_++;
  if (position == opt_.objective_row && !has_objective_) {
    std::strcpy(m_->objective_name, name);
    has_objective_ = true;
    return ZKERR_NO_ERROR;
  }
  if (opt_.keep_n_rows) return add_model_row(name, 'N');
  int rc = hashtabl_insert(&dropped_, name, position, &dropped_names_, &dropped_text_);
  return rc == kHashNoMemory ? ZKERR_OUT_OF_MEMORY : ZKERR_NO_ERROR;
}

int MpsReader::add_model_row(const char *name, char type) {
  if ((has_objective_ && std::strcmp(name, m_->objective_name) == 0) ||
      (dropped_.num_names > 0 && hashtabl_find(&dropped_, name, nullptr) >= 0))
    return ZKERR_MPS_FILE_ERROR;
  int rc = ensure_row_room();
  if (rc != ZKERR_NO_ERROR) return rc;
  int index = hashtabl_insert(&rows_, name, m_->num_rows, &m_->row_names, &m_->row_name_text);
  if (index == kHashNameExists) return ZKERR_MPS_FILE_ERROR;
  if (index == kHashNoMemory) return ZKERR_OUT_OF_MEMORY;
  m_->row_types[m_->num_rows++] = type;
  return ZKERR_NO_ERROR;
}

// ---- COLUMNS ----

int MpsReader::begin_columns() {
  int32_t m = m_->num_rows;
  int rc = mem_calloc_doubles(&m_->rhs, static_cast<uint64_t>(m), __FILE__, __LINE__);
  if (rc == ZKERR_NO_ERROR)
    rc = mem_calloc_doubles(&m_->ranges, static_cast<uint64_t>(m), __FILE__, __LINE__);
  if (rc == ZKERR_NO_ERROR)
    rc = mem_calloc_ints(&m_->range_counts, static_cast<uint64_t>(m), __FILE__, __LINE__);
  col_capacity_ = sizes_.columns > 0 ? sizes_.columns : 1;
  nz_capacity_ = sizes_.nonzeros > 0 ? sizes_.nonzeros : 1;
  if (rc == ZKERR_NO_ERROR)
    rc = hashtabl_create(&cols_, &m_->col_names, &m_->col_name_text,
                         static_cast<uint32_t>(sizes_.columns));
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->row_indices, nz_capacity_);
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->values, nz_capacity_);
  if (rc == ZKERR_NO_ERROR)
    rc = mem_calloc_doubles(&m_->costs, static_cast<uint64_t>(col_capacity_), __FILE__, __LINE__);
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->col_types, col_capacity_);
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->col_begins, col_capacity_ + 1);
  return rc;
}

int MpsReader::end_columns() {
  int rc = mpsread_resize(&m_->lower, col_capacity_);
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->upper, col_capacity_);
  if (rc != ZKERR_NO_ERROR) return rc;
  for (int32_t j = 0; j < m_->num_cols; ++j) {
    m_->lower[j] = 0.0;
    m_->upper[j] = m_->col_types[j] == 'Z' ? 1.0 : opt_.infinity;
  }
  has_bounds_ = true;
  return ZKERR_NO_ERROR;
}

int MpsReader::read_columns_line() {
  const char *const *f = line_.fields;
  if (mpsread_is_marker(f[2])) return read_marker_line();
  if (!f[1] || !f[2] || !f[3] || !f[4] != !f[5]) return ZKERR_MPS_FILE_ERROR;
  double first = 0.0;
  double second = 0.0;
  if (!mpsread_number(f[3], &first) || (f[5] && !mpsread_number(f[5], &second)))
    return ZKERR_MPS_FILE_ERROR;
  if (column_ < 0 || !hashtabl_same_name(f[1], m_->col_names[column_])) {
    int rc = start_column(f[1]);
    if (rc != ZKERR_NO_ERROR) return rc;
  }
  int rc = add_entry(f[2], first);
  if (rc == ZKERR_NO_ERROR && f[4]) rc = add_entry(f[4], second);
  return rc;
}

int MpsReader::read_marker_line() {
  const char *const *f = line_.fields;
  const char *keyword = f[4];
  // A kind in field 1 (S1, S2) or a set keyword make a set marker.
  bool set_keyword =
      keyword && (std::strcmp(keyword, "'SOSORG'") == 0 || std::strcmp(keyword, "'SOSEND'") == 0);
  if (f[0] || set_keyword) return read_set_marker(f[0], keyword);
  int_mode_ = keyword && std::strcmp(keyword, "'INTORG'") == 0 ? (extended_ ? 2 : 1) : 0;
  return ZKERR_NO_ERROR;
}

int MpsReader::start_column(const char *name) {
  int rc = ensure_column_room();
  if (rc != ZKERR_NO_ERROR) return rc;
  int32_t j = m_->num_cols;
  int index = hashtabl_insert(&cols_, name, j, &m_->col_names, &m_->col_name_text);
  // A name seen before: the column's lines are not together.
  if (index == kHashNameExists) return ZKERR_MPS_FILE_ERROR;
  if (index == kHashNoMemory) return ZKERR_OUT_OF_MEMORY;
  m_->col_begins[j] = m_->num_nonzeros;
  m_->col_types[j] = int_mode_ == 1 ? 'I' : (int_mode_ == 2 ? 'Z' : 'C');
  m_->num_cols = j + 1;
  column_ = j;
  return open_set_ >= 0 ? add_set_member(j) : ZKERR_NO_ERROR;
}

int MpsReader::add_entry(const char *row_name, double value) {
  int32_t row = -1;
  switch (find_row(row_name, &row)) {
    case RowKind::kModelRow: {
      int rc = ensure_nonzero_room();
      if (rc != ZKERR_NO_ERROR) return rc;
      m_->row_indices[m_->num_nonzeros] = row;
      m_->values[m_->num_nonzeros++] = value;
      return ZKERR_NO_ERROR;
    }
    case RowKind::kObjective:
      m_->costs[column_] = value;
      return ZKERR_NO_ERROR;
    case RowKind::kDropped:
      return ZKERR_NO_ERROR;
    default:
      return ZKERR_MPS_FILE_ERROR;
  }
}

// ---- RHS and RANGES ----

// The first vector rule: the first data line's vector becomes the section's vector (a line
// without one belongs to the vector named by 8 blanks); lines of other vectors are skipped.
bool MpsReader::accept_vector(const char *field, bool *chosen, char *name) {
  const char *vector = field ? field : kBlankVector;
  if (!*chosen) {
    std::strcpy(name, vector);
    *chosen = true;
    return true;
  }
  return std::strcmp(vector, name) == 0;
}

int MpsReader::read_rhs_line() {
  const char *const *f = line_.fields;
  if (!f[2] || !f[3] || !f[4] != !f[5]) return ZKERR_MPS_FILE_ERROR;
  if (!accept_vector(f[1], &rhs_chosen_, m_->rhs_name)) return ZKERR_NO_ERROR;
  for (int pair = 2; pair <= 4 && f[pair]; pair += 2) {
    double value = 0.0;
    if (!mpsread_number(f[pair + 1], &value)) return ZKERR_MPS_FILE_ERROR;
    int32_t row = -1;
    switch (find_row(f[pair], &row)) {
      case RowKind::kModelRow:
        m_->rhs[row] = value;
        break;
      case RowKind::kObjective:
        m_->objective_constant = -value;
        break;
      case RowKind::kDropped:
        break;
      default:
        return ZKERR_MPS_FILE_ERROR;
    }
  }
  return ZKERR_NO_ERROR;
}

int MpsReader::read_ranges_line() {
  const char *const *f = line_.fields;
  // A range line without its row or value is refused rather than skipped: skipping it would
  // lose the range without a word.
  if (!f[2] || !f[3] || !f[4] != !f[5]) return ZKERR_MPS_FILE_ERROR;
  if (!accept_vector(f[1], &range_chosen_, m_->range_name)) return ZKERR_NO_ERROR;
  for (int pair = 2; pair <= 4 && f[pair]; pair += 2) {
    double value = 0.0;
    if (!mpsread_number(f[pair + 1], &value)) return ZKERR_MPS_FILE_ERROR;
    int32_t row = -1;
    if (find_row(f[pair], &row) != RowKind::kModelRow) return ZKERR_MPS_FILE_ERROR;
    m_->ranges[row] = value;
    ++m_->range_counts[row];
  }
  return ZKERR_NO_ERROR;
}

// ---- BOUNDS ----

int MpsReader::read_bounds_line() {
  const char *const *f = line_.fields;
  if (!accept_vector(f[1], &bound_chosen_, m_->bound_name)) return ZKERR_NO_ERROR;
  int32_t col = -1;
  int rc = column_of(f[2], &col);
  if (rc != ZKERR_NO_ERROR) return rc;
  double value = 0.0;
  if (f[3] && !mpsread_number(f[3], &value)) return ZKERR_MPS_FILE_ERROR;
  if (std::strncmp(f[0], "SC", 2) == 0 || is_semicont(col))
    return read_semicont_bound(col, f[0], value);
  apply_bound(col, f[0], value);
  return ZKERR_NO_ERROR;
}

void MpsReader::apply_bound(int col, const char *kind, double value) {
  double inf = opt_.infinity;
  double &lower = m_->lower[col];
  double &upper = m_->upper[col];
  char &type = m_->col_types[col];
  char k0 = kind[0];
  char k1 = kind[1];
  bool continuous_kind = true;
  if (k0 == 'U' && k1 == 'P') {
    upper = value > kBigBound ? kInfiniteBound : value;
  } else if (k0 == 'L' && k1 == 'O') {
    lower = value;
  } else if (k0 == 'F' && k1 == 'X') {
    lower = upper = value;
  } else if (k0 == 'F' && k1 == 'R') {
    lower = -inf;
    upper = inf;
  } else if (k0 == 'M' && k1 == 'I') {
    lower = -inf;
  } else if (k0 == 'P' && k1 == 'L') {
    upper = inf;
  } else {
    continuous_kind = false;
    if (k0 == 'B' && k1 == 'V') {
      lower = 0.0;
      upper = 1.0;
      type = 'B';
    } else if (k0 == 'L' && k1 == 'I') {
      lower = mpsread_rounded_down(value);
      type = 'I';
    } else if (k0 == 'U' && k1 == 'I') {
      upper = mpsread_rounded_up(value);
      type = 'I';
    }
  }
  // A bound of a continuous kind settles a provisionally binary column as general integer.
  if (continuous_kind && type == 'Z') type = 'I';
}

int MpsReader::column_of(const char *name, int32_t *col) {
  int32_t found = hashtabl_find(&cols_, name, nullptr);
  if (found >= 0) {
    *col = found;
    return ZKERR_NO_ERROR;
  }
  // A bound on a column that no COLUMNS line named creates it, without entries.
  int rc = ensure_column_room();
  if (rc != ZKERR_NO_ERROR) return rc;
  int32_t j = m_->num_cols;
  int index = hashtabl_insert(&cols_, name, j, &m_->col_names, &m_->col_name_text);
  if (index < 0) return ZKERR_OUT_OF_MEMORY;
  m_->col_begins[j] = m_->num_nonzeros;
  m_->col_types[j] = 'C';
  m_->lower[j] = 0.0;
  m_->upper[j] = opt_.infinity;
  m_->num_cols = j + 1;
  *col = j;
  return ZKERR_NO_ERROR;
}

// ---- Names and storage ----

// The objective is tested first: no model row or dropped row bears its name (the ROWS section
// refuses a name twice among all rows), and a test of one name is cheaper than the table's
// search that misses it, on each column's cost entry.
RowKind MpsReader::find_row(const char *name, int32_t *row) {
  *row = -1;
  if (has_objective_ && hashtabl_same_name(name, m_->objective_name)) return RowKind::kObjective;
  *row = hashtabl_find(&rows_, name, nullptr);
  if (*row >= 0) return RowKind::kModelRow;
  if (dropped_.num_names > 0 && hashtabl_find(&dropped_, name, nullptr) >= 0)
    return RowKind::kDropped;
  return RowKind::kUnknown;
}

int MpsReader::ensure_row_room() {
  if (m_->num_rows < row_capacity_) return ZKERR_NO_ERROR;
  int64_t capacity = mpsread_doubled(row_capacity_, 16);
  if (capacity <= m_->num_rows) return ZKERR_OUT_OF_MEMORY;
  int rc = mpsread_resize(&m_->row_types, capacity);
  if (rc == ZKERR_NO_ERROR) row_capacity_ = capacity;
  return rc;
}

int MpsReader::ensure_column_room() {
  if (m_->num_cols < col_capacity_) return ZKERR_NO_ERROR;
  int64_t capacity = mpsread_doubled(col_capacity_, 16);
  if (capacity <= m_->num_cols) return ZKERR_OUT_OF_MEMORY;
  int rc = mpsread_resize(&m_->col_begins, capacity + 1);
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->costs, capacity);
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->col_types, capacity);
  if (rc == ZKERR_NO_ERROR && has_bounds_) rc = mpsread_resize(&m_->lower, capacity);
  if (rc == ZKERR_NO_ERROR && has_bounds_) rc = mpsread_resize(&m_->upper, capacity);
  if (rc == ZKERR_NO_ERROR && semicont_position_)
    rc = mpsread_resize(&semicont_position_, capacity);
  if (rc != ZKERR_NO_ERROR) return rc;
  mpsread_fill(m_->costs, col_capacity_, capacity, 0.0);
  if (semicont_position_) mpsread_fill(semicont_position_, col_capacity_, capacity, 0);
  col_capacity_ = capacity;
  return ZKERR_NO_ERROR;
}

int MpsReader::ensure_nonzero_room() {
  if (m_->num_nonzeros < nz_capacity_) return ZKERR_NO_ERROR;
  int64_t capacity = mpsread_doubled(nz_capacity_, 1024);
  if (capacity <= m_->num_nonzeros) return ZKERR_OUT_OF_MEMORY;
  int rc = mpsread_resize(&m_->row_indices, capacity);
  if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->values, capacity);
  if (rc == ZKERR_NO_ERROR) nz_capacity_ = capacity;
  return rc;
}

// ---- ENDATA ----

// Within each column, a second entry for a row that already has one is dropped (the first
// stays); the column's length shrinks and its begin does not move.
int MpsReader::drop_duplicate_entries() {
  int32_t *last_col = nullptr;
  int rc = mem_alloc_ints(&last_col, static_cast<uint64_t>(m_->num_rows), __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) return rc;
  mpsread_fill(last_col, 0, m_->num_rows, -1);
  int32_t kept_total = 0;
  for (int32_t j = 0; j < m_->num_cols; ++j) {
    int32_t begin = m_->col_begins[j];
    int32_t end = m_->col_begins[j + 1];
    int32_t kept = begin;
    for (int32_t k = begin; k < end; ++k) {
      int32_t row = m_->row_indices[k];
      if (last_col[row] == j) continue;
      last_col[row] = j;
      m_->row_indices[kept] = row;
      m_->values[kept++] = m_->values[k];
    }
    m_->col_lengths[j] = kept - begin;
    kept_total += kept - begin;
  }
  std::free(last_col);
  m_->num_duplicate_entries = m_->num_nonzeros - kept_total;
  m_->num_nonzeros = kept_total;
  return ZKERR_NO_ERROR;
}

int MpsReader::finish() {
  m_->col_begins[m_->num_cols] = m_->num_nonzeros;
  int rc =
      mem_alloc_ints(&m_->col_lengths, static_cast<uint64_t>(m_->num_cols), __FILE__, __LINE__);
  if (rc == ZKERR_NO_ERROR) rc = drop_duplicate_entries();
  if (rc != ZKERR_NO_ERROR) return rc;
  if (m_->num_duplicate_entries > 0) {
    // The first entry is kept; say so, since the file may have meant the sum.
    char text[128];
    std::snprintf(text, sizeof text,
                  "\nMPS Reader: %d duplicate matrix entries ignored (the first one is kept).",
                  m_->num_duplicate_entries);
    log(text);
  }
  for (int32_t j = 0; j < m_->num_cols; ++j) {
    if (m_->col_types[j] != 'Z') continue;
    m_->col_types[j] = m_->lower[j] == 0.0 && m_->upper[j] == 1.0 ? 'B' : 'I';
  }
  return finish_extensions();
}

void mpsmodel_init(MpsModel *model) {
  std::memset(model, 0, sizeof(*model));
}

void mpsmodel_free(MpsModel *model) {
  int error_line = model->error_line;
  char error_text[kMpsNameBytes];
  std::memcpy(error_text, model->error_text, sizeof error_text);
  void *arrays[] = {model->row_types,
                    model->rhs,
                    model->ranges,
                    model->range_counts,
                    model->row_names,
                    model->row_name_text,
                    model->costs,
                    model->lower,
                    model->upper,
                    model->col_types,
                    model->col_begins,
                    model->col_lengths,
                    model->row_indices,
                    model->values,
                    model->col_names,
                    model->col_name_text,
                    model->slack_name_text,
                    model->quadratic_rows,
                    model->quadratic_cols1,
                    model->quadratic_cols2,
                    model->quadratic_values,
                    model->cone_types,
                    model->cone_begins,
                    model->cone_cols,
                    model->cone_names,
                    model->cone_name_text,
                    model->set_types,
                    model->set_begins,
                    model->set_cols,
                    model->semicont_cols,
                    model->semicont_lower};
  for (void *array : arrays) std::free(array);
  mpsmodel_init(model);
  model->error_line = error_line;
  std::memcpy(model->error_text, error_text, sizeof error_text);
}

int mpsread_read_file(const char *path, const MpsReadOptions *options, MpsModel *model) {
  if (!path || !options || !model) return ZKERR_NULL_POINTER;
  if (model->row_types || model->col_begins || model->row_names || model->col_names)
    return ZKERR_MODEL_ALREADY_LOADED;
  mpsmodel_init(model);
  int rc = ZKERR_NO_ERROR;
  {
    MpsReader reader(*options, model);
    rc = reader.read(path);
  }
  // A failed read leaves nothing but the file error behind.
  if (rc != ZKERR_NO_ERROR) mpsmodel_free(model);
  return rc;
}
