// MODEQUIV, SETMODTXT and the name lists of the text (see model_equivalent.h).
//
// The text is built in plain strings while the model is read and copied into work blocks at the
// end, so that a failure half-way leaves no block behind. Numbers are written with CFMTG16, names
// through the lists built here (the library's names made legal and unique).
#include "engine/display/model_equivalent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_release.h"
#include "engine/core/model_text.h"
#include "engine/core/solver_calls.h"
#include "engine/core/workmem.h"
#include "engine/display/algebraic_text.h"
#include "engine/display/expression_text.h"
#include "engine/generator/stochastic_records.h"
#include "zunka.h"

namespace {

constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kNamesPatched = 179;
constexpr int32_t kExtractFailed = 181;
constexpr int32_t kLibraryFailed = 191;
constexpr int32_t kNoTextForm = 327;
// The library's information item of the length of a model's instruction lists: their code words
// and their numbers added.
constexpr int32_t kInstructionLength = 1247;
// The trace level from which the instruction data are listed.
constexpr int32_t kTraceInstructions = 3;
// LEGALNAMES cuts longer names to this length, and its numbered variants start from a base 8
// characters shorter, which leaves room for "_" and up to seven digits.
constexpr size_t kMostNameLength = 64;
constexpr size_t kMostTitleLength = 255;
// Bounds at or beyond this magnitude count as infinite in writeBounds, and a free row is written
// as ">= -kInfinity", so the same constant decides both what is left out and what is written.
constexpr double kInfinity = 1e30;
constexpr int32_t kProgressSteps = 14;
// The library's objective sense of a minimization.
constexpr int32_t kMinimize = 1;
constexpr char kProgressText[] = " Generating TARPO equivalent ...";

// Callers pass a magnitude and write the sign themselves, because a sign is set apart by blanks in
// expressions but attached to the number in the bound statements.
std::string number(double value) {
  char text[32];
  CFMTG16(&value, text);
  return text;
}

// A library query that failed: its code and name for message 191.
struct QueryFailure {
  int32_t code;
  const char *routine;
};

// The lines of the text and the line being built.
class TextBuilder {
 public:
  explicit TextBuilder(int32_t width) : width_(width) {}

  // Closes the line when it cannot take need more characters; with the flag, the closed line
  // starts with a blank.
  bool flush(int32_t need, bool flag = true) {
    // With width 80 the closed line holds at most 78 characters of fitted pieces: 70 characters
    // and a need of 8 stay together, while a need of 9 closes the line. An empty line is not
    // closed, so a piece longer than a whole line still gets appended, on a line of its own.
    if (line_.empty() || static_cast<int64_t>(line_.size()) + need < width_ - 1) return false;
    if (flag) text_ += ' ';
    text_ += line_;
    // Lines are stored back to back without separators, so the ends are the sole record of where
    // they break. " MODEL:" as the first line gives the end 7, the one-based position of its last
    // character. The value is capped at MAXINT to keep the cast in range; install compares the
    // real text size with its limit before it uses the ends.
    ends_.push_back(static_cast<int32_t>(std::min<size_t>(text_.size(), MAXINT)));
    line_.clear();
    return true;
  }
  // A need of width + 1 exceeds the room of any line, so whatever is in the line is closed. On an
  // empty line this does nothing, which is why repeated calls leave no empty lines in the text.
  void force(bool flag = true) { flush(width_ + 1, flag); }
  void append(const std::string &piece) { line_ += piece; }
  // A blank and the name, after a flush for both.
  void name(const std::string &text) {
    // The blank and the name are reserved together, so a line break can fall in front of the blank
    // but not between it and the name.
    flush(static_cast<int32_t>(text.size()) + 1);
    line_ += ' ';
    line_ += text;
  }
  bool lineEmpty() const { return line_.empty(); }
  int32_t width() const { return width_; }
  const std::string &text() const { return text_; }
  const std::vector<int32_t> &ends() const { return ends_; }

 private:
  int32_t width_;
  std::string line_;
  std::string text_;
  std::vector<int32_t> ends_;
};

// The model as the library holds it, zero-based, with the rows turned row-wise.
struct LibraryModel {
  int32_t n = 0, m = 0, nz = 0, qc_nz = 0, cone_nz = 0, nlp_nz = 0, nlp_obj_nz = 0;
  int32_t cones = 0;
  int32_t sense = 1;
  double constant = 0;
  std::vector<double> costs, rhs, lower, upper;
  std::string row_types, var_types;
  std::vector<int32_t> row_begin;  // m + 1 begins into row_cols / row_values
  std::vector<int32_t> row_cols;
  std::vector<double> row_values;
  std::string title, objective_name;
  std::vector<std::string> var_names, row_names;
  // Cone heads: their variables must not go negative in the text (see EQBOUNDS).
  std::vector<char> nonnegative;
};

// The instruction lists of a model with nonlinear rows, as CODETOALG reads them: the code (heap
// words) and numbers (heap doubles), each row's first word (zero-based) and length, and the
// variable names in two work blocks (characters, and the ends of the names).
struct Instructions {
  // The two heap arrays and the two name blocks belong to the EquivalentWriter that holds this
  // struct; its destructor releases them, so no writing method may free them.
  void *code = nullptr;
  void *numbers = nullptr;
  int32_t number_count = 0;
  int32_t obj_begin = 0, obj_length = 0;
  // These vectors stay empty for a model without nonlinear parts, because readInstructions returns
  // before it sizes them. Code that indexes them by row has to test for that first, as writeRow
  // does.
  std::vector<int32_t> begins, lengths;
  std::vector<char> nonlinear;  // per row
  bool objective = false;
  int32_t name_text = 0, name_ends = 0;
};

// Works in three stages: read copies the whole model into lib_ and code_, write turns it into
// lines in out_, and install moves the finished text into work blocks. A failing step calls fail,
// which shows the message, so callers pass the status up without a message of their own. One
// object serves one run, since the text and the counters are not reset.
class EquivalentWriter {
 public:
  EquivalentWriter(WORKAREA *work, TPOTYPE *tpo, int32_t flags, int32_t scenario)
      : work_(work), tpo_(tpo), flags_(flags), scenario_(scenario), out_(tpo->LINLEN) {}
  // Runs on every way out after construction, including a std::bad_alloc thrown half-way through
  // reading or writing, so the heap arrays and name blocks are not left behind.
  ~EquivalentWriter() {
    RLSHEAP(&code_.code);
    RLSHEAP(&code_.numbers);
    RLSBLK(tpo_, &code_.name_text);
    RLSBLK(tpo_, &code_.name_ends);
  }
  EquivalentWriter(const EquivalentWriter &) = delete;
  EquivalentWriter &operator=(const EquivalentWriter &) = delete;

