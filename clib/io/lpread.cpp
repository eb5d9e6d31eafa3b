// The text model reading kit (lpread.h): the frame of a read, line preparation, token readers,
// the row grammar of objective and constraints, and the hand-over of the staged model.
#include "io/lpread.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "core/error_path.h"
#include "io/mpsread.h"
#include "model/load_linear.h"
#include "model/log_callbacks.h"
#include "model/param_access.h"
#include "model/solver_model.h"

namespace {

// Stands for an unbounded value: the default upper bound of a column, and with its sign what
// read_infinity returns.
constexpr double kTextInfinity = 1e30;
constexpr uint32_t kExpectedNames = 10000;
// Besides letters, the characters before which a squeezed line keeps one blank, because they may
// begin a name there.
const char kSqueezeExtra[] = "\"#$%&(:,.;?@_'`{}~";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_relation(char c) {
  return c == '<' || c == '=' || c == '>';
}
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool in_set(char c, const char *set) {
  // strchr also finds the terminator of `set`, so without the first test the '\0' that peek gives
  // at the end of a line would count as a member.
  return c != '\0' && std::strchr(set, c) != nullptr;
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// A character that, dropped blank or not, ends a token on its own: signs and relations.
bool is_operator(char c) {
  return c == '+' || c == '-' || is_relation(c);
}

}  // namespace

bool zki_isValue(char c) {
  return c == '+' || c == '-' || c == '.' || is_digit(c);
}

// The && chain stops at the first mismatch, the terminator included, so a text shorter than four
// characters is never read past its end.
int zki_isInfinity(const char *text) {
  if (text[0] != '+' && text[0] != '-') return 0;
  return lower(text[1]) == 'i' && lower(text[2]) == 'n' && lower(text[3]) == 'f';
}

// A bracketed part is taken as far as it agrees and may stop midway, so "max[imize]" accepts
// "max", "maxim" and "maximize". Letters of the pattern outside brackets are required. `*cursor`
// stays put on a mismatch, which lets callers try one pattern after another.
int lpread_match_keyword(const char **cursor, const char *pattern) {
  const char *in = *cursor;
  for (const char *p = pattern; *p;) {
    if (*p == '[') {
      const char *close = std::strchr(p, ']');
      const char *q = p + 1;
      while (q < close && *in && lower(*in) == *q) {
        ++in;
        ++q;
      }
      p = close + 1;
    } else {
      if (lower(*in) != *p) return 0;
      ++in;
      ++p;
    }
  }
  // Without this test a keyword would match the head of a longer word: "maxx" passes the required
  // "max" and is refused here, since an 'x' is left over.
  if (*in != '\0' && !is_blank(*in) && !is_relation(*in)) return 0;
  *cursor = in;
  return 1;
}

bool lpread_match_sense(const char **cursor, int *sense) {
  if (lpread_match_keyword(cursor, "max[imize]")) {
    *sense = -1;
    return true;
  }
  if (lpread_match_keyword(cursor, "min[imize]")) {
    *sense = 1;
    return true;
  }
  return false;
}

bool lpread_match_subject_to(const char **cursor) {
  // The blanks in brackets are optional too, so "st", "s t" and "subject to" all match. "such
  // that" fails the first pattern, which takes only "su" and then needs a 't', and is matched by
  // the second.
  return lpread_match_keyword(cursor, "s[ubject][   ]t[o]") ||
         lpread_match_keyword(cursor, "s[uch][    ]t[hat]") ||
         lpread_match_keyword(cursor, "s[.][    ]t[.]");
}

// `format` is kept as a reference and has to outlive the reader. The name arrays stay null until
// read_name creates the first column.
TextReader::TextReader(SolverModel *model, const TextFormat &format)
    : model_(model), format_(format) {
  hashtabl_init(&names_);
}

TextReader::~TextReader() {
  hashtabl_destroy(&names_);
  std::free(name_array_);
  std::free(name_text_);
}

void TextReader::log(const std::string &text) const {
  if (print_level_ > 1) model_forward_log_line(model_, text.c_str());
}

// `format` goes to snprintf as a format string with the line number as its one argument, so it may
// hold at most a single int conversion and any other percent sign must be doubled. Text beyond 159
// characters is cut.
void TextReader::notice(const char *format) {
  char text[160];
  std::snprintf(text, sizeof text, format, line_number_);
  log(text);
}

// ---- Raw lines ----

int TextReader::take_label(const char **cursor, bool *found, std::string *label) {
  *found = false;
  // The first delimiter on the line decides. Without one the cursor stays where it was and the
  // caller reads the line as unlabelled.
  const char *at = std::strchr(*cursor, format_.label_delimiter);
  if (!at) return 0;
  const char *end = at;
  while (end > *cursor && end[-1] == ' ') --end;
  // The label is the last word before the delimiter, with only ' ' as separator: "my row : x" with
  // ':' as delimiter gives "row", and the cursor moves to " x".
  const char *begin = end;
  while (begin > *cursor && begin[-1] != ' ') --begin;
  *cursor = at + 1;
  // A delimiter with no word before it is consumed all the same, but `*found` stays false.
  if (begin == end) return 0;
  if (end - begin > kTextNameChars) return fail();
  label->assign(begin, end);
  *found = true;
  return 0;
}

// With `squeeze`, "x + 3 y" becomes "x+3 y": the blanks around the sign go, the one before a name
// stays. Of a run of blanks only the last can stay, as the others are followed by a blank, so the
// token readers need to skip just one ' ' after a token.
int TextReader::prepare(const char *cursor, bool squeeze, bool join_allowed) {
  while (is_blank(*cursor)) ++cursor;
  line_.clear();
  pos_ = 0;
  for (const char *c = cursor; *c; ++c) {
    if (squeeze && is_blank(*c)) {
      char next = c[1];
      bool counts = is_letter(next) || in_set(next, kSqueezeExtra);
      // A point followed by a digit, a sign or another point is taken as the start of a number,
      // not of a name, so the blank before it is dropped or refused like one before a digit.
      if (next == '.' && zki_isValue(c[2])) counts = false;
      if (counts) {
        line_ += ' ';
        continue;
      }
      // Dropping this blank would make one token of two ("2 3" as 23, "x 3" as x3).
      bool joins = !line_.empty() && !is_blank(line_.back()) && !is_operator(line_.back()) &&
                   (is_digit(next) || next == '.');
      // The operator test above lets "+ 3" become "+3", while "2 3" ends here unless the caller
      // allows joining.
      if (joins && !join_allowed) return fail();
      continue;
    }
    // An adjacent run of signs shrinks to one by the parity of its minuses: "+--" gives '+', "+-"
    // gives '-'. Signs parted by blanks are separate runs, so "- -3" comes out as "--3" and
    // read_row_tokens multiplies the two.
    if (*c == '+' || *c == '-') {
      int minus = 0;
      const char *run = c;
      for (; *run == '+' || *run == '-'; ++run) minus += *run == '-';
      line_ += (minus % 2) ? '-' : '+';
      // Steps back to the last sign of the run, because the loop's own ++c then moves past it.
      c = run - 1;
      continue;
    }
    line_ += *c;
  }
  return 0;
}

// ---- Tokens ----

bool TextReader::at_name_start() const {
  char c = peek();
  return is_letter(c) || in_set(c, format_.name_start_extra);
}

bool TextReader::at_relation() const {
  return is_relation(peek());
}

void TextReader::skip_blanks() {
  while (!at_end() && is_blank(line_[pos_])) ++pos_;
}

// Only the line is lowered for the comparison, so `word` has to be given in lower case. On success
// the cursor also passes the blanks after the word; otherwise it does not move.
bool TextReader::take_word(const char *word) {
  size_t n = std::strlen(word);
  if (pos_ + n > line_.size()) return false;
  for (size_t k = 0; k < n; ++k)
    if (lower(line_[pos_ + k]) != word[k]) return false;
  if (pos_ + n < line_.size() && !is_blank(line_[pos_ + n])) return false;
  pos_ += n;
  skip_blanks();
  return true;
}

// The sign is read by hand because from_chars does not accept a leading '+'. The scan first fixes
// where the number ends and then converts exactly that range. The cursor has to stand on a
// character of the line, not at its end.
int TextReader::read_value(double *value, bool *digits) {
  const size_t start = pos_;
  size_t at = pos_;
  const size_t size = line_.size();
  bool negative = false;
  if (line_[at] == '+' || line_[at] == '-') negative = line_[at++] == '-';
  const size_t mantissa = at;
  while (at < size && is_digit(line_[at])) ++at;
  if (at < size && line_[at] == '.') {
    ++at;
    while (at < size && is_digit(line_[at])) ++at;
  }
  *digits = false;
  for (size_t k = mantissa; k < at; ++k) *digits = *digits || is_digit(line_[k]);
  // An exponent only when digits follow its letter (and sign): "3ex" is 3 times ex.
  if (*digits && at < size && (line_[at] == 'e' || line_[at] == 'E')) {
    size_t e = at + 1;
    if (e < size && (line_[e] == '+' || line_[e] == '-')) ++e;
    if (e < size && is_digit(line_[e])) {
      at = e;
      while (at < size && is_digit(line_[at])) ++at;
    }
  }
  pos_ = at;
  if (pos_ < size && line_[pos_] == ' ') ++pos_;
  // A sign without digits acts as a factor, which makes "-x" the same as "-1 x".
  if (!*digits) {
    *value = negative ? -1.0 : 1.0;
    return 0;
  }
  double magnitude = 0.0;
  auto [end, ec] = std::from_chars(line_.data() + mantissa, line_.data() + at, magnitude);
  // A number such as 1e400 is reported by from_chars as out of range; the cursor then goes back to
  // where the number began.
  if (ec != std::errc() || end != line_.data() + at) {
    pos_ = start;
    return fail();
  }
  *value = negative ? -magnitude : magnitude;
  return 0;
}

double TextReader::read_infinity() {
  const char sign = line_[pos_];
  size_t at = pos_ + 4;  // the sign and "inf"
  // Any leading part of these letters is accepted after "inf", so "+inf", "+infin" and "+infinity"
  // read alike.
  const char rest[] = "inity";
  for (size_t k = 0; k < 5 && at < line_.size() && lower(line_[at]) == rest[k]; ++k) ++at;
  if (at >= line_.size() || is_blank(line_[at]) || is_relation(line_[at])) {
    pos_ = at;
    if (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  } else {
    pos_ += 1;
  }
  return sign == '-' ? -kTextInfinity : kTextInfinity;
}

char TextReader::read_relation() {
  char relation = line_[pos_++];
  // A second '<' or '>' replaces the first character, so "=<" gives '<' just as "<=" does; a
  // second '=' is merely skipped.
  if (pos_ < line_.size() && (line_[pos_] == '<' || line_[pos_] == '>')) {
    relation = line_[pos_++];
  } else if (pos_ < line_.size() && line_[pos_] == '=') {
    ++pos_;
  }
  if (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  return relation;
}

int TextReader::read_name(bool create, int *column) {
  size_t end = pos_;
  while (end < line_.size() && !in_set(line_[end], format_.name_delimiters)) ++end;
  if (end - pos_ > static_cast<size_t>(kTextNameChars)) return fail();
  std::string name = line_.substr(pos_, end - pos_);
  pos_ = end;
  if (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  int32_t value = -1;
  *column = hashtabl_find(&names_, name.c_str(), &value);
  // With `create` false an unknown name leaves -1 in `*column` and still returns 0, so the caller
  // has to test the index itself.
  if (*column >= 0 || !create) return 0;
  // The table is created on the first new name, so a text without columns never allocates it.
  if (!names_.buckets) ZK_CALL(hashtabl_create(&names_, &name_array_, &name_text_, kExpectedNames));
  int index = hashtabl_insert(&names_, name.c_str(), names_.num_names, &name_array_, &name_text_);
  if (index < 0) return ZKERR_OUT_OF_MEMORY;
  *column = index;
  return 0;
}

std::string TextReader::read_rest() {
  std::string rest = line_.substr(pos_);
  pos_ = line_.size();
  return rest;
}

// ---- Rows ----

void TextReader::reset_row_state() {
  term_cols_.clear();
  term_values_.clear();
  pending_ = 1.0;
  pending_kind_ = Pending::kNone;
  term_start_ = true;
  relation_ = 0;
  left_constant_ = 0.0;
  label_.clear();
}

// A label alone does not open a row, so a second label before any term replaces the first.
bool TextReader::row_is_open() const {
  return !term_cols_.empty() || relation_ != 0 || pending_kind_ != Pending::kNone;
}

int TextReader::set_row_label(const std::string &label) {
  if (row_is_open()) return fail();
  label_ = label;
  return 0;
}

// Sums the terms of one column into the position of its first term; a zero sum stays.
void TextReader::merge_terms(std::vector<int> *cols, std::vector<double> *values) {
  // Columns may have been added since the last call, so the work arrays grow to the current count;
  // new entries of first_position_ start at -1, meaning not met yet.
  if (accumulator_.size() < static_cast<size_t>(num_cols())) {
    accumulator_.resize(static_cast<size_t>(num_cols()), 0.0);
    first_position_.resize(static_cast<size_t>(num_cols()), -1);
  }
  std::vector<int> out_cols;
  std::vector<double> out_values;
  // With x as column 0 and y as column 1, "2 x + 3 y - 2 x" gives the columns 0, 1 and the values
  // 0, 3.
  for (size_t k = 0; k < term_cols_.size(); ++k) {
    size_t j = static_cast<size_t>(term_cols_[k]);
    if (first_position_[j] < 0) {
      first_position_[j] = static_cast<int>(out_cols.size());
      out_cols.push_back(term_cols_[k]);
      out_values.push_back(0.0);
    }
    out_values[static_cast<size_t>(first_position_[j])] += term_values_[k];
  }
  // Only the entries touched are put back to -1, so the cost follows the length of the row and not
  // the number of columns. An entry left set would send a term of the next row to a stale
  // position.
  for (int j : out_cols) first_position_[static_cast<size_t>(j)] = -1;
  *cols = std::move(out_cols);
  *values = std::move(out_values);
}

// The constant has to come last: "3 x + 5" leaves 5 pending and stores it, whereas "5 + 3 x" has
// already failed in read_row_tokens. A trailing sign with nothing after it is refused.
int TextReader::store_objective() {
  if (relation_ != 0 || pending_kind_ == Pending::kSign) return fail();
  if (pending_kind_ == Pending::kNumber) objective_constant_ = pending_;
  merge_terms(&objective_cols_, &objective_values_);
  reset_row_state();
  return 0;
}

int TextReader::add_row(char relation, double rhs) {
  std::vector<int> cols;
  std::vector<double> values;
  merge_terms(&cols, &values);
  entry_cols_.insert(entry_cols_.end(), cols.begin(), cols.end());
  entry_values_.insert(entry_values_.end(), values.begin(), values.end());
  // Holds one entry more than there are rows, starting from 0, so row i spans row_begins_[i] up to
  // row_begins_[i + 1].
  row_begins_.push_back(static_cast<int>(entry_cols_.size()));
  rhs_.push_back(rhs);
  row_types_.push_back(relation == '<' ? 'L' : relation == '>' ? 'G' : 'E');
  if (label_.empty()) {
    char name[32];
    // The number is the row's zero-based position with labelled rows counted in: an unlabelled
    // third row is R0000002. Should a label spell the same name, hand_over rejects the text.
    std::snprintf(name, sizeof name, "R%07d", static_cast<int>(row_names_.size()));
    row_names_.emplace_back(name);
  } else {
    row_names_.push_back(label_);
  }
  reset_row_state();
  return 0;
}

// Each pass takes one token and keeps its meaning in the pending fields, so the line may end
// between any two tokens of a row. A constraint is complete only when its right-hand side is read;
// the objective is closed by store_objective.
int TextReader::read_row_tokens(bool objective) {
  while (!at_end()) {
    if (zki_isValue(peek())) {
      double multiplier = 1.0;
      if (term_start_ && pending_kind_ != Pending::kNone) {
        // Two values in a row are accepted only if the first is worth 1 or -1, as a sign is. "--3
        // x" reads -1, then -1 * -3, and gives x the coefficient 3; "2-3 x" fails here.
        if (pending_ != 1.0 && pending_ != -1.0) return fail();
        multiplier = pending_;
      }
      double value = 0.0;
      bool digits = false;
      ZK_CALL(read_value(&value, &digits));
      if (!objective && relation_ != 0) {
        // The right-hand side, which ends the row and its line.
        if (!digits) return fail();
        // The left constant moves to the right: "x + 2 <= 5" is stored as x <= 3.
        ZK_CALL(add_row(relation_, value - left_constant_));
        skip_blanks();
        return at_end() ? 0 : fail();
      }
      pending_ = multiplier * value;
      pending_kind_ = digits ? Pending::kNumber : Pending::kSign;
      term_start_ = true;
    } else if (at_name_start() && term_start_) {
      int column = -1;
      ZK_CALL(read_name(true, &column));
      double coefficient = pending_kind_ == Pending::kNone ? 1.0 : pending_;
      // A constraint drops a term written with coefficient 0, but read_name has already created
      // its column, so the column still exists in the model.
      if (objective || coefficient != 0.0) {
        term_cols_.push_back(column);
        term_values_.push_back(coefficient);
      }
      pending_kind_ = Pending::kNone;
      pending_ = 1.0;
      term_start_ = false;
    } else if (!objective && at_relation() && relation_ == 0 && pending_kind_ != Pending::kSign) {
      // A number left before the relation is a constant of the left side.
      if (term_start_ && pending_kind_ == Pending::kNumber) left_constant_ = pending_;
      relation_ = read_relation();
      pending_kind_ = Pending::kNone;
      pending_ = 1.0;
      // Bars a name after the relation, so only a number can follow: "3 <= x" is refused at x.
      term_start_ = false;
    } else {
      return fail();
    }
  }
  return 0;
}

// ---- Columns ----

void TextReader::set_lower(int j, double value) {
  // Fills the columns added since the last call with the default before writing. The column count
  // only grows, so the resize never cuts off stored values; hand_over does the same for columns
  // added later.
  lower_.resize(static_cast<size_t>(num_cols()), 0.0);
  lower_[static_cast<size_t>(j)] = value;
}

void TextReader::set_upper(int j, double value) {
  upper_.resize(static_cast<size_t>(num_cols()), kTextInfinity);
  upper_[static_cast<size_t>(j)] = value;
}

void TextReader::set_type(int j, char type) {
  // types_ stays empty until a type is set, and hand_over loads no types in that case.
  types_.resize(static_cast<size_t>(num_cols()), 'C');
  types_[static_cast<size_t>(j)] = type;
}

// ---- Hand-over ----

int TextReader::hand_over(const std::string &default_title) {
  {
    // Duplicate row names are refused before anything is loaded, so this error leaves the solver
    // model untouched.
    std::unordered_set<std::string> seen;
    for (const std::string &name : row_names_)
      if (!seen.insert(name).second) return ZKERR_MPS_FILE_ERROR;
  }
  const int n = num_cols();
  const int m = static_cast<int>(rhs_.size());
  const size_t un = static_cast<size_t>(n);
  lower_.resize(un, 0.0);
  upper_.resize(un, kTextInfinity);
  std::vector<double> costs(un, 0.0);
  // Plain assignment is enough, as merge_terms has left each column at most once in the objective.
  for (size_t k = 0; k < objective_cols_.size(); ++k)
    costs[static_cast<size_t>(objective_cols_[k])] = objective_values_[k];
  // Column-wise by counting, so that the row indices ascend within each column.
  std::vector<int> begins(un + 1, 0);
  // Counts are stored one place up so that the running sum turns them into starts: with three
  // columns and entries in columns 0, 2, 0 the counts 0, 2, 0, 1 become 0, 2, 2, 3.
  for (int j : entry_cols_) ++begins[static_cast<size_t>(j) + 1];
  for (size_t j = 0; j < un; ++j) begins[j + 1] += begins[j];
  // The next free slot of each column. It is a copy because the loop below advances it, while
  // `begins` has to reach the load unchanged.
  std::vector<int> next(begins.begin(), begins.end() - 1);
  std::vector<int> rows(entry_cols_.size());
  std::vector<double> values(entry_cols_.size());
  for (int i = 0; i < m; ++i) {
    for (int k = row_begins_[static_cast<size_t>(i)]; k < row_begins_[static_cast<size_t>(i) + 1];
         ++k) {
      int &at = next[static_cast<size_t>(entry_cols_[static_cast<size_t>(k)])];
      rows[static_cast<size_t>(at)] = i;
      values[static_cast<size_t>(at)] = entry_values_[static_cast<size_t>(k)];
      ++at;
    }
  }
  // An error in this load or in the type and name loads after it is returned as it is;
  // lpread_read_text then clears whatever the model already holds.
  ZK_CALL(load_lp_data(model_, m, n, sense_, objective_constant_, costs.data(), rhs_.data(),
                       row_types_.data(), static_cast<int>(rows.size()), begins.data(), nullptr,
                       values.data(), rows.data(), lower_.data(), upper_.data()));
  if (!types_.empty()) {
    types_.resize(un, 'C');
    ZK_CALL(load_var_types(model_, types_.data()));
  }
  std::vector<char *> row_names;
  // These pointers lead into the strings of row_names_, which must not change until load_name_data
  // returns.
  for (std::string &name : row_names_) row_names.push_back(name.data());
  const std::string &title = title_.empty() ? default_title : title_;
  return load_name_data(model_, title.c_str(), nullptr, nullptr, nullptr, nullptr,
                        m > 0 ? row_names.data() : nullptr, n > 0 ? name_array_ : nullptr, nullptr);
}

// ---- The frame of a read ----

int lpread_file_text(const char *path, std::string *text) {
  std::FILE *file = std::fopen(path, "rb");
  if (!file) return ZKERR_CANNOT_OPEN_FILE;
  char block[65536];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text->append(block, got);
  // fread returns 0 both at the end and on an error, and only ferror tells them apart. After a
  // failure `text` may hold part of the file.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? ZKERR_CANNOT_OPEN_FILE : 0;
}

namespace {

// The text of a read: a file's whole content or the caller's characters.
int read_source(int mode, const char *source, int64_t length, std::string *owned, const char **text,
                size_t *size) {
  // The caller's characters are used in place, not copied, and a negative length turns into a huge
  // size here; lpread_read_text therefore tests `length` before any line is read.
  if (mode == 1) {
    *text = source;
    *size = static_cast<size_t>(length);
    return 0;
  }
  ZK_CALL(lpread_file_text(source, owned));
  *text = owned->data();
  *size = owned->size();
  return 0;
}

// The more talkative of the two print levels decides what the reader logs.
int print_level_of(SolverModel *model, int *level) {
  int lp = 0, mip = 0;
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_LP_PRINTLEVEL, &lp));
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_MIP_PRINTLEVEL, &mip));
  *level = lp > mip ? lp : mip;
  return 0;
}

// Reads every line of `text` through the grammar.
int read_lines(TextReader &reader, TextGrammar &grammar, const char *text, size_t size,
               int *line_number) {
  const TextFormat &format = grammar.format();
  std::string line;
  // A last line without a line feed is read too, while a line feed at the very end adds no empty
  // line: "a\nb" counts two lines, "a\n" one.
  for (size_t at = 0; at < size;) {
    const char *start = text + at;
    const void *feed = std::memchr(start, '\n', size - at);
    size_t end = feed ? static_cast<size_t>(static_cast<const char *>(feed) - text) : size;
    line.assign(start, end - at);
    at = end + 1;
    ++*line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // files made on Windows
    // Tested before the comment is cut, so a long comment counts toward the limit as well.
    if (line.size() > static_cast<size_t>(kTextLineChars)) {
      char message[64];
      std::snprintf(message, sizeof message, "\nLimit of %d chars per line exceeded.",
                    kTextLineChars);
      reader.notice(message);
      return ZKERR_MPS_FILE_ERROR;
    }
    // A NUL inside a line would hide the rest of it from the grammar.
    if (line.find('\0') != std::string::npos) return reader.fail();
    size_t comment = line.find(format.comment);
    if (comment != std::string::npos) line.resize(comment);
    const char *cursor = line.c_str();
    while (is_blank(*cursor)) ++cursor;
    // Blank lines and lines holding only a comment reach the grammar as an empty string, so a
    // grammar has to accept one.
    ZK_CALL(grammar.read_line(reader, cursor));
  }
  return 0;
}

}  // namespace

