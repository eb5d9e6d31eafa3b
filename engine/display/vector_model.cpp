// VECMODEL, the generated model in vector form (see derived_models.h).
//
// The text declares three sets (the columns, the rows and the nonzeros), gives every number in
// its DATA section and states one indexed constraint per row type, so it compiles back into the
// model it was written from.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/text_services.h"
#include "engine/display/derived_models.h"
#include "engine/display/expression_text.h"
#include "engine/display/report_format.h"
#include "engine/generator/stochastic_records.h"

namespace {

// Writes a linear model from the solver library to the current output unit, with sets and data in
// place of single equations. run() turns away a missing, empty, quadratic or nonlinear model
// before a line is written, and write() then sends out the sections in order. It has the names
// loaded, lets readModel() fill the vectors, and the three data writers walk them by column, row
// and nonzero. The type codes they write are tested by the conditions in kStatements, so the two
// must be changed together. The result is -1 for a written text and 0 otherwise.
constexpr int32_t kWritten = -1;
constexpr int32_t kNotWritten = 0;
constexpr int32_t kOutOfMemory = 0;
constexpr int32_t kLibraryFailed = 191;
constexpr int32_t kTitleStatement = 3;
constexpr size_t kNameRoom = 800;
constexpr std::string_view kDataIndent = "       ";

constexpr std::array<std::string_view, 6> kSetsSection = {" SETS:",
                                                          "    COL: OBJ, SLB, SUB, TYPEC, X;",
                                                          "    ROW: RHS, TYPER;",
                                                          "    NONZ( ROW, COL): COEF;",
                                                          " ENDSETS",
                                                          ""};

// The constraints and declarations after the objective, one indexed statement each.
constexpr std::array<std::string_view, 21> kStatements = {
    " @FOR( ROW( I) | TYPER( I) #GT# 0:",
    "    @SUM( NONZ( I, J): COEF( I, J) * X( J)) <= RHS( I)",
    " );",
    "",
    " @FOR( ROW( I) | TYPER( I) #EQ# 0:",
    "    @SUM( NONZ( I, J): COEF( I, J) * X( J)) = RHS( I)",
    " );",
    "",
    " @FOR( ROW( I) | TYPER( I) #LT# 0:",
    "    @SUM( NONZ( I, J): COEF( I, J) * X( J)) >= RHS( I)",
    " );",
    "",
    " @FOR( COL( J) | TYPEC( J) #LT# 3:",
    "    @GIN( X( J))",
    " );",
    "",
    " @FOR( COL( J):",
    "    @BND( SLB( J), X( J), SUB( J))",
    " );",
    "",
    "END"};

std::string numberText(double value) {
  char text[32] = {};
  CFMTG16(&value, text);
  return text;
}

std::string variableTypeCode(char type) {
  switch (type) {
    case 'C':
      return "3";
    case 'B':
      return "1";
    case 'I':
      return "2";
    default:
      return std::string(1, type);
  }
}

// The TYPER code of a row; rows of other types (free rows) constrain nothing and are left out.
std::string_view rowTypeCode(char type) {
  // The sign picks the relation in kStatements: above 0 is <=, 0 is =, below 0 is >=. The trailing
  // blank keeps the codes two characters wide. An empty result tells writeRows() and
  // writeNonzeros() to skip the row.
  switch (type) {
    case 'L':
      return "1 ";
    case 'E':
      return "0 ";
    case 'G':
      return "-1";
    default:
      return "";
  }
}

class VectorWriter {
 public:
  VectorWriter(WORKAREA *work, TPOTYPE *tpo) : work_(work), tpo_(tpo) {}

  int32_t run() {
    if (tpo_->SOLVMODEL == nullptr) return kNotWritten;
    int32_t qc = 0, cone = 0, nl = 0, nl_obj = 0, lv = 0, lc = 0, lk = 0;
    if (const int32_t code =
            ZKgetDimensionsZ(model(), &n_, &m_, &nz_, &qc, &cone, &nl, &nl_obj, &lv, &lc, &lk);
        code != 0) {
      return failed(code, "ZKgetDimensions");
    }
    if ((n_ <= 0 && m_ <= 0) || qc > 0 || nl > 0 || nl_obj > 0) return kNotWritten;
    // One step per column in writeColumns(), one per row in writeRows() and one more per column in
    // writeNonzeros(): 3 columns and 2 rows give 8.
    const int32_t maximum = m_ + 2 * n_;
    const std::string bar = " Generating vectorized equivalent ...";
    const auto bar_length = static_cast<int32_t>(bar.size());
    TSBPOST(tpo_, &maximum, bar.c_str(), &bar_length);
    // write() has several early returns; as a call of its own it lets the progress bar be removed
    // after each of them.
    const int32_t result = write();
    TSBREMV();
    return result;
  }