  // 0, or the status after its message has been shown.
  int32_t run(int32_t *line_count, int32_t *end_block, int32_t *text_block) {
    int32_t status = read();
    if (status != kEquivalentDone) return status;
    status = write();
    if (status != kEquivalentDone) return status;
    status = install(line_count, end_block, text_block);
    if (status != kEquivalentDone) return status;
    // Bit 0 of the flags asks for the notice about altered names. It comes after install, so a run
    // that failed shows its failure message alone. A changed objective name is counted with the
    // rows.
    if ((flags_ & 1) != 0 && (changed_vars_ > 0 || changed_rows_ > 0)) {
      tpo_->MSGINT[1] = changed_vars_;
      tpo_->MSGINT[2] = changed_rows_;
      showMessage(tpo_, kNamesPatched);
    }
    return kEquivalentDone;
  }

 private:
  // Only a failed query fills MSGINT(1) and the message text; for the other statuses they are left
  // as they are. A status without a branch of its own ends in the out-of-memory message.
  int32_t fail(int32_t status, const QueryFailure &failure = {0, ""}) {
    if (status == kEquivalentQueryFailed) {
      tpo_->MSGINT[1] = failure.code;
      setMessageText(tpo_->MSGTEXT, failure.routine);
    }
    const int32_t message = status == kEquivalentDataFailed    ? kExtractFailed
                            : status == kEquivalentQueryFailed ? kLibraryFailed
                            : status == kEquivalentNoText      ? kNoTextForm
                                                               : kOutOfMemory;
    showMessage(tpo_, message);
    return status;
  }

  void *const *model() const { return &tpo_->SOLVMODEL; }

  // The order matters: the dimensions size every buffer that follows, and the names must have
  // their final form before readInstructions, which packs them for CODETOALG at its end.
  int32_t read() {
    LibraryModel &d = lib_;
    int32_t varname_len = 0, conname_len = 0, conename_len = 0;
    if (ZKgetDimensionsZ(model(), &d.n, &d.m, &d.nz, &d.qc_nz, &d.cone_nz, &d.nlp_nz, &d.nlp_obj_nz,
                         &varname_len, &conname_len, &conename_len) != 0) {
      return fail(kEquivalentDataFailed);
    }
    progress();
    const int32_t cones_item = ZK_IINFO_NUM_CONES;
    if (const int32_t code = ZKgetInfoZ(model(), &cones_item, &d.cones); code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetInfo"});
    }
    if (int32_t status = readNames(varname_len, conname_len); status != kEquivalentDone) {
      return status;
    }
    progress();
    const auto n = static_cast<size_t>(d.n), m = static_cast<size_t>(d.m);
    // The library writes straight into these arrays and strings, so each must have its full size
    // before the call; the fill values are placeholders that the query replaces.
    d.costs.assign(n, 0);
    d.lower.assign(n, 0);
    d.upper.assign(n, 0);
    d.rhs.assign(m, 0);
    d.row_types.assign(m, 'E');
    d.var_types.assign(n, 'C');
    d.nonnegative.assign(n, 0);
    // The loops below walk a column from its begin over its length and do not use the next
    // column's begin, so unused room between columns does no harm.
    std::vector<int32_t> col_begin(n + 1, 0), col_len(n, 0), row_index(std::max(d.nz, 0));
    std::vector<double> values(std::max(d.nz, 0));
    if (ZKgetLPDataZ(model(), &d.sense, &d.constant, d.costs.data(), d.rhs.data(),
                     d.row_types.data(), col_begin.data(), col_len.data(), values.data(),
                     row_index.data(), d.lower.data(), d.upper.data()) != 0 ||
        ZKgetVarTypeZ(model(), d.var_types.data()) != 0) {
      return fail(kEquivalentDataFailed);
    }
    progress();
    // ROWWISE: each row's entries in increasing column order.
    d.row_begin.assign(m + 1, 0);
    // Each entry is counted one place behind its row, so that the running sum turns the counts
    // into begins. Two entries in row 0 and one in row 1 give {0, 2, 1} and then {0, 2, 3}: row 0
    // occupies 0 to 1, row 1 occupies 2, and the last element is the total.
    for (size_t j = 0; j < n; ++j) {
      for (int32_t k = col_begin[j]; k < col_begin[j] + col_len[j]; ++k) {
        ++d.row_begin[static_cast<size_t>(row_index[k]) + 1];
      }
    }
    for (size_t i = 0; i < m; ++i) d.row_begin[i + 1] += d.row_begin[i];
    // A moving copy of the begins gives the next free place of each row, while row_begin itself
    // stays intact for writeRow. Since the columns are visited from 0 upwards, the entries of a
    // row come out sorted without a sort.
    std::vector<int32_t> next(d.row_begin.begin(), d.row_begin.end() - 1);
    d.row_cols.assign(static_cast<size_t>(d.row_begin[m]), 0);
    d.row_values.assign(d.row_cols.size(), 0);
    for (size_t j = 0; j < n; ++j) {
      for (int32_t k = col_begin[j]; k < col_begin[j] + col_len[j]; ++k) {
        const int32_t at = next[static_cast<size_t>(row_index[k])]++;
        d.row_cols[at] = static_cast<int32_t>(j);
        d.row_values[at] = values[k];
      }
    }
    progress();
    return readInstructions();
  }