int lpread_read_text(SolverModel *model, TextGrammar &grammar, int mode, const char *source,
                     int64_t length) {
  // Refused before any change to the model; the error exit at the end may clear the model, which
  // must not hit data loaded earlier.
  if (model->num_rows > 0 || model->num_cols > 0) return ZKERR_MODEL_ALREADY_LOADED;
  const TextFormat &format = grammar.format();
  TextReader reader(model, format);
  int rc = print_level_of(model, &reader.print_level_);
  if (rc != 0) return rc;
  mpsread_clear_file_error(model);
  if (mode == 0) mpsread_note_source(model, source);
  std::string owned;
  const char *text = nullptr;
  size_t size = 0;
  rc = read_source(mode, source, length, &owned, &text, &size);
  if (rc != 0) return rc;
  if (size == 0 || (mode == 1 && length < 1)) {
    reader.log(format.short_stream_message);
    rc = ZKERR_MPS_FILE_ERROR;
  }
  if (rc == 0) rc = read_lines(reader, grammar, text, size, &reader.line_number_);
  if (rc == 0) rc = grammar.end_of_text(reader);
  if (rc == 0) {
    // A missing end keyword is only logged; the model is loaded all the same.
    if (!grammar.saw_end()) reader.log("\nMissing token 'END'");
    char message[96];
    std::snprintf(message, sizeof message, format.line_count_message, reader.line_number_);
    reader.log(message);
    char title[32];
    // Text from memory has no file name, so the default title is made from the low 32 bits of its
    // address.
    std::snprintf(title, sizeof title, "stream_%x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(source)));
    rc = reader.hand_over(mode == 0 ? std::string(source) : std::string(title));
  }
  if (rc == 0) rc = model_set_int_param(model, ZK_IPARAM_NLP_LINEARITY, 1);
  if (rc == 0) rc = mpsread_report_counts(model);  // the load has reported the sizes
  if (rc != 0) {
    // Covers an error after the load had begun, so that a failed read leaves no partial model.
    if (model->num_rows > 0 || model->num_cols > 0) model_clear(model, 1);
    char message[64];
    // The number is that of the last line taken, so an error found in end_of_text or hand_over
    // names the final line of the text.
    std::snprintf(message, sizeof message, "Error at line %d.", reader.line_number_);
    mpsread_set_file_error(model, reader.line_number_, message);
    reader.log(std::string("\n") + message);
  }
  return rc;
}
