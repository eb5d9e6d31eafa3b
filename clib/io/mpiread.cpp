// The instruction-list (MPI) file parser. Two passes over the file: the first collects every
// number, string and stochastic parameter name, so that the second can encode each operand by a
// binary search in the sorted lists (numbers, strings, variables) or by a hash lookup
// (stochastic parameters) while it follows the records through a small state machine.
#include "io/mpiread.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "io/mpsread_int.h"
#include "model/opcodes.h"
#include "zunka.h"

namespace {

constexpr int kTokenSlots = 6;
// The token count a line's rules test saturates here.
constexpr int kCountedTokens = 5;
constexpr int32_t kUnset = -1;

bool starts_with(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool is_minimise(const char *sense) {
  return starts_with(sense, "ZK_MIN") || starts_with(sense, "MIN");
}
bool is_maximise(const char *sense) {
  return starts_with(sense, "ZK_MAX") || starts_with(sense, "MAX");
}

// The token without the plus sign that the character conversions do not take.
const char *unsigned_start(const char *token) {
  return *token == '+' ? token + 1 : token;
}

// A decimal reading of the token's longest numeric prefix; 0 when it has none. A magnitude
// beyond the doubles reads as an infinity or a zero of its sign, as the C conversion gives.
double number_of(const char *token) {
  const char *p = unsigned_start(token);
  const char *end = p + std::strlen(p);
  double value = 0.0;
  auto [stop, ec] = std::from_chars(p, end, value);
  if (ec == std::errc::invalid_argument) return 0.0;
  if (ec == std::errc::result_out_of_range) {
    const char *mark = std::find_if(p, stop, [](char c) { return c == 'e' || c == 'E'; });
    bool tiny = mark + 1 < stop && mark[1] == '-';
    double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return *p == '-' ? -magnitude : magnitude;
  }
  return value;
}

// A whole number: a token whose decimal reading equals its integer reading (3 and 3.0, not 3.5
// nor 1e2) within the 32-bit range.
bool whole_number(const char *token, int32_t *value) {
  const char *p = unsigned_start(token);
  long long integer = 0;
  std::from_chars(p, p + std::strlen(p), integer);
  if (number_of(token) != static_cast<double>(integer)) return false;
  if (integer < INT32_MIN || integer > INT32_MAX) return false;
  *value = static_cast<int32_t>(integer);
  return true;
}

// Variable names are compared with the letters A to Z folded to lower case.
std::string folded(const char *name) {
  std::string key(name);
  for (char &c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

enum class State { kStart, kCounts, kVariables, kObjectiveHeader, kConstraintHeader, kCode, kEnd };

class MpiParser {
 public:
  explicit MpiParser(MpiFile *out) : out_(out) {}
  ~MpiParser() {
    mpsread_block_close(&block_);
    if (file_) std::fclose(file_);
  }
  MpiParser(const MpiParser &) = delete;
  MpiParser &operator=(const MpiParser &) = delete;

  int parse(const char *path);

 private:
  // Lines and tokens.
  int next_line();
  bool ended() const { return block_.newline == nullptr; }
  const char *token(int k) const { return k < kTokenSlots ? tokens_[k] : nullptr; }
  int fail();

  // First pass.
  int collect_operands();
  int collect_vector(bool strings);
  int add_number(const char *token);

  // Second pass.
  int read_records();
  int handle(State *state, bool *again);
  int read_count();
  int read_variable();
  int open_objective(State *state);
  int open_constraint(State *state);
  int read_instruction(State *state, bool *again);
  int append_operands(int32_t code);
  int append_operand(int32_t code, const char *token);
  int append_vector(int32_t code);
  int close_lists(State state);
  int check_counts();

  MpiFile *out_;
  std::FILE *file_ = nullptr;
  MpsFileBlock block_;
  MpsLine line_;
  char work_[kMpsLineChars + 1] = {};
  const char *tokens_[kTokenSlots] = {};
  int count_ = 0;

  std::unordered_map<std::string, int32_t> stoc_index_;
  std::vector<std::pair<std::string, int32_t>> variable_keys_;  // folded name, index
  int32_t declared_objectives_ = 0;
  int32_t declared_variables_ = 0;
  int32_t declared_constraints_ = 0;
};

int MpiParser::fail() {
  out_->error_line = static_cast<int32_t>(line_.number);
  out_->error_text = line_.text;
  return ZKERR_MPI_FILE_ERROR;
}

// Moves to the next line that is neither blank nor a comment and splits it into tokens at blanks
// and tabs; at the end of the input ended() holds. A line longer than the kept 255 characters, or
// one that does not fit the file block, is refused: cutting it would change a name or a number
// without a word.
int MpiParser::next_line() {
  int rc = mpsread_next_text_line(&block_, &line_, kMpiCommentMarks);
  if (rc == ZKERR_MPS_FILE_ERROR) return fail();
  if (rc != ZKERR_NO_ERROR || ended()) return rc;
  // The line block has already dropped a carriage return before the line feed.
  std::memcpy(work_, line_.text, static_cast<size_t>(line_.length) + 1);
  for (const char *&slot : tokens_) slot = nullptr;
  char *p = work_;
  int found = 0;
  while (found < kTokenSlots) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    tokens_[found++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (*p) *p++ = '\0';
  }
  count_ = std::min(found, kCountedTokens);
  return ZKERR_NO_ERROR;
}

int MpiParser::add_number(const char *token) {
  double value = number_of(token);
  // A NaN cannot take a place in the ordered number list.
  if (std::isnan(value)) return fail();
  out_->numbers.push_back(value);
  return ZKERR_NO_ERROR;
}

// The elements of a vector push in the first pass: strings or numbers.
int MpiParser::collect_vector(bool strings) {
  int32_t n = 0;
  if (!token(1) || !whole_number(token(1), &n) || (strings && n < 1)) return fail();
  for (int32_t k = 0; k < n; ++k) {
    int rc = next_line();
    if (rc != ZKERR_NO_ERROR) return rc;
    if (ended()) return fail();
    if (strings)
      out_->strings.emplace_back(token(0));
    else if ((rc = add_number(token(0))) != ZKERR_NO_ERROR)
      return rc;
  }
  return ZKERR_NO_ERROR;
}

int MpiParser::collect_operands() {
  for (;;) {
    int rc = next_line();
    if (rc != ZKERR_NO_ERROR) return rc;
    if (ended()) break;
    const char *first = token(0);
    const char *second = token(1);
    if (std::strcmp(first, "EP_PUSH_STR") == 0) {
      if (!second) return fail();
      out_->strings.emplace_back(second);
    } else if (std::strcmp(first, "EP_VPUSH_STR") == 0) {
      rc = collect_vector(true);
    } else if (std::strcmp(first, "EP_PUSH_NUM") == 0) {
      rc = second ? add_number(second) : fail();
    } else if (std::strcmp(first, "EP_VPUSH_NUM") == 0) {
      rc = collect_vector(false);
    } else if (std::strcmp(first, "EP_PUSH_SVAR") == 0 || std::strcmp(first, "EP_PUSH_SPAR") == 0) {
      if (!second) return fail();
      auto [it, added] =
          stoc_index_.emplace(second, static_cast<int32_t>(out_->stoc_params.size()));
      if (added) out_->stoc_params.emplace_back(second);
    }
    if (rc != ZKERR_NO_ERROR) return rc;
  }
  std::sort(out_->numbers.begin(), out_->numbers.end());
  out_->numbers.erase(std::unique(out_->numbers.begin(), out_->numbers.end()), out_->numbers.end());
  std::sort(out_->strings.begin(), out_->strings.end());
  out_->strings.erase(std::unique(out_->strings.begin(), out_->strings.end()), out_->strings.end());
  return ZKERR_NO_ERROR;
}

int MpiParser::read_count() {
  if (!token(1)) return fail();
  int32_t value = 0;
  const char *p = unsigned_start(token(1));
  std::from_chars(p, p + std::strlen(p), value);
  if (starts_with(token(0), "NUMOBJS"))
    declared_objectives_ = value;
  else if (starts_with(token(0), "NUMVARS"))
    declared_variables_ = value;
  else
    declared_constraints_ = value;
  return ZKERR_NO_ERROR;
}

int MpiParser::read_variable() {
  const char *type = token(4);
  if (count_ < kCountedTokens || std::strlen(type) != 1 || !std::strchr("BCI", type[0]))
    return fail();
  MpiVariable v;
  v.name = token(0);
  v.lower = number_of(token(1));
  v.start = number_of(token(2));
  v.upper = number_of(token(3));
  v.type = type[0];
  variable_keys_.emplace_back(folded(token(0)), static_cast<int32_t>(out_->variables.size()));
  out_->variables.push_back(std::move(v));
  return ZKERR_NO_ERROR;
}

int MpiParser::open_objective(State *state) {
  const char *sense = token(1);
  if (!sense || !(is_minimise(sense) || is_maximise(sense))) return fail();
  out_->objective_senses.push_back(is_minimise(sense) ? 1 : -1);
  out_->objective_begins.push_back(static_cast<int32_t>(out_->code.size()));
  out_->objective_name = token(0);
  *state = State::kCode;
  return ZKERR_NO_ERROR;
}

int MpiParser::open_constraint(State *state) {
  const char *type = token(1);
  if (!type || !std::strchr("LEGN", type[0])) return fail();
  out_->constraint_names.emplace_back(token(0));
  out_->constraint_types.push_back(type[0]);
  out_->constraint_begins.push_back(static_cast<int32_t>(out_->code.size()));
  *state = State::kCode;
  return ZKERR_NO_ERROR;
}

int MpiParser::handle(State *state, bool *again) {
  const char *first = token(0);
  switch (*state) {
    case State::kStart:
      if (!starts_with(first, "BEGINMODEL")) return fail();
      if (token(1)) out_->title = token(1);
      *state = State::kCounts;
      return ZKERR_NO_ERROR;
    case State::kCounts:
      if (starts_with(first, "NUMOBJS") || starts_with(first, "NUMVARS") ||
          starts_with(first, "NUMCONS"))
        return read_count();
      if (!starts_with(first, "VARIABLES")) return fail();
      *state = State::kVariables;
      return ZKERR_NO_ERROR;
    case State::kVariables:
      if (!starts_with(first, "OBJECTIVES")) return read_variable();
      // Stable, so that of two variables whose names differ only in case the first is found.
      std::stable_sort(variable_keys_.begin(), variable_keys_.end(),
                       [](const auto &a, const auto &b) { return a.first < b.first; });
      *state = State::kObjectiveHeader;
      return ZKERR_NO_ERROR;
    case State::kObjectiveHeader:
      return open_objective(state);
    case State::kConstraintHeader:
      if (starts_with(first, "CONSTRAINTS")) return ZKERR_NO_ERROR;
      return open_constraint(state);
    case State::kCode:
      return read_instruction(state, again);
    case State::kEnd:
      break;
  }
  return ZKERR_NO_ERROR;
}

int MpiParser::read_instruction(State *state, bool *again) {
  if (count_ < 1 || count_ > 3) return fail();
  const char *first = token(0);
  const char *second = token(1);
  const int32_t here = static_cast<int32_t>(out_->code.size());
  const bool objectives_open = out_->objectives_end == kUnset;
  if (starts_with(first, "CONSTRAINTS")) {
    if (objectives_open) out_->objectives_end = here;
    *state = State::kConstraintHeader;
    return ZKERR_NO_ERROR;
  }
  if (starts_with(first, "ENDMODEL")) {
    (objectives_open ? out_->objectives_end : out_->constraints_end) = here;
    *state = State::kEnd;
    return ZKERR_NO_ERROR;
  }
  if (second && std::strcmp(first, "EP_PUSH_VAR") != 0) {
    if (is_minimise(second) || is_maximise(second)) {
      // Objectives precede the constraints' code; one after it could not be delimited.
      if (!objectives_open) return fail();
      *state = State::kObjectiveHeader;
      *again = true;
      return ZKERR_NO_ERROR;
    }
    if (second[1] == '\0' && std::strchr("LENG", second[0])) {
      // A constraint without the CONSTRAINTS line before it closes the objective part.
      if (objectives_open) out_->objectives_end = here;
      *state = State::kConstraintHeader;
      *again = true;
      return ZKERR_NO_ERROR;
    }
  }
  const int32_t code = mpiread_opcode_code(first);
  if (code > 0) out_->code.push_back(code);
  const OpcodeInfo *info = loadnlp_opcode_info(code);
  const bool takes_operands = info && info->inline_words != InlineWords::kNone;
  if (!second) return takes_operands ? fail() : ZKERR_NO_ERROR;
  if (!takes_operands) return fail();
  return append_operands(code);
}

// One operand that names a number, string, variable or stochastic parameter.
int MpiParser::append_operand(int32_t code, const char *token) {
  int32_t index = kUnset;
  if (code == EP_PUSH_NUM || code == EP_VPUSH_NUM) {
    double value = number_of(token);
    auto it = std::lower_bound(out_->numbers.begin(), out_->numbers.end(), value);
    if (it != out_->numbers.end() && *it == value)
      index = static_cast<int32_t>(it - out_->numbers.begin());
  } else if (code == EP_PUSH_STR || code == EP_VPUSH_STR) {
    auto it = std::lower_bound(out_->strings.begin(), out_->strings.end(), token);
    if (it != out_->strings.end() && *it == token)
      index = static_cast<int32_t>(it - out_->strings.begin());
  } else if (code == EP_PUSH_VAR || code == EP_VPUSH_VAR) {
    std::string key = folded(token);
    auto it =
        std::lower_bound(variable_keys_.begin(), variable_keys_.end(), key,
                         [](const auto &entry, const std::string &k) { return entry.first < k; });
    if (it != variable_keys_.end() && it->first == key) index = it->second;
  } else {
    auto it = stoc_index_.find(token);
    if (it != stoc_index_.end()) index = it->second;
  }
  if (index == kUnset) return fail();
  out_->code.push_back(index);
  return ZKERR_NO_ERROR;
}

int MpiParser::append_vector(int32_t code) {
  int32_t n = 0;
  if (!whole_number(token(1), &n) || n < 1) return fail();
  out_->code.push_back(n);
  for (int32_t k = 0; k < n; ++k) {
    int rc = next_line();
    if (rc != ZKERR_NO_ERROR) return rc;
    if (ended()) return fail();
    if ((rc = append_operand(code, token(0))) != ZKERR_NO_ERROR) return rc;
  }
  return ZKERR_NO_ERROR;
}

int MpiParser::append_operands(int32_t code) {
  switch (loadnlp_opcode_info(code)->inline_words) {
    case InlineWords::kCountedList:
      return append_vector(code);
    case InlineWords::kTwo: {
      int32_t a = 0;
      int32_t b = 0;
      if (!token(2) || !whole_number(token(1), &a) || !whole_number(token(2), &b)) return fail();
      if (code == EP_VLOOKUP && b != 0 && b != 1) return fail();
      out_->code.push_back(a);
      out_->code.push_back(b);
      return ZKERR_NO_ERROR;
    }
    case InlineWords::kOne:
      if (code == EP_PUSH_NUM || code == EP_PUSH_STR || code == EP_PUSH_VAR || code == EP_PUSH_SVAR)
        return append_operand(code, token(1));
      {
        int32_t n = 0;
        if (!whole_number(token(1), &n)) return fail();
        out_->code.push_back(n);
      }
      return ZKERR_NO_ERROR;
    case InlineWords::kNone:
      break;
  }
  return fail();
}

// Closes the open part at the end of the code when the file ends without ENDMODEL; a file that
// ends before its first instruction block holds no model.
int MpiParser::close_lists(State state) {
  const int32_t here = static_cast<int32_t>(out_->code.size());
  if (state == State::kCode) {
    (out_->objectives_end == kUnset ? out_->objectives_end : out_->constraints_end) = here;
  } else if (state != State::kEnd) {
    return fail();
  }
  if (out_->constraints_end == kUnset) out_->constraints_end = here;
  return ZKERR_NO_ERROR;
}

int MpiParser::check_counts() {
  auto differs = [](int32_t declared, size_t found) {
    return declared > 0 && static_cast<size_t>(declared) != found;
  };
  if (differs(declared_variables_, out_->variables.size()) ||
      differs(declared_constraints_, out_->constraint_begins.size()) ||
      differs(declared_objectives_, out_->objective_begins.size()))
    return fail();
  return ZKERR_NO_ERROR;
}

int MpiParser::read_records() {
  out_->objectives_end = kUnset;
  out_->constraints_end = kUnset;
  State state = State::kStart;
  while (state != State::kEnd) {
    int rc = next_line();
    if (rc != ZKERR_NO_ERROR) return rc;
    if (ended()) break;
    bool again = true;
    while (again) {
      again = false;
      if ((rc = handle(&state, &again)) != ZKERR_NO_ERROR) return rc;
    }
  }
  int rc = close_lists(state);
  return rc != ZKERR_NO_ERROR ? rc : check_counts();
}

int MpiParser::parse(const char *path) {
  file_ = std::fopen(path, "rb");
  if (!file_) return ZKERR_CANNOT_OPEN_FILE;
  int rc = mpsread_block_open(&block_, file_);
  if (rc == ZKERR_NO_ERROR) rc = collect_operands();
  if (rc == ZKERR_NO_ERROR) rc = mpsread_block_rewind(&block_);
  if (rc == ZKERR_NO_ERROR) rc = read_records();
  return rc;
}

}  // namespace

int32_t mpiread_opcode_code(const char *name) {
  static const std::unordered_map<std::string_view, int32_t> codes = [] {
    std::unordered_map<std::string_view, int32_t> map;
    for (int32_t code = kFirstOpcode; code <= kLastOpcode; ++code)
      map.emplace(loadnlp_opcode_info(code)->name, code);
    map.emplace("EP_PUSH_SPAR", EP_PUSH_SVAR);
    return map;
  }();
  auto it = codes.find(name);
  return it == codes.end() ? -1 : it->second;
}

const char *mpi_opcode_name(int32_t code) {
  if (code == EP_PUSH_SVAR) return "EP_PUSH_SPAR";
  const OpcodeInfo *info = loadnlp_opcode_info(code);
  return info ? info->name : nullptr;
}

int mpiread_parse(const char *path, MpiFile *file) {
  MpiParser parser(file);
  return parser.parse(path);
}