  int32_t readInstructions() {
    const LibraryModel &d = lib_;
    // A model without nonlinear parts leaves code_ in its initial state: no row flags and
    // objective false. The writers take that as the sign to build everything from the linear and
    // quadratic data.
    if (d.nlp_nz <= 0 && d.nlp_obj_nz <= 0) return kEquivalentDone;
    Instructions &in = code_;
    int32_t total = 0;
    const int32_t item = kInstructionLength;
    if (const int32_t code = ZKgetInfoZ(model(), &item, &total); code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetInfo"});
    }
    const auto m = static_cast<size_t>(d.m);
    in.begins.assign(std::max<size_t>(m, 1), 0);
    in.lengths.assign(std::max<size_t>(m, 1), 0);
    // The lists are queried twice. With null arrays the call delivers only the begins and lengths,
    // which are needed to work out how much room the numbers take; the second call below fills the
    // allocated arrays.
    void *none = nullptr;
    if (const int32_t code = ZKgetInstructZ(model(), &none, &none, &in.obj_begin, &in.obj_length,
                                            in.begins.data(), in.lengths.data());
        code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetInstruct"});
    }
    // The total holds the numbers after the words of the rows; unused words between the lists
    // only make the numbers' room larger, and the code's room is the whole total.
    int64_t words = in.obj_length;
    for (size_t i = 0; i < m; ++i) words += in.lengths[i];
    // With a total of 120, an objective list of 10 words and row lists of 70 together, 40 numbers
    // remain. The difference is held at 0 or more, and the allocation below asks for at least one
    // element even then.
    in.number_count = static_cast<int32_t>(std::max<int64_t>(total - words, 0));
    int32_t status = 0;
    const int32_t int_type = kTypeInt, double_type = kTypeDouble;
    int32_t count = std::max(total, 1);
    SETHEAP(&int_type, &count, &in.code, &status);
    if (status != 0) return fail(kEquivalentNoMemory);
    count = std::max(in.number_count, 1);
    SETHEAP(&double_type, &count, &in.numbers, &status);
    if (status != 0) return fail(kEquivalentNoMemory);
    if (const int32_t code = ZKgetInstructZ(model(), &in.code, &in.numbers, &in.obj_begin,
                                            &in.obj_length, in.begins.data(), in.lengths.data());
        code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetInstruct"});
    }
    if (tpo_->TRACELVL >= kTraceInstructions) traceInstructions();
    // A model can have nonlinear rows and a linear objective. The flag then stays false and
    // writeObjective uses the costs, although the instruction lists are loaded.
    in.objective = d.nlp_obj_nz > 0;
    in.nonlinear.assign(m, 0);
    for (int32_t q = 0; q < d.m; ++q) {
      // Only the nonlinear flag is kept from this query. The type and right side are received
      // because the call delivers them; the writers use those already read into lib_.
      char type = ' ';
      double rhs = 0;
      if (const int32_t code = ZKgetConstraintDataiZ(model(), &q, &type,
                                                     &in.nonlinear[static_cast<size_t>(q)], &rhs);
          code != 0) {
        return fail(kEquivalentQueryFailed, {code, "ZKgetConstraintDatai"});
      }
    }
    return instructionNames();
  }

  // The numbers, then each list's code words by their one-based position in the code; the
  // objective's list is numbered 0, the rows' from 1.
  void traceInstructions() {
    const Instructions &in = code_;
    const auto *numbers = static_cast<const double *>(in.numbers);
    const auto *code = static_cast<const int32_t *>(in.code);
    outputLine(tpo_, tpo_->OUTUNIT, " CONSTANT LIST: ");
    for (int32_t k = 0; k < in.number_count; ++k) {
      std::string line = "   ";
      appendListInteger(line, k + 1);
      line += ". ";
      appendListReal(line, numbers[k]);
      outputLine(tpo_, tpo_->OUTUNIT, line);
    }
    const auto list = [&](int32_t row, int32_t begin, int32_t length) {
      std::string head = " BEGIN I-LIST: ";
      appendListInteger(head, row);
      outputLine(tpo_, tpo_->OUTUNIT, head);
      for (int32_t k = begin; k < begin + length; ++k) {
        std::string line = "   ";
        appendListInteger(line, k + 1);
        line += ". ";
        appendListInteger(line, code[k]);
        outputLine(tpo_, tpo_->OUTUNIT, line);
      }
    };
    list(0, in.obj_begin, in.obj_length);
    for (int32_t q = 0; q < lib_.m; ++q) {
      list(q + 1, in.begins[static_cast<size_t>(q)], in.lengths[static_cast<size_t>(q)]);
    }
  }

  // The text's variable names as CODETOALG takes a caller's names.
  int32_t instructionNames() {
    Instructions &in = code_;
    std::string text;
    for (const std::string &name : lib_.var_names) text += name;
    // The size test has to come first: the casts to int32_t after it are evaluated only when the
    // length fits. An empty list still asks for blocks of one element.
    if (text.size() >= static_cast<size_t>(MAXINT) ||
        setBlock(work_, tpo_, kTypeChar, std::max<int32_t>(static_cast<int32_t>(text.size()), 1),
                 &in.name_text) != kBlkGranted ||
        setBlock(work_, tpo_, kTypeInt, std::max(lib_.n, 1), &in.name_ends) != kBlkGranted) {
      return fail(kEquivalentNoMemory);
    }
    std::copy(text.begin(), text.end(), blkBytes(work_, tpo_, in.name_text));
    // The names are packed without separators and each end is the one-based position of a name's
    // last character: "X1" and "COST" become "X1COST" with the ends 2 and 6.
    int32_t end = 0;
    for (size_t j = 0; j < lib_.var_names.size(); ++j) {
      end += static_cast<int32_t>(lib_.var_names[j].size());
      putBlkInt(work_, tpo_, in.name_ends, static_cast<int64_t>(j) + 1, end);
    }
    return kEquivalentDone;
  }

  // A nonlinear row or objective: its instructions as text, word by word, the relation and the
  // right side inside.
  int32_t writeInstructions(int32_t begin, int32_t length, int32_t relation) {
    Instructions &in = code_;
    // CODETOALG takes a one-based start, while the library's begins are zero-based.
    int32_t start = begin + 1;
    void *text = nullptr;
    int32_t text_length = 0, status = 0;
    const int32_t caller_names = 1;
    CODETOALG(work_, tpo_, &in.code, &in.numbers, &in.number_count, &start, &length, &text,
              &text_length, &relation, &caller_names, &in.name_text, &in.name_ends, &status);
    if (status == kAlgebraicNoHeap) return fail(kEquivalentNoMemory);
    if (status != kAlgebraicDone) return fail(kEquivalentNoText);
    // No word can be longer than the whole text, so a buffer of the text's length plus one is
    // large enough for each of them.
    std::string word(static_cast<size_t>(text_length) + 1, '\0');
    for (int32_t p = 0, count = 0; p < text_length;) {
      NEXTWORD(&text, &text_length, &p, word.data(), &count);
      // NEXTWORD moves p forward as it delivers words; a count of 0 means that none is left, and
      // without this exit the loop could go on without p reaching the end. Since the line is
      // flushed per word, breaks fall between words and not inside a number or name.
      if (count == 0) break;
      out_.flush(count);
      out_.append(word.substr(0, static_cast<size_t>(count)));
    }
    RLSHEAP(&text);
    return kEquivalentDone;
  }

