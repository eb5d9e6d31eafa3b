// The MPS reader's extensions: quadratic sections, cone sections, special ordered sets and
// semicontinuous bounds. They run inside the loading pass (mpsread.cpp) and share its name
// tables, states and column arrays.
//
// Quadratic sections. A header QSECTION, QMATRIX, QUADS or QUADOBJ after COLUMNS, RHS, RANGES or
// BOUNDS opens one; its terms belong to the objective, or, for "QSECTION row" and "QMATRIX
// row", to that row (the objective's name: the objective; a dropped N row: its terms are read
// and dropped). Inside, "QSECTION row" switches the row; each data line "column column [value]"
// is one term (value 0 when absent), read as it stands: a term and its mirror are two terms, no
// value is halved or doubled. The model keeps the mean of the terms of one column pair, so a
// QMATRIX section that lists both triangles gives the same model as a one-triangle QUADOBJ
// section. A column no COLUMNS line named is created. One-field lines other
// than QSECTION and the section keywords below are skipped; a header of two or more fields other
// than "QSECTION row" is an error. ENDATA, RHS, RANGES or BOUNDS (alone on its line, and later in
// the section order than the section the quadratic section followed) closes it; a second quadratic
// section after it is an error, so QSECTION headers must follow each other.
//
// Cone sections. Each cone opens with "CSECTION name value type" (the value is not read; the
// type begins with QUAD or RQUAD), after COLUMNS, RHS, RANGES or BOUNDS or inside a cone
// section; in fixed format the name is columns 15-22 and the value and type are the two words
// after column 22. Each following line of one field names a member column (fixed: columns 5-12).
// A quadratic cone needs one member, a rotated cone two; a cone name is used once, a column
// belongs to one cone at most. ENDATA, RHS, RANGES or BOUNDS closes the section as for
// quadratic sections; any other line is an error.
//
// Sets. In COLUMNS, "S1 name 'MARKER' 'SOSORG'" (or S2) opens a set of that type and
// "... 'SOSEND'" closes it; a marker without field 1 opens a set of type 3 (type 1 under the
// extended rules). A marker that opens a set while one is open is ignored. Every column that
// starts while a set is open becomes the set's next member. Sets without members stay, with no
// members.
//
// Semicontinuous bounds. "SC vector column value": a value v > 0 gives the bounds [0, v] and
// makes the column semicontinuous with the lower value min(1, v): it is 0 or lies in [lower
// value, v]. v = 0 fixes the column at 0 (it does not become semicontinuous); v < 0 is an error.
// On a semicontinuous column LO and LI set the lower value (LI also makes it integer, the value
// rounded down), and UP, FX, FR, MI, PL, BV and UI are errors.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/mpsread_reader.h"

namespace {

constexpr char kQuadraticCone = 'Q';
constexpr char kRotatedCone = 'R';
constexpr int32_t kObjectiveRow = -1;
constexpr int32_t kDroppedRow = -2;

// The state a linear section keyword leads to, or -1 for other sections.
int linear_state_of(MpsSection section) {
  switch (section) {
    case MpsSection::kRhs:
      return kMpsRhs;
    case MpsSection::kRanges:
      return kMpsRanges;
    case MpsSection::kBounds:
      return kMpsBounds;
    case MpsSection::kEndData:
      return kMpsEndData;
    default:
      return -1;
  }
}

// Whether a set of `type` with `count` members restricts nothing and the model cannot hold it:
// a type-1 set without members, a type-2 set with fewer than two.
bool is_void_set(char type, int32_t count) {
  return (type == 1 && count == 0) || (type == 2 && count < 2);
}

bool is_kind(const char *kind, const char *name) {
  return kind && std::strncmp(kind, name, 2) == 0;
}

}  // namespace

// A header's name: the second word in free format, columns 15-22 in fixed format.
const char *MpsReader::header_name() const {
  return fixed_ ? line_.fields[2] : line_.fields[1];
}

// Leaves a quadratic or cone section for ENDATA, RHS, RANGES or BOUNDS. The linear sections
// keep their order: going back to one read before would read it a second time.
int MpsReader::leave_extension(MpsSection section) {
  int next = linear_state_of(section);
  if (next < 0 || (next != kMpsEndData && next <= linear_state_)) return ZKERR_MPS_FILE_ERROR;
  if (state_ == kMpsQuadratic) quadratic_done_ = true;
  if (state_ == kMpsCone && cone_open_) {
    int rc = close_cone();
    if (rc != ZKERR_NO_ERROR) return rc;
  }
  state_ = next;
  return ZKERR_NO_ERROR;
}

