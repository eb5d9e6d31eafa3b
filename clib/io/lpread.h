// The text model reading kit: the layer that the two line-oriented model formats of the library,
// its own .ztx format (lpread_ztx.cpp) and the LP format (lpread_lp.cpp), share below their
// grammars. lpread.md describes the frame, the line preparation and the row grammar, and where
// the kit is stricter than a literal reading of the formats.
//
// A grammar sees each line after its leading blanks and its comment are cut. It tests the raw
// line for its keywords and labels, has the rest prepared, and reads tokens from the prepared
// text through the TextReader. The reader stages the whole model (terms row-wise, names, bounds,
// types) and hands it to the solver model only when the whole text was read without error, so a
// failed read leaves the model empty.
#ifndef IO_LPREAD_H
#define IO_LPREAD_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "core/hashtabl.h"
#include "zunka.h"

// Limits of the text formats: characters of a line besides its line end, and of a name or label.
constexpr int kTextLineChars = 1024;
constexpr int kTextNameChars = 255;

// What a grammar fixes of the kit.
struct TextFormat {
  char comment;                  // everything from it to the line end is ignored
  char label_delimiter;          // ends a label
  const char *name_start_extra;  // characters besides A-Z and a-z that may begin a name
  const char *name_delimiters;   // characters at which a name ends
  const char *short_stream_message;
  const char *line_count_message;  // with the number of lines read
  const char *unexpected_message;  // a token where the grammar allows none
};

// Whether `c` may begin a value: a sign, a point or a digit.
bool zki_isValue(char c);
// Whether `text` begins with a sign followed by "inf" in any case.
int zki_isInfinity(const char *text);
// Whether the keyword `pattern` (lower case; parts in square brackets optional) stands at
// `*cursor`, followed by the end of the line, a blank or a relation character. On a match the
// cursor moves past the keyword.
int lpread_match_keyword(const char **cursor, const char *pattern);
// The objective's keyword of both formats: "max[imize]" gives *sense -1, "min[imize]" 1.
bool lpread_match_sense(const char **cursor, int *sense);
// The keyword that ends the objective and opens the constraints in both formats.
bool lpread_match_subject_to(const char **cursor);

class TextReader {
 public:
  TextReader(SolverModel *model, const TextFormat &format);
  ~TextReader();
  TextReader(const TextReader &) = delete;
  TextReader &operator=(const TextReader &) = delete;

  // ---- Raw lines ----
  // Takes a label before the format's delimiter from the raw line (see lpread.md): `*found`
  // says whether one was found; the cursor moves past the delimiter when one stands on the line.
  // 2025 for a label longer than kTextNameChars.
  int take_label(const char **cursor, bool *found, std::string *label);
  // Prepares the rest of the raw line from `cursor`: blanks skipped, squeezed when `squeeze`
  // (and then refused with 2025 when squeezing would join two numbers or a name and a number,
  // unless `join_allowed`), runs of signs merged. The token readers below read it.
  int prepare(const char *cursor, bool squeeze, bool join_allowed = false);

  // ---- Tokens of the prepared line ----
  bool at_end() const { return pos_ >= line_.size(); }
  char peek() const { return at_end() ? '\0' : line_[pos_]; }
  bool at_name_start() const;
  bool at_relation() const;
  void skip_blanks();
  // Moves the cursor past `word` when it stands there in any case, followed by the end or a
  // blank.
  bool take_word(const char *word);
  // A number (the cursor on a value start). `*digits` says whether it had any: a lone sign is
  // worth -1 or +1. 2025 for a number out of the range of a double.
  int read_value(double *value, bool *digits);
  bool at_infinity() const { return zki_isInfinity(line_.c_str() + pos_) != 0; }
  // A signed infinity word (the cursor where at_infinity holds): +1e30 or -1e30.
  double read_infinity();
  // A relation: '<', '>' or '='.
  char read_relation();
  // A column name: its index, or -1 for an unknown name when `create` is false (with `create`,
  // an unknown name becomes the next column). 2025 for a name longer than kTextNameChars.
  int read_name(bool create, int *column);
  // The rest of the prepared line, which the cursor then stands after.
  std::string read_rest();

  // ---- The row grammar of objective and constraints ----
  // Reads terms (and, in a constraint, the relation and the right-hand side) up to the end of
  // the prepared line; a row may go on over the next lines.
  int read_row_tokens(bool objective);
  // The objective's sense: 1 minimize, -1 maximize.
  void set_sense(int sense) { sense_ = sense; }
  // Stores the objective's terms and a constant left pending at their end.
  int store_objective();
  // A label for the constraint being read; 2025 when a row is still open.
  int set_row_label(const std::string &label);
  // Whether a constraint is still open (terms, a relation or a number without its end).
  bool row_is_open() const;