  int32_t readNames(int32_t varname_len, int32_t conname_len) {
    LibraryModel &d = lib_;
    // With RCMPSN set, the library's names are not read at all: columns become C1, C2 and so on,
    // rows R1, R2 and so on, and the title stays empty unless stochasticNames sets one.
    if (tpo_->RCMPSN != 0) {
      d.var_names = DEFNAMES(d.n, 'C');
      d.row_names = DEFNAMES(d.m, 'R');
      d.objective_name = "ROBJ";
    } else {
      std::string title(kMostTitleLength + 1, '\0'), objective(kMostTitleLength + 1, '\0');
      // The text has no use for three of the names that the call delivers, so they share one
      // buffer. All the single-name buffers hold 255 characters and a terminator.
      std::string unused(kMostTitleLength + 1, '\0');
      std::vector<int32_t> con_ends(static_cast<size_t>(d.m) + 1, 0);
      std::vector<int32_t> var_ends(static_cast<size_t>(d.n) + 1, 0);
      std::string con_text(static_cast<size_t>(std::max(conname_len, 1)), '\0');
      std::string var_text(static_cast<size_t>(std::max(varname_len, 1)), '\0');
      if (ZKgetPackedNamesZ(model(), title.data(), objective.data(), unused.data(), unused.data(),
                            unused.data(), con_ends.data(), con_text.data(), var_ends.data(),
                            var_text.data()) != 0) {
        return fail(kEquivalentDataFailed);
      }
      d.title = title.c_str();
      d.objective_name = objective.c_str();
      // Each end is where the next name begins: the ends 3 and 5 over "R10R2" give "R10" and "R2".
      // Equal neighbouring ends give an empty name, which LEGALNAMES later turns into a usable
      // one.
      const auto split = [](const std::vector<int32_t> &ends, const std::string &text,
                            int32_t count) {
        std::vector<std::string> names;
        int32_t from = 0;
        for (int32_t i = 0; i < count; ++i) {
          const int32_t to = ends[static_cast<size_t>(i)];
          names.push_back(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
          from = to;
        }
        return names;
      };
      d.row_names = split(con_ends, con_text, d.m);
      d.var_names = split(var_ends, var_text, d.n);
    }
    // This has to run before the names are made legal: DETNAMES recognises the library's own
    // pattern, and the names it produces still need the check for duplicates.
    if (tpo_->STOCIND >= 0) stochasticNames();
    // One set serves variables, rows and the objective, so a row cannot end up with a variable's
    // name. Variables are entered first and keep their names; a row that clashes with one gets the
    // number behind it.
    std::unordered_set<std::string> taken;
    if (tpo_->RCMPSN != 1) {
      changed_vars_ = LEGALNAMES(d.var_names, taken);
      changed_rows_ = LEGALNAMES(d.row_names, taken);
    } else {
      // Generated names are legal and distinct as they are, so they are only entered into the set,
      // for the objective's name to be compared with.
      taken.insert(d.var_names.begin(), d.var_names.end());
      taken.insert(d.row_names.begin(), d.row_names.end());
    }
    std::vector<std::string> objective{d.objective_name};
    // An empty objective name is left empty, since LEGALNAMES would make "_" of it; label then
    // writes no brackets for it.
    if (!d.objective_name.empty()) changed_rows_ += LEGALNAMES(objective, taken);
    d.objective_name = objective[0];
    return kEquivalentDone;
  }

  void stochasticNames() {
    LibraryModel &d = lib_;
    if (scenario_ > 0) {
      std::string title = blockText(work_, tpo_, tpo_->TITLEBLK, 1,
                                    std::min<int32_t>(tpo_->TITLELEN, kMostTitleLength));
      if (!title.empty() && title.size() < 244) title += " - ";
      // "Scenario " has 9 characters and a scenario number at most 10, so starting from at most
      // 235 the title ends at 254 or less, within the limit of 255. The title PLAN becomes "PLAN -
      // Scenario 3", and an empty one "Scenario 3".
      if (title.size() < 236) title += "Scenario " + std::to_string(scenario_);
      d.title = title;
    }
    const auto digits = [](int64_t v) { return static_cast<int32_t>(std::to_string(v).size()); };
    // Variables and rows are renamed together or not at all. If the variables do not fit the
    // pattern, DETNAMES leaves them alone and the rows are not tried; if the rows fail afterwards,
    // the saved variable names are put back.
    std::vector<std::string> saved = d.var_names;
    if (DETNAMES(d.var_names, digits(tpo_->SPNSCEN)) && !DETNAMES(d.row_names, digits(d.m))) {
      d.var_names = std::move(saved);
    }
  }

  int32_t write() {
    out_.append("MODEL:");
    out_.force();
    writeTitle();
    progress();
    if (int32_t status = writeObjective(); status != kEquivalentDone) return status;
    progress();
    for (int32_t q = 0; q < lib_.m; ++q) {
      if (int32_t status = writeRow(q); status != kEquivalentDone) return status;
      WINDOZ();
    }
    // The cones must be written before the bounds, because writeCone marks the head variables
    // whose lower bounds writeBounds then raises to zero.
    for (int32_t c = 0; c < lib_.cones; ++c) {
      if (int32_t status = writeCone(c); status != kEquivalentDone) return status;
      WINDOZ();
    }
    progress();
    writeTypes();
    writeBounds();
    if (int32_t status = writeSemicontinuous(); status != kEquivalentDone) return status;
    if (int32_t status = writeSets(); status != kEquivalentDone) return status;
    progress();
    out_.append("END");
    out_.force();
    return kEquivalentDone;
  }

  void writeTitle() {
    std::string title = lib_.title;
    if (title.empty()) return;
    // Characters that would end the statement early or open a comment ("!" runs to the next
    // ";", swallowing the title's own) become blanks.
    for (char &c : title) {
      if (c == '(' || c == ')' || c == ',' || c == ';' || c == '!') c = ' ';
    }
    out_.append("TITLE ");
    // Longest piece of a single word that goes on a line, at least 1 so that the loop advances
    // even with a very small width. At width 80 it is 68.
    const auto limit = static_cast<size_t>(std::max(out_.width() - 12, 1));
    size_t p = 0;
    while (p < title.size()) {
      const size_t blank = title.find(' ', p);
      std::string word =
          title.substr(p, blank == std::string::npos ? std::string::npos : blank - p + 1);
      out_.flush(static_cast<int32_t>(word.size()) + 1);
      if (out_.lineEmpty() && word.size() > limit) word.resize(limit);
      out_.append(word);
      // The position moves by what was really written. A word of 100 characters, cut to 68,
      // therefore continues with its other 32 on the next pass instead of losing them.
      p += word.size();
    }
    out_.append(";");
    out_.force();
  }

  // The quadratic terms of row (-1 the objective), zero-based columns.
  int32_t quadratic(int32_t row, std::vector<int32_t> &c1, std::vector<int32_t> &c2,
                    std::vector<double> &v) {
    if (lib_.qc_nz <= 0) return kEquivalentDone;
    // The number of terms in one row is known only after the call, so the arrays are sized for the
    // terms of the whole model and then cut to the count. Without quadratic terms the vectors stay
    // as passed, which is empty for both callers.
    const auto size = static_cast<size_t>(lib_.qc_nz);
    c1.assign(size, 0);
    c2.assign(size, 0);
    v.assign(size, 0);
    int32_t count = 0;
    if (const int32_t code = ZKgetQCDataiZ(model(), &row, &count, c1.data(), c2.data(), v.data());
        code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetQCDatai"});
    }
    c1.resize(static_cast<size_t>(count));
    c2.resize(static_cast<size_t>(count));
    v.resize(static_cast<size_t>(count));
    return kEquivalentDone;
  }

  void label(const std::string &name) {
    if (name.empty()) return;
    out_.flush(static_cast<int32_t>(name.size()) + 1);
    out_.append("[" + name + "]");
  }

  // Linear terms in column order, then quadratic ones from the last back; *first tells whether
  // no term has been written yet.
  void terms(const int32_t *cols, const double *values, size_t count,
             const std::vector<int32_t> &c1, const std::vector<int32_t> &c2,
             const std::vector<double> &qv) {
    bool first = true;
    // A row without entries still needs something to the left of its relation, so it gets a plain
    // 0.
    if (count == 0 && qv.empty()) {
      out_.flush(2);
      out_.append(" 0");
    }
    for (size_t k = 0; k < count; ++k) {
      const double a = values[k];
      if (a == 0) continue;
      // A coefficient of 1 or -1 is shown by its sign alone. The coefficients 3, -1 and 2 of X, Y
      // and Z give " 3 * X - Y + 2 * Z"; a leading plus is left out, and entries of zero are
      // skipped without counting as the first term.
      const std::string t = std::fabs(a) == 1 ? std::string() : number(std::fabs(a));
      out_.flush(t.empty() ? 2 : static_cast<int32_t>(t.size()) + 3);
      if (a < 0) {
        out_.append(" -");
      } else if (!first) {
        out_.append(" +");
      }
      if (!t.empty()) {
        out_.append(" " + t);
        out_.flush(2);
        out_.append(" *");
      }
      out_.name(lib_.var_names[static_cast<size_t>(cols[k])]);
      first = false;
    }
    for (size_t k = qv.size(); k-- > 0;) {
      double v = qv[k];
      if (v == 0) continue;
      // A square's coefficient is halved and that of two different variables kept: (X, X, 6) is
      // written as 3 * X * X but (X, Y, 6) as 6 * X * Y. This matches the form of one half x'Qx
      // with each mixed pair held once.
      if (c1[k] == c2[k]) v /= 2;
      const std::string t = std::fabs(v) == 1 ? std::string() : number(std::fabs(v));
      out_.flush(t.empty() ? 2 : static_cast<int32_t>(t.size()) + 3);
      out_.append(" ");
      if (v < 0) {
        out_.append("- ");
      } else if (!first) {
        out_.append("+ ");
      }
      if (!t.empty()) {
        out_.append(t);
        out_.flush(2);
        out_.append(" *");
      }
      out_.name(lib_.var_names[static_cast<size_t>(c1[k])]);
      out_.flush(2);
      out_.append(" *");
      out_.name(lib_.var_names[static_cast<size_t>(c2[k])]);
      first = false;
    }
  }

  // In an objective the value is a constant added to the terms, so it always carries a sign and a
  // zero is left out: 5 gives " + 5". In a row it follows the relation, where a zero must be
  // written and only a negative value has a sign: 5 gives " 5" and -5 gives " - 5".
  void rightSide(double v, bool objective) {
    if (objective && v == 0) return;
    const std::string t = number(std::fabs(v));
    out_.flush(static_cast<int32_t>(t.size()));
    out_.append(" ");
    if (v < 0 || objective) {
      out_.flush(2);
      out_.append(v < 0 ? "- " : "+ ");
    }
    out_.flush(static_cast<int32_t>(t.size()));
    out_.append(t);
  }

  // Closing the line here makes the next statement start on a line of its own.
  void endStatement() {
    out_.flush(1);
    out_.append(";");
    out_.force();
  }

  int32_t writeObjective() {
    std::vector<int32_t> c1, c2;
    std::vector<double> qv;
    if (int32_t status = quadratic(-1, c1, c2, qv); status != kEquivalentDone) return status;
    // The quadratic terms are fetched before this test because an objective can consist of them
    // alone. With no such terms the vector is empty and its half of the test holds.
    const bool all_zero =
        std::all_of(lib_.costs.begin(), lib_.costs.end(), [](double c) { return c == 0; }) &&
        std::all_of(qv.begin(), qv.end(), [](double v) { return v == 0; });
    // An objective of a constant alone is still written: a model whose rows fix every variable
    // keeps its value there.
    if (all_zero && lib_.constant == 0 && !code_.objective) return kEquivalentDone;
    label(lib_.objective_name);
    out_.flush(6);
    out_.append(lib_.sense == kMinimize ? " MIN=" : " MAX=");
    if (code_.objective) {
      const int32_t status =
          writeInstructions(code_.obj_begin, code_.obj_length,
                            lib_.sense == kMinimize ? kRelationMinimize : kRelationMaximize);
      if (status == kEquivalentDone) endStatement();
      return status;
    }
    // The costs are stored for every column, not as a sparse list, so a list of all column indexes
    // lets terms treat them like a row; it skips the zero costs itself.
    std::vector<int32_t> cols(lib_.costs.size());
    for (size_t j = 0; j < cols.size(); ++j) cols[j] = static_cast<int32_t>(j);
    terms(cols.data(), lib_.costs.data(), cols.size(), c1, c2, qv);
    rightSide(lib_.constant, true);
    endStatement();
    return kEquivalentDone;
  }

  int32_t writeRow(int32_t q) {
    std::vector<int32_t> c1, c2;
    std::vector<double> qv;
    if (int32_t status = quadratic(q, c1, c2, qv); status != kEquivalentDone) return status;
    label(lib_.row_names[static_cast<size_t>(q)]);
    // The emptiness test guards the index: a model without instruction lists has no flags at all.
    // For a nonlinear row the linear entries are not written, since its instruction list supplies
    // the expression together with the right side.
    if (!code_.nonlinear.empty() && code_.nonlinear[static_cast<size_t>(q)] != 0) {
      return writeNonlinearRow(q);
    }
    const int32_t from = lib_.row_begin[static_cast<size_t>(q)];
    const int32_t to = lib_.row_begin[static_cast<size_t>(q) + 1];
    terms(lib_.row_cols.data() + from, lib_.row_values.data() + from,
          static_cast<size_t>(to - from), c1, c2, qv);
    switch (lib_.row_types[static_cast<size_t>(q)]) {
      case 'L':
        out_.flush(3);
        out_.append(" <=");
        rightSide(lib_.rhs[static_cast<size_t>(q)], false);
        break;
      case 'G':
        out_.flush(3);
        out_.append(" >=");
        rightSide(lib_.rhs[static_cast<size_t>(q)], false);
        break;
      case 'E':
        out_.flush(2);
        out_.append(" =");
        rightSide(lib_.rhs[static_cast<size_t>(q)], false);
        break;
      default:
        // A free row binds nothing; it is kept as a row that no point violates.
        out_.flush(3);
        out_.append(" >=");
        rightSide(-kInfinity, false);
        break;
    }
    endStatement();
    return kEquivalentDone;
  }

  int32_t writeNonlinearRow(int32_t q) {
    const auto i = static_cast<size_t>(q);
    const char type = lib_.row_types[i];
    // Relation 0 stands for a free row. The instruction text then ends after the expression, and
    // the relation and right side are added below.
    const int32_t relation = type == 'L'   ? kRelationLessEqual
                             : type == 'G' ? kRelationGreaterEqual
                             : type == 'E' ? kRelationEqual
                                           : 0;
    const int32_t status = writeInstructions(code_.begins[i], code_.lengths[i], relation);
    if (status != kEquivalentDone) return status;
    if (relation == 0) {
      // A free row binds nothing; as with a linear one, no point violates it.
      out_.flush(3);
      out_.append(" >=");
      rightSide(-kInfinity, false);
    }
    endStatement();
    return kEquivalentDone;
  }

  int32_t writeCone(int32_t c) {
    char type = ' ';
    int32_t count = 0;
    // The first call, without a member array, delivers the type and the number of members; the
    // second fills the array sized from that number.
    if (const int32_t code = ZKgetConeDataiZ(model(), &c, &type, &count, nullptr); code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetConeDatai"});
    }
    std::vector<int32_t> members(static_cast<size_t>(std::max(count, 1)));
    if (const int32_t code = ZKgetConeDataiZ(model(), &c, &type, &count, members.data());
        code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetConeDatai"});
    }
    const size_t k = static_cast<size_t>(count);
    // A quadratic cone needs its one head and a rotated cone its two. The test also protects the
    // accesses to members[0] and members[1] below, and it turns any other cone type into a
    // reported failure.
    if ((type != 'Q' || k < 1) && (type != 'R' || k < 2)) {
      return fail(kEquivalentQueryFailed, {ZKERR_NOT_SUPPORTED, "ZKgetConeDatai"});
    }
    std::string name(256, '\0');
    // A cone without a name is not an error: the buffer was filled with zeros, so the name comes
    // out empty and the row is written without a label.
    if (const int32_t code = ZKgetConeNameiZ(model(), &c, name.data());
        code != 0 && code != ZKERR_INFO_NOT_AVAILABLE) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetConeNamei"});
    }
    name = name.c_str();
    if (!name.empty()) label(name);
    const auto var = [&](size_t i) { return lib_.var_names[static_cast<size_t>(members[i])]; };
    // A cone's head (both heads of a rotated cone) is not negative: the squares alone would
    // admit the mirror image of the cone.
    lib_.nonnegative[static_cast<size_t>(members[0])] = 1;
    // The squares start behind the heads. Members A, B, C of type Q give B ^ 2 + C ^ 2 - A ^ 2 <=
    // 0; members A, B, C, D of type R give C ^ 2 + D ^ 2 - 2 * A * B <= 0.
    const size_t start = type == 'Q' ? 1 : 2;
    for (size_t i = start; i < k; ++i) {
      if (i > start) {
        out_.flush(type == 'Q' ? 2 : 3);
        out_.append(type == 'Q' ? " +" : " + ");
      }
      out_.name(var(i));
      out_.flush(4);
      out_.append(" ^ 2");
    }
    if (type == 'Q') {
      if (k > 1) {
        out_.flush(2);
        out_.append(" -");
      }
      out_.name(var(0));
      out_.flush(4);
      out_.append(" ^ 2");
    } else {
      lib_.nonnegative[static_cast<size_t>(members[1])] = 1;
      out_.flush(6);
      out_.append(" - 2 *");
      out_.name(var(0));
      out_.flush(2);
      out_.append(" *");
      out_.name(var(1));
    }
    out_.flush(3);
    out_.append(" <=");
    rightSide(0, false);
    endStatement();
    return kEquivalentDone;
  }