// ---- Quadratic sections ----

int MpsReader::enter_quadratic() {
  if (quadratic_done_) {
    if (opt_.print_level >= kMpsLevelSummary)
      log("\nMPS Reader: A second quadratic section; QSECTION headers must follow each other.");
    return ZKERR_MPS_FILE_ERROR;
  }
  linear_state_ = state_;
  state_ = kMpsQuadratic;
  quadratic_row_ = kObjectiveRow;
  const char *keyword = line_.fields[0];
  bool qsection = std::strncmp(keyword, "QSECTION", 8) == 0;
  bool qmatrix = std::strncmp(keyword, "QMATRIX", 7) == 0;
  if (line_.num_fields == 2 && (qsection || qmatrix)) return set_quadratic_row(header_name());
  return qsection ? ZKERR_MPS_FILE_ERROR : ZKERR_NO_ERROR;
}

int MpsReader::set_quadratic_row(const char *name) {
  if (!name) return ZKERR_MPS_FILE_ERROR;
  int32_t row = -1;
  switch (find_row(name, &row)) {
    case RowKind::kModelRow:
      quadratic_row_ = row;
      return ZKERR_NO_ERROR;
    case RowKind::kObjective:
      quadratic_row_ = kObjectiveRow;
      return ZKERR_NO_ERROR;
    case RowKind::kDropped:
      quadratic_row_ = kDroppedRow;
      return ZKERR_NO_ERROR;
    default:
      return ZKERR_MPS_FILE_ERROR;
  }
}

int MpsReader::read_quadratic_line() {
  const char *const *f = line_.fields;
  if (line_.is_header) {
    MpsSection section = mpsread_section(f[0]);
    bool qsection = std::strncmp(f[0], "QSECTION", 8) == 0;
    if (line_.num_fields == 1 && linear_state_of(section) >= 0) return leave_extension(section);
    // A lone QUADOBJ (or any other keyword) changes nothing; QSECTION needs its row.
    if (line_.num_fields == 1 && !qsection) return ZKERR_NO_ERROR;
    if (!qsection || line_.num_fields != 2) return ZKERR_MPS_FILE_ERROR;
    return set_quadratic_row(header_name());
  }
  if (line_.num_fields <= 1) return ZKERR_NO_ERROR;
  if (!f[1] || !f[2]) return ZKERR_MPS_FILE_ERROR;
  double value = 0.0;
  if (f[3] && !mpsread_number(f[3], &value)) return ZKERR_MPS_FILE_ERROR;
  int32_t col1 = -1;
  int32_t col2 = -1;
  int rc = column_of(f[1], &col1);
  if (rc == ZKERR_NO_ERROR) rc = column_of(f[2], &col2);
  if (rc != ZKERR_NO_ERROR) return rc;
  return add_quadratic_term(col1, col2, value);
}

int MpsReader::add_quadratic_term(int32_t col1, int32_t col2, double value) {
  int32_t k = m_->num_quadratic;
  if (k >= quadratic_capacity_) {
    int64_t capacity = quadratic_capacity_ == 0 ? static_cast<int64_t>(sizes_.quadratic_lines) + 1
                                                : mpsread_doubled(quadratic_capacity_, 16);
    if (capacity <= k) return ZKERR_OUT_OF_MEMORY;
    int rc = mpsread_resize(&m_->quadratic_rows, capacity);
    if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->quadratic_cols1, capacity);
    if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->quadratic_cols2, capacity);
    if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->quadratic_values, capacity);
    if (rc != ZKERR_NO_ERROR) return rc;
    quadratic_capacity_ = capacity;
  }
  m_->quadratic_rows[k] = quadratic_row_;
  m_->quadratic_cols1[k] = col1 > col2 ? col1 : col2;
  m_->quadratic_cols2[k] = col1 > col2 ? col2 : col1;
  m_->quadratic_values[k] = value;
  m_->num_quadratic = k + 1;
  return ZKERR_NO_ERROR;
}

// ---- Cone sections ----