 private:
  void *const *model() const { return &tpo_->SOLVMODEL; }

  int32_t failed(int32_t code, std::string_view routine) {
    tpo_->MSGINT[1] = code;
    setMessageText(tpo_->MSGTEXT, std::string(routine));
    showMessage(tpo_, kLibraryFailed);
    return kNotWritten;
  }

  void line(std::string_view text) {
    // The empty strings in the section tables come out as blank lines this way.
    if (text.empty()) {
      blank();
    } else {
      outputListText(tpo_, tpo_->OUTUNIT, text);
    }
  }
  void blank() {
    const int32_t one = 1;
    SKIPLN(tpo_, &tpo_->OUTUNIT, &one);
  }
  void step() {
    ++progress_;
    TSBUPDT(&progress_);
  }

  int32_t write() {
    blank();
    line("MODEL:");
    SHOWTITLE(work_, tpo_, &tpo_->OUTUNIT, &kTitleStatement);
    blank();
    for (std::string_view text : kSetsSection) line(text);
    line(" DATA:");
    line("    COL, OBJ, SLB, SUB, TYPEC =");
    const int32_t generic = 0;
    // Has to come before readModel(), which asks the library for the name of each column and row.
    switch (LDNAMES(work_, tpo_, &generic)) {
      case 0:
        break;
      case kNamesNoMemory:
        showMessage(tpo_, kOutOfMemory);
        return kNotWritten;
      case kNamesSolverFailed:
        return failed(tpo_->SCLSOLVERR, "ZKloadNames");
      default:
        break;
    }
    if (const int32_t result = readModel(); result != kWritten) return result;
    writeColumns();
    writeRows();
    writeNonzeros();
    line(" ENDDATA");
    blank();
    writeObjective();
    blank();
    for (std::string_view text : kStatements) line(text);
    PRINTB();
    return kWritten;
  }

  int32_t readModel() {
    const auto n = static_cast<size_t>(std::max(n_, 0)), m = static_cast<size_t>(std::max(m_, 0));
    // The spare element keeps each array non-empty, so data() gives a real address even for a
    // model without rows or columns.
    costs_.assign(n + 1, 0);
    lower_.assign(n + 1, 0);
    upper_.assign(n + 1, 0);
    rhs_.assign(m + 1, 0);
    row_types_.assign(m + 1, 'E');
    var_types_.assign(n + 1, 'C');
    col_begin_.assign(n + 1, 0);
    col_len_.assign(n + 1, 0);
    row_index_.assign(static_cast<size_t>(std::max(nz_, 0)) + 1, 0);
    values_.assign(row_index_.size(), 0);
    // Values stay as the library gives them; unlike in PULLMODEL's copy, upper_ holds true bounds
    // and not widths.
    if (const int32_t code =
            ZKgetLPDataZ(model(), &sense_, &constant_, costs_.data(), rhs_.data(),
                         row_types_.data(), col_begin_.data(), col_len_.data(), values_.data(),
                         row_index_.data(), lower_.data(), upper_.data());
        code != 0) {
      return failed(code, "ZKgetLPData");
    }
    if (const int32_t code = ZKgetVarTypeZ(model(), var_types_.data()); code != 0) {
      return failed(code, "ZKgetLPData");
    }
    return readNames() ? kWritten : kNotWritten;
  }

  bool readNames() {
    char buffer[kNameRoom] = {};
    std::unordered_set<std::string> taken;
    for (int32_t j = 0; j < n_; ++j) {
      if (const int32_t code = ZKgetVariableNamejZ(model(), &j, buffer); code != 0) {
        failed(code, "ZKgetVariableNameJ");
        return false;
      }
      var_names_.push_back(uniqueName(cleanName(buffer), &taken));
    }
    // Columns and rows are members of different sets, so a row may keep a name that a column
    // already has.
    taken.clear();
    for (int32_t i = 0; i < m_; ++i) {
      if (const int32_t code = ZKgetConstraintNameiZ(model(), &i, buffer); code != 0) {
        failed(code, "ZKgetConstraintNameI");
        return false;
      }
      row_names_.push_back(uniqueName(cleanName(buffer), &taken));
    }
    return true;
  }