  void writeTypes() {
    for (int32_t j = 0; j < lib_.n; ++j) {
      const char t = lib_.var_types[static_cast<size_t>(j)];
      // Continuous variables need no declaration. The declarations are packed several to a line,
      // and because each begins with its own blank, their flushes pass false to avoid a second
      // one.
      if (t != 'B' && t != 'I') continue;
      out_.flush(6, false);
      out_.append(t == 'B' ? " @BIN(" : " @GIN(");
      out_.name(lib_.var_names[static_cast<size_t>(j)]);
      out_.flush(2, false);
      out_.append(");");
    }
    out_.force(false);
  }

  void writeBounds() {
    for (size_t j = 0; j < static_cast<size_t>(lib_.n); ++j) {
      double lo = lib_.lower[j];
      double up = lib_.upper[j];
      // The cone rows hold only squares or a product of the heads, so the sign condition on a head
      // has to come from its bound. A head that the library holds as free thus gets the range from
      // 0 to infinity, which the next test leaves out as the default.
      if (lib_.nonnegative[j] != 0) lo = std::max(lo, 0.0);
      if (lo == 0 && up >= kInfinity) continue;
      const std::string &name = lib_.var_names[j];
      if (lo <= -kInfinity && up >= kInfinity) {
        out_.flush(static_cast<int32_t>(name.size()) + 10, false);
        out_.append(" @FREE(");
        out_.name(name);
        out_.append(");");
        continue;
      }
      // An infinite side is written as 1e30 when the other side is finite. A range of -5 to 10 for
      // X gives " @BND( -5, X, 10);".
      lo = std::clamp(lo, -kInfinity, kInfinity);
      up = std::clamp(up, -kInfinity, kInfinity);
      const std::string a = number(std::fabs(lo)), b = number(std::fabs(up));
      // The whole statement is reserved at once, signs included, so that it stays on one line
      // wherever a line can hold it.
      out_.flush(static_cast<int32_t>(name.size() + a.size() + b.size()) + (lo < 0) + (up < 0) + 14,
                 false);
      out_.append(" @BND( ");
      out_.append((lo < 0 ? "-" : "") + a + ",");
      out_.name(name);
      out_.append(", " + std::string(up < 0 ? "-" : "") + b + ");");
    }
    out_.force(false);
  }