  // ---- Columns ----
  int num_cols() const { return names_.num_names; }
  void set_lower(int j, double value);
  void set_upper(int j, double value);
  void set_type(int j, char type);
  void set_title(const std::string &title) { title_ = title; }
  bool has_title() const { return !title_.empty(); }

  // A notice for the model's log (print level above 1), with the current line number.
  void notice(const char *format);
  int line_number() const { return line_number_; }
  int fail() const { return ZKERR_ERROR_IN_INPUT; }  // a token the grammar does not accept

 private:
  friend int lpread_read_text(SolverModel *, class TextGrammar &, int, const char *, int64_t);
  struct Row;
  int add_row(char relation, double rhs);
  void merge_terms(std::vector<int> *cols, std::vector<double> *values);
  void reset_row_state();
  int hand_over(const std::string &default_title);
  void log(const std::string &text) const;

  SolverModel *model_;
  const TextFormat &format_;
  int print_level_ = 0;
  int line_number_ = 0;
  std::string line_;  // the prepared line
  size_t pos_ = 0;

  // Column names (the table's name array and text are handed to the model) and column data,
  // grown to the column count when first written.
  NameHashTable names_;
  char **name_array_ = nullptr;
  char *name_text_ = nullptr;
  std::vector<double> lower_, upper_;
  std::vector<char> types_;

  // The objective and the constraints, row-wise.
  int sense_ = 1;
  double objective_constant_ = 0.0;
  std::vector<int> objective_cols_;
  std::vector<double> objective_values_;
  std::vector<int> row_begins_{0};
  std::vector<int> entry_cols_;
  std::vector<double> entry_values_;
  std::vector<double> rhs_;
  std::vector<char> row_types_;
  std::vector<std::string> row_names_;
  std::string title_;

  // The row being read: its terms, the pending coefficient and what it came from, whether a new
  // term may start, the relation, a constant on the left, and its label.
  enum class Pending { kNone, kSign, kNumber };
  std::vector<int> term_cols_;
  std::vector<double> term_values_;
  double pending_ = 1.0;
  Pending pending_kind_ = Pending::kNone;
  bool term_start_ = true;
  char relation_ = 0;
  double left_constant_ = 0.0;
  std::string label_;
  std::vector<double> accumulator_;  // zero between uses
  std::vector<int> first_position_;
};

// A grammar of the kit.
class TextGrammar {
 public:
  virtual ~TextGrammar() = default;
  virtual const TextFormat &format() const = 0;
  // Reads one line: `cursor` after its leading blanks, the comment cut off.
  virtual int read_line(TextReader &reader, const char *cursor) = 0;
  // Closes the text: 0, or 2025 when it ends where the grammar cannot.
  virtual int end_of_text(TextReader &reader) = 0;
  virtual bool saw_end() const = 0;
};

// The whole content of the file at `path` into `text`: 0, or 2002 when it cannot be read.
int lpread_file_text(const char *path, std::string *text);

// Reads a model text into the empty `model` with `grammar`: mode 0 the file at `source`, mode 1
// the first `length` characters at `source`. Returns 0 or the error (lpread.md lists them).
int lpread_read_text(SolverModel *model, TextGrammar &grammar, int mode, const char *source,
                     int64_t length);

// A section keyword of a grammar and the state it opens.
template <class State>
struct SectionKeyword {
  const char *pattern;
  State state;
};

// The keyword lines both grammars read alike once the objective's keyword was met (State has
// kObjective, kConstraints and kEnd): in the objective, "subject to" stores it and opens the
// constraints (a label after it names the first row); then a section keyword opens its section
// and "end" ends the model, a row left open before either being an error; in the constraints a
// label names the next row; after "end" the rest of the line is passed over.
template <class State, size_t N>
int lpread_section_keywords(TextReader &reader, const char **cursor,
                            const SectionKeyword<State> (&sections)[N], State *state, bool *saw_end,
                            bool *line_done) {
  std::string label;
  bool found = false;
  if (*state == State::kObjective) {
    if (!lpread_match_subject_to(cursor)) return reader.take_label(cursor, &found, &label);
    ZK_CALL(reader.store_objective());
    *state = State::kConstraints;
    ZK_CALL(reader.take_label(cursor, &found, &label));
    return found ? reader.set_row_label(label) : 0;
  }
  const bool row_open = *state == State::kConstraints && reader.row_is_open();
  for (const SectionKeyword<State> &section : sections) {
    if (!lpread_match_keyword(cursor, section.pattern)) continue;
    if (row_open) return reader.fail();
    *state = section.state;
    return 0;
  }
  if (lpread_match_keyword(cursor, "end")) {
    if (row_open) return reader.fail();
    *saw_end = true;
    *state = State::kEnd;
    *line_done = true;
    return 0;
  }
  if (*state == State::kConstraints) {
    ZK_CALL(reader.take_label(cursor, &found, &label));
    if (found) return reader.set_row_label(label);
  }
  if (*state == State::kEnd) *line_done = true;
  return 0;
}

#endif