// The name and type of a CSECTION header, which has exactly four fields.
int MpsReader::cone_header(const char **name, const char **type) {
  if (!fixed_) {
    if (line_.num_fields != 4) return ZKERR_MPS_FILE_ERROR;
    *name = line_.fields[1];
    *type = line_.fields[3];
    return ZKERR_NO_ERROR;
  }
  // Fixed format: the name in columns 15-22, then the value and the type as two words.
  *name = line_.fields[2];
  if (!*name || line_.length <= 22) return ZKERR_MPS_FILE_ERROR;
  std::strcpy(cone_fields_, line_.text + 22);
  char *words[3] = {};
  int count = 0;
  for (char *p = cone_fields_; *p && count < 3;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    words[count++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (*p) *p++ = '\0';
  }
  if (count != 2) return ZKERR_MPS_FILE_ERROR;
  *type = words[1];
  return ZKERR_NO_ERROR;
}

int MpsReader::open_cone() {
  const char *name = nullptr;
  const char *type_field = nullptr;
  int rc = cone_header(&name, &type_field);
  if (rc != ZKERR_NO_ERROR) return rc;
  char type = 0;
  if (std::strncmp(type_field, "QUAD", 4) == 0)
    type = kQuadraticCone;
  else if (std::strncmp(type_field, "RQUAD", 5) == 0)
    type = kRotatedCone;
  else
    return ZKERR_MPS_FILE_ERROR;
  if (cone_open_ && (rc = close_cone()) != ZKERR_NO_ERROR) return rc;
  if (!cones_.buckets) {
    rc = hashtabl_create(&cones_, &m_->cone_names, &m_->cone_name_text,
                         static_cast<uint32_t>(sizes_.cones));
    if (rc != ZKERR_NO_ERROR) return rc;
  }
  int32_t k = m_->num_cones;
  if (k + 1 >= cone_capacity_) {
    int64_t capacity = mpsread_doubled(cone_capacity_, sizes_.cones + 2);
    if (capacity <= k + 1) return ZKERR_OUT_OF_MEMORY;
    rc = mpsread_resize(&m_->cone_types, capacity);
    if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->cone_begins, capacity);
    if (rc != ZKERR_NO_ERROR) return rc;
    cone_capacity_ = capacity;
  }
  int index = hashtabl_insert(&cones_, name, k, &m_->cone_names, &m_->cone_name_text);
  if (index == kHashNameExists) return ZKERR_MPS_FILE_ERROR;
  if (index == kHashNoMemory) return ZKERR_OUT_OF_MEMORY;
  m_->cone_types[k] = type;
  m_->cone_begins[k] = m_->num_cone_members;
  m_->num_cones = k + 1;
  cone_open_ = true;
  if (state_ != kMpsCone) {
    linear_state_ = state_;
    state_ = kMpsCone;
  }
  return ZKERR_NO_ERROR;
}

// Checks the last cone's member count: a quadratic cone needs one, a rotated cone two.
int MpsReader::close_cone() {
  int32_t k = m_->num_cones - 1;
  int32_t members = m_->num_cone_members - m_->cone_begins[k];
  cone_open_ = false;
  int32_t least = m_->cone_types[k] == kRotatedCone ? 2 : 1;
  return members < least ? ZKERR_MPS_FILE_ERROR : ZKERR_NO_ERROR;
}

int MpsReader::read_cone_line() {
  const char *const *f = line_.fields;
  if (line_.is_header) {
    MpsSection section = mpsread_section(f[0]);
    if (section == MpsSection::kCone) return open_cone();
    if (line_.num_fields != 1 || linear_state_of(section) < 0) return ZKERR_MPS_FILE_ERROR;
    return leave_extension(section);
  }
  const char *name = fixed_ ? f[1] : f[0];
  if (line_.num_fields != 1 || !name) return ZKERR_MPS_FILE_ERROR;
  int32_t col = -1;
  int rc = column_of(name, &col);
  if (rc != ZKERR_NO_ERROR) return rc;
  int32_t at = m_->num_cone_members;
  if (at >= member_capacity_) {
    int64_t capacity = mpsread_doubled(member_capacity_, sizes_.cone_members + 1);
    if (capacity <= at) return ZKERR_OUT_OF_MEMORY;
    rc = mpsread_resize(&m_->cone_cols, capacity);
    if (rc != ZKERR_NO_ERROR) return rc;
    member_capacity_ = capacity;
  }
  m_->cone_cols[at] = col;
  m_->num_cone_members = at + 1;
  return ZKERR_NO_ERROR;
}

// ---- Sets ----