  // Two names can clean to one identifier (X( 1) and X_1 both give X_1), and a set cannot hold
  // a member twice: a later one gets the first free suffix _2, _3, ... so the text compiles.
  static std::string uniqueName(std::string name, std::unordered_set<std::string> *taken) {
    if (!taken->count(name)) return *taken->insert(std::move(name)).first;
    // Suffixed names are registered too: when X_1 comes twice the second becomes X_1_2, and a
    // later column whose own name is X_1_2 becomes X_1_2_2.
    for (int suffix = 2;; ++suffix) {
      std::string candidate = name + "_" + std::to_string(suffix);
      if (!taken->count(candidate)) return *taken->insert(std::move(candidate)).first;
    }
  }

  static std::string cleanName(const char *name) {
    int32_t length = LENSTR(name);
    if (length <= 0) return "";
    std::string target(static_cast<size_t>(length) + 1, '\0');
    // length goes in as the length of the name and comes back as that of the cleaned one, to which
    // the string is then cut.
    CLEANNAME(name, target.data(), &length);
    target.resize(static_cast<size_t>(std::max(length, 0)));
    return target;
  }

  void dataLine(std::string_view a, std::string_view b, std::string_view c) {
    line(std::string(kDataIndent) + std::string(a) + ", " + std::string(b) + ", " + std::string(c));
  }

  void writeColumns() {
    for (int32_t j = 0; j < n_; ++j) {
      const auto k = static_cast<size_t>(j);
      // The third argument joins three fields, which makes up the five of the COL heading: name,
      // cost, lower bound, upper bound and type.
      dataLine(var_names_[k], numberText(costs_[k]),
               numberText(lower_[k]) + ", " + numberText(upper_[k]) + ", " +
                   variableTypeCode(var_types_[k]));
      step();
    }
    line("    ;");
    blank();
  }

  void writeRows() {
    line("    ROW, RHS, TYPER =");
    for (int32_t i = 0; i < m_; ++i) {
      const auto k = static_cast<size_t>(i);
      const std::string_view code = rowTypeCode(row_types_[k]);
      if (!code.empty()) dataLine(row_names_[k], numberText(rhs_[k]), code);
      // A row that was left out still counts as a step, since the bar's maximum includes all m_
      // rows.
      step();
    }
    line("    ;");
    blank();
  }

  void writeNonzeros() {
    line("    NONZ, COEF =");
    // e runs on from column to column and is not set back to each begin, so the columns must
    // follow one another in the nonzeros without gaps. With begins 0 and 2 and lengths 2 and 3,
    // the first column takes elements 0 and 1, the second 2 to 4.
    int32_t e = col_begin_.empty() ? 0 : col_begin_[0];
    for (int32_t j = 0; j < n_; ++j) {
      const auto k = static_cast<size_t>(j);
      const int32_t end = col_begin_[k] + col_len_[k];
      for (; e < end; ++e) {
        const auto r = static_cast<size_t>(row_index_[static_cast<size_t>(e)]);
        // NONZ is derived from ROW and COL, so a pair with a row that writeRows() left out would
        // name an unknown member.
        if (rowTypeCode(row_types_[r]).empty()) continue;
        dataLine(row_names_[r], var_names_[k], numberText(values_[static_cast<size_t>(e)]));
      }
      step();
    }
    line("    ;");
  }

  // The objective constant follows the sum, so that the text's optimum is the model's.
  void writeObjective() {
    // With any other sense no objective is written and the text states constraints only.
    if (sense_ != 1 && sense_ != -1) return;
    std::string text = sense_ == 1 ? " MIN" : " MAX";
    text += " = @SUM( COL( J): OBJ( J) * X( J))";
    // The sign becomes the operator and the number is written without it: a constant of -5 adds "
    // - 5" after the sum, and 0 adds nothing.
    if (constant_ != 0) text += (constant_ < 0 ? " - " : " + ") + numberText(std::abs(constant_));
    line(text + ";");
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t n_ = 0, m_ = 0, nz_ = 0, sense_ = 0, progress_ = 0;
  double constant_ = 0;
  std::vector<double> costs_, lower_, upper_, rhs_, values_;
  std::vector<char> row_types_, var_types_;
  std::vector<int32_t> col_begin_, col_len_, row_index_;
  std::vector<std::string> var_names_, row_names_;
};

}  // namespace

int32_t VECMODEL(WORKAREA *work, TPOTYPE *tpo) {
  VectorWriter writer(work, tpo);
  return writer.run();
}