  int32_t writeSemicontinuous() {
    int32_t count = 0;
    // As with the cones, a first call delivers the count and a second the data. The query is made
    // for every model, and a count of 0 writes nothing.
    if (const int32_t code = ZKgetSemiContDataZ(model(), &count, nullptr, nullptr, nullptr);
        code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetSemiContData"});
    }
    if (count > 0) {
      const auto size = static_cast<size_t>(count);
      std::vector<int32_t> cols(size);
      std::vector<double> lower(size), upper(size);
      if (const int32_t code =
              ZKgetSemiContDataZ(model(), &count, cols.data(), lower.data(), upper.data());
          code != 0) {
        return fail(kEquivalentQueryFailed, {code, "ZKgetSemiContData"});
      }
      for (size_t k = 0; k < size; ++k) {
        const std::string a = number(std::fabs(lower[k])), b = number(std::fabs(upper[k]));
        const std::string &name = lib_.var_names[static_cast<size_t>(cols[k])];
        out_.flush(static_cast<int32_t>(a.size() + b.size() + name.size()) + 18, false);
        out_.append(" @SEMIC( " + std::string(lower[k] < 0 ? "-" : "") + a + ", ");
        out_.name(name);
        out_.append(", " + std::string(upper[k] < 0 ? "-" : "") + b + ");");
      }
    }
    out_.force(false);
    return kEquivalentDone;
  }