int MpsReader::read_set_marker(const char *kind, const char *keyword) {
  bool opening = keyword && std::strcmp(keyword, "'SOSORG'") == 0;
  bool closing = keyword && std::strcmp(keyword, "'SOSEND'") == 0;
  char type = extended_ ? 1 : 3;
  if (kind) {
    if (!(is_kind(kind, "S1") || is_kind(kind, "S2")) || !(opening || closing))
      return ZKERR_MPS_FILE_ERROR;
    type = is_kind(kind, "S1") ? 1 : 2;
  }
  if (closing) {
    open_set_ = -1;
    return ZKERR_NO_ERROR;
  }
  // A set opened inside an open set is ignored: its columns stay members of the outer one.
  return open_set_ >= 0 ? ZKERR_NO_ERROR : open_set(type);
}

int MpsReader::open_set(char type) {
  int32_t s = m_->num_sets;
  if (s >= set_capacity_) {
    int64_t first = sizes_.columns / 2 + 1 < sizes_.sets ? sizes_.columns / 2 + 1 : sizes_.sets;
    int64_t capacity =
        set_capacity_ == 0 && first > 0 ? first : set_capacity_ + set_capacity_ / 10 + 1000;
    int rc = mpsread_resize(&m_->set_types, capacity);
    if (rc != ZKERR_NO_ERROR) return rc;
    set_capacity_ = capacity;
  }
  m_->set_types[s] = type;
  m_->num_sets = s + 1;
  open_set_ = s;
  return ZKERR_NO_ERROR;
}

int MpsReader::add_set_member(int32_t col) {
  if (num_pairs_ >= pair_capacity_) {
    int64_t capacity = pair_capacity_ == 0 && sizes_.set_members > 0
                           ? sizes_.set_members
                           : pair_capacity_ + pair_capacity_ / 10 + 1000;
    int rc = mpsread_resize(&pair_cols_, capacity);
    if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&pair_sets_, capacity);
    if (rc != ZKERR_NO_ERROR) return rc;
    pair_capacity_ = capacity;
  }
  pair_cols_[num_pairs_] = col;
  pair_sets_[num_pairs_++] = open_set_;
  return ZKERR_NO_ERROR;
}

// ---- Semicontinuous bounds ----

bool MpsReader::is_semicont(int32_t col) const {
  return semicont_position_ && semicont_position_[col] > 0;
}

int MpsReader::make_semicont(int32_t col, double lower) {
  if (!semicont_position_) {
    int rc = mem_calloc_ints(&semicont_position_, static_cast<uint64_t>(col_capacity_), __FILE__,
                             __LINE__);
    if (rc != ZKERR_NO_ERROR) return rc;
  }
  int32_t place = semicont_position_[col];
  if (place == 0) {
    int32_t k = m_->num_semicont;
    if (k >= semicont_capacity_) {
      int64_t capacity = mpsread_doubled(semicont_capacity_, 16);
      int rc = mpsread_resize(&m_->semicont_cols, capacity);
      if (rc == ZKERR_NO_ERROR) rc = mpsread_resize(&m_->semicont_lower, capacity);
      if (rc != ZKERR_NO_ERROR) return rc;
      semicont_capacity_ = capacity;
    }
    m_->semicont_cols[k] = col;
    m_->num_semicont = k + 1;
    place = semicont_position_[col] = k + 1;
  }
  m_->semicont_lower[place - 1] = lower;
  return ZKERR_NO_ERROR;
}

int MpsReader::read_semicont_bound(int32_t col, const char *kind, double value) {
  if (is_kind(kind, "SC")) {
    if (value < 0.0) return ZKERR_MPS_FILE_ERROR;
    m_->lower[col] = 0.0;
    m_->upper[col] = value;
    return value == 0.0 ? ZKERR_NO_ERROR : make_semicont(col, value < 1.0 ? value : 1.0);
  }
  // A bound on a semicontinuous column: only its lower value may change.
  if (is_kind(kind, "LO") || is_kind(kind, "LI")) {
    if (value < 0.0) return ZKERR_MPS_FILE_ERROR;
    if (is_kind(kind, "LO")) return make_semicont(col, value);
    m_->col_types[col] = 'I';
    return make_semicont(col, mpsread_rounded_down(value));
  }
  const char *const refused[] = {"UP", "FX", "FR", "MI", "PL", "BV", "UI"};
  for (const char *r : refused)
    if (is_kind(kind, r)) return ZKERR_MPS_FILE_ERROR;
  return ZKERR_NO_ERROR;
}

// ---- ENDATA ----