  int32_t writeSets() {
    int32_t sets = 0, members_total = 0;
    if (const int32_t code = ZKgetSETSDataZ(model(), &sets, &members_total, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
        code != 0) {
      return fail(kEquivalentQueryFailed, {code, "ZKgetSETSData"});
    }
    if (sets > 0) {
      const auto size = static_cast<size_t>(sets);
      std::string types(size, '\0');
      std::vector<int32_t> limits(size), counts(size), begins(size);
      std::vector<int32_t> members(static_cast<size_t>(std::max(members_total, 1)));
      if (const int32_t code =
              ZKgetSETSDataZ(model(), &sets, &members_total, types.data(), limits.data(),
                             counts.data(), begins.data(), members.data());
          code != 0) {
        return fail(kEquivalentQueryFailed, {code, "ZKgetSETSData"});
      }
      for (size_t s = 0; s < size; ++s) {
        const std::string d = std::to_string(s + 1);
        const int type = types[s];
        // Type 4 is a cardinality set; any other type number goes into the function's name, so
        // type 1 gives SOS1. Sets are named by their one-based position, and each member is a
        // statement of its own that repeats the set's name.
        const std::string function = type == 4 ? "CARD" : "SOS" + std::to_string(type);
        for (int32_t k = begins[s]; k < begins[s] + counts[s]; ++k) {
          const std::string &name = lib_.var_names[static_cast<size_t>(members[k])];
          out_.flush(static_cast<int32_t>(name.size() + d.size()) + 20);
          out_.append(" @" + function + "( 'SET" + d + "', ");
          out_.name(name);
          out_.append(");");
        }
        // A cardinality set needs one more statement with its limit: a limit of 3 on the second
        // set gives " @CARD( 'SET2', 3);". The limits of the other types are not written.
        if (type == 4) {
          out_.flush(static_cast<int32_t>(d.size()) + 24, false);
          out_.append(" @CARD( 'SET" + d + "', " + std::to_string(limits[s]) + ");");
        }
      }
    }
    out_.force(false);
    return kEquivalentDone;
  }

  int32_t install(int32_t *line_count, int32_t *end_block, int32_t *text_block) {
    const std::string &text = out_.text();
    const std::vector<int32_t> &ends = out_.ends();
    // Both limits are checked before any block is taken, which also keeps the casts to int32_t
    // below in range.
    if (text.size() >= static_cast<size_t>(kMostModelChars) ||
        ends.size() >= static_cast<size_t>(kMostModelLines)) {
      return fail(kEquivalentNoMemory);
    }
    int32_t chars = 0, lines = 0;
    if (setBlock(work_, tpo_, kTypeChar, std::max<int32_t>(static_cast<int32_t>(text.size()), 1),
                 &chars) != kBlkGranted) {
      return fail(kEquivalentNoMemory);
    }
    if (setBlock(work_, tpo_, kTypeInt, std::max<int32_t>(static_cast<int32_t>(ends.size()), 1),
                 &lines) != kBlkGranted) {
      // The caller's block numbers are set only once both blocks are filled, so a failure here has
      // to give the first one back itself.
      RLSBLK(tpo_, &chars);
      return fail(kEquivalentNoMemory);
    }
    std::copy(text.begin(), text.end(), blkBytes(work_, tpo_, chars));
    for (size_t i = 0; i < ends.size(); ++i) {
      putBlkInt(work_, tpo_, lines, static_cast<int64_t>(i) + 1, ends[i]);
    }
    *line_count = static_cast<int32_t>(ends.size());
    *end_block = lines;
    *text_block = chars;
    return kEquivalentDone;
  }

  void progress() { TSBUPDT(&++step_); }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t flags_;
  int32_t scenario_;
  TextBuilder out_;
  LibraryModel lib_;
  Instructions code_;
  int32_t changed_vars_ = 0;
  int32_t changed_rows_ = 0;
  int32_t step_ = 0;
};

}  // namespace

void MODEQUIV(WORKAREA *work, TPOTYPE *tpo, int32_t *line_count, int32_t *end_block,
              int32_t *text_block, const int32_t *flags, const int32_t *scenario, int32_t *status) {
  *line_count = 0;
  *end_block = 0;
  *text_block = 0;
  const int32_t steps = kProgressSteps;
  const auto text_length = static_cast<int32_t>(std::strlen(kProgressText));
  TSBPOST(tpo, &steps, kProgressText, &text_length);
  // The strings and vectors of the writer report a lack of heap by throwing. Catching it here
  // turns it into the same status as a lack of work memory and makes sure that TSBREMV is reached
  // to match TSBPOST.
  try {
    EquivalentWriter writer(work, tpo, *flags, *scenario);
    *status = writer.run(line_count, end_block, text_block);
  } catch (const std::bad_alloc &) {
    showMessage(tpo, kOutOfMemory);
    *status = kEquivalentNoMemory;
  }
  TSBREMV();
}

void SETMODTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *line_count, const int32_t *end_block,
               int32_t *text_block, int32_t *status) {
  *status = 0;
  const int32_t lines = std::max(*line_count, 0);
  int32_t table = 0;
  // The new line table is taken before anything of the current model is released, so when memory
  // is short the call returns with the current text still in place and *text_block still the
  // caller's.
  if (setBlock(work, tpo, kTypeInt, lines + 2, &table) != kBlkGranted) {
    *status = 1;
    return;
  }
  // Line ends become line starts: the ends 7 and 20 give the starts 1, 8 and 21. The start behind
  // the last line lets the length of any line be taken as the difference of two neighbours.
  putBlkInt(work, tpo, table, 1, 1);
  for (int32_t i = 1; i <= lines; ++i) {
    putBlkInt(work, tpo, table, i + 1, getBlkInt(work, tpo, *end_block, i) + 1);
  }
  // The last end is also the length of the text. The caller's end block is only read here and
  // stays the caller's to release.
  const int32_t chars = lines > 0 ? getBlkInt(work, tpo, *end_block, lines) : 0;
  tpo->SOLVSTAT = 12;
  // The old blocks must be released before their numbers are overwritten below, otherwise nothing
  // would refer to them any more.
  RLSBLK(tpo, &tpo->TEXTBLK);
  RLSBLK(tpo, &tpo->LINETAB);
  RLSMOD(tpo);
  // Ownership of the text block passes to the model here; the caller's number is set to 0 so that
  // it does not release the block a second time.
  tpo->TEXTBLK = *text_block;
  *text_block = 0;
  int32_t granted = std::max(chars, 1);
  int32_t resize_status = 0;
  const int32_t char_type = kTypeChar;
  SETBLK(&char_type, &granted, work, tpo, &tpo->TEXTBLK, &resize_status);
  tpo->TEXTCAP = blkWords(tpo, tpo->TEXTBLK) * 4;
  tpo->LINETAB = table;
  tpo->LINECAP = lines + 2;
  tpo->NLINES = lines;
  endHiddenState(tpo);
}

// Pads the numbers with zeros to the digits of count, so that all names have the same length: 12
// names with the prefix C run from C01 to C12. A count of 0 or less gives an empty list.
std::vector<std::string> DEFNAMES(int32_t count, char prefix) {
  std::vector<std::string> names;
  if (count <= 0) return names;
  const auto digits = static_cast<size_t>(std::to_string(count).size());
  names.reserve(static_cast<size_t>(count));
  for (int32_t k = 1; k <= count; ++k) {
    std::string d = std::to_string(k);
    names.push_back(std::string(1, prefix) + std::string(digits - d.size(), '0') + d);
  }
  return names;
}

// Works through the names in order, so an earlier name keeps its form and a later equal one gives
// way. Trimmed blanks and the change to upper case are not counted as changes. The names of
// earlier calls in taken are respected, and the new ones are added to it.
int32_t LEGALNAMES(std::vector<std::string> &names, std::unordered_set<std::string> &taken) {
  int32_t changed = 0;
  for (std::string &name : names) {
    bool patched = false;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const size_t lead = name.find_first_not_of(' ');
    name.erase(0, lead == std::string::npos ? name.size() : lead);
    if (name.size() > kMostNameLength) {
      name.resize(kMostNameLength);
      patched = true;
    }
    // An identifier cannot begin with a digit, so "2nd-shift" becomes "_2ND_SHIFT". At full length
    // the last character is dropped to make room for the underscore.
    if (!name.empty() && name[0] >= '0' && name[0] <= '9') {
      name.insert(name.begin(), '_');
      if (name.size() > kMostNameLength) name.pop_back();
      patched = true;
    }
    for (char &c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
        c = '_';
        patched = true;
      }
    }
    if (name.empty()) {
      name = "_";
      patched = true;
    }
    if (!taken.insert(name).second) {
      // After "a.b" has become "A_B", a later "A_B" is written as "A_B_2". The loop raises the
      // number until the set accepts the name; each attempt both assigns the name and tries to
      // enter it.
      const std::string base = name.substr(0, kMostNameLength - 8);
      for (int32_t k = 2; !taken.insert(name = base + "_" + std::to_string(k)).second; ++k) {
      }
      patched = true;
    }
    if (patched) ++changed;
  }
  return changed;
}

// Renames names that end in a zero-based number, padded to width digits after the last "_" and two
// further characters. The new names are collected separately and replace the old ones only when
// every name fits, so a result of false means that names is unchanged.
bool DETNAMES(std::vector<std::string> &names, int32_t width) {
  std::vector<std::string> result;
  result.reserve(names.size());
  for (const std::string &name : names) {
    size_t u = name.rfind('_');
    std::string head;
    if (u == std::string::npos) {
      if (name.rfind("NAC", 0) != 0) return false;
      head = "_";
      u = 1;
    } else {
      u += 1;
    }
    // u is the one-based position of the "_", 1 for the one put in front of "NAC".
    const size_t keep = std::min(name.size(), u + 2);
    head += name.substr(0, keep);
    const std::string tail = name.substr(keep);
    if (tail.empty()) return false;
    // Only the last width characters may be other digits than zero; everything before them must be
    // zeros, so dropping it loses nothing. A tail shorter than width is taken whole.
    const size_t digits_from =
        tail.size() > static_cast<size_t>(width) ? tail.size() - static_cast<size_t>(width) : 0;
    for (size_t i = 0; i < tail.size(); ++i) {
      const char c = tail[i];
      if (i < digits_from ? c != '0' : (c < '0' || c > '9')) return false;
    }
    // The number is raised by one, to count from 1. With width 2, "X_AB0004" becomes "X_AB05";
    // with width 3, "NAC00012" becomes "_NAC013". A result with more digits than width is kept in
    // full, not cut.
    const std::string k = std::to_string(std::stoll(tail.substr(digits_from)) + 1);
    const size_t pad = k.size() < static_cast<size_t>(width) ? width - k.size() : 0;
    std::string renamed = head + std::string(pad, '0') + k;
    if (renamed.size() > 800) renamed.resize(800);
    result.push_back(std::move(renamed));
  }
  names = std::move(result);
  return true;
}