// Terms of dropped N rows go; the others keep their order.
int MpsReader::finish_quadratic() {
  int32_t kept = 0;
  for (int32_t k = 0; k < m_->num_quadratic; ++k) {
    if (m_->quadratic_rows[k] == kDroppedRow) continue;
    m_->quadratic_rows[kept] = m_->quadratic_rows[k];
    m_->quadratic_cols1[kept] = m_->quadratic_cols1[k];
    m_->quadratic_cols2[kept] = m_->quadratic_cols2[k];
    m_->quadratic_values[kept++] = m_->quadratic_values[k];
  }
  m_->num_quadratic = kept;
  return ZKERR_NO_ERROR;
}

// Closes the cone list and checks that no column is in two cones (or twice in one).
int MpsReader::finish_cones() {
  if (m_->num_cones == 0) return ZKERR_NO_ERROR;
  m_->cone_begins[m_->num_cones] = m_->num_cone_members;
  char *marks = nullptr;
  int rc = mem_alloc_bytes(&marks, static_cast<uint64_t>(m_->num_cols) + 1, __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) return rc;
  std::memset(marks, 0, static_cast<size_t>(m_->num_cols) + 1);
  for (int32_t k = 0; k < m_->num_cone_members && rc == ZKERR_NO_ERROR; ++k) {
    char &mark = marks[m_->cone_cols[k]];
    if (mark) rc = ZKERR_MPS_FILE_ERROR;
    mark = 1;
  }
  std::free(marks);
  if (rc != ZKERR_NO_ERROR && opt_.print_level >= kMpsLevelSummary)
    log("\nMPS Reader: Invalid cone mark.");
  return rc;
}

void MpsReader::drop_set_data() {
  std::free(m_->set_types);
  std::free(m_->set_begins);
  std::free(m_->set_cols);
  m_->set_types = nullptr;
  m_->set_begins = nullptr;
  m_->set_cols = nullptr;
  m_->num_sets = 0;
  m_->num_set_members = 0;
}

// Groups the (column, set) pairs into each set's members, in file order within a set. Sets of
// type 1 or 2 with too few members to restrict anything go (the model holds no such sets), and
// with them the set data when no member is left.
int MpsReader::finish_sets() {
  int32_t sets = m_->num_sets;
  if (sets == 0) return ZKERR_NO_ERROR;
  int rc = mem_calloc_ints(&m_->set_begins, static_cast<uint64_t>(sets) + 1, __FILE__, __LINE__);
  if (rc == ZKERR_NO_ERROR && num_pairs_ > 0)
    rc = mem_alloc_ints(&m_->set_cols, static_cast<uint64_t>(num_pairs_), __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) return rc;
  int32_t *place = m_->set_begins;  // per set: its count, then its new index + 1 (0: dropped)
  for (int32_t k = 0; k < num_pairs_; ++k) ++place[pair_sets_[k]];
  int32_t kept = 0;
  for (int32_t s = 0; s < sets; ++s) {
    if (is_void_set(m_->set_types[s], place[s])) {
      place[s] = 0;
      continue;
    }
    m_->set_types[kept] = m_->set_types[s];
    place[s] = ++kept;
  }
  if (kept < sets) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "\nMPS Reader: %d sets with too few members to restrict anything dropped.",
                  sets - kept);
    log(text);
  }
  // Members of the kept sets, grouped by set through a counting pass over new set indices;
  // `next` holds each set's next free place.
  int32_t *next = nullptr;
  rc = mem_calloc_ints(&next, static_cast<uint64_t>(kept) + 1, __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) return rc;
  for (int32_t k = 0; k < num_pairs_; ++k)
    if (place[pair_sets_[k]] > 0) ++next[place[pair_sets_[k]]];
  for (int32_t s = 0; s < kept; ++s) next[s + 1] += next[s];
  int32_t members = next[kept];
  for (int32_t k = 0; k < num_pairs_; ++k) {
    int32_t s = place[pair_sets_[k]] - 1;
    if (s >= 0) m_->set_cols[next[s]++] = pair_cols_[k];
  }
  // Each set's next place is now the next set's begin.
  place[0] = 0;
  for (int32_t s = 0; s < kept; ++s) place[s + 1] = next[s];
  std::free(next);
  m_->num_sets = kept;
  m_->num_set_members = members;
  if (members == 0) drop_set_data();
  return ZKERR_NO_ERROR;
}

int MpsReader::finish_extensions() {
  int rc = finish_quadratic();
  if (rc == ZKERR_NO_ERROR) rc = finish_cones();
  if (rc == ZKERR_NO_ERROR) rc = finish_sets();
  return rc;
}
