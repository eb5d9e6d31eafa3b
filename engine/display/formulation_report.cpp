// FORMREPORT and WRAPOUT (see formulation_report.h).
#include "engine/display/formulation_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/numtext.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/tpotype.h"
#include "engine/core/workmem.h"
#include "engine/display/algebraic_text.h"
#include "engine/display/expression_text.h"
#include "engine/display/formulation_rows.h"
#include "engine/generator/stochastic_records.h"

namespace {

// The solver library's infinity: a bound at or beyond it is no bound.
constexpr double kInfinity = 1e30;

// Fixed parts of each statement, counted when deciding whether it still fits the line.
constexpr int32_t kSemicAllowance = 23;
constexpr int32_t kSetAllowance = 22;
constexpr int32_t kTypeAllowance = 17;
constexpr int32_t kBoundAllowance = 21;
constexpr int32_t kFreeAllowance = 18;
constexpr int32_t kPriorityAllowance = 24;

std::string numberText(double value) {
  char text[32];
  CFMTG16(&value, text);
  return text;
}

std::string integerText(int32_t value) {
  char field[10];
  int32_t length = 0;
  FMTINT(&value, field, &length);
  return (value < 0 ? "-" : "") + std::string(field, static_cast<size_t>(length));
}

class Report {
 public:
  Report(WORKAREA *work, TPOTYPE *tpo, bool nonlinear_only)
      : work_(work), tpo_(tpo), nonlinear_only_(nonlinear_only) {}
  ~Report() {
    RLSHEAP(&hand_[1]);
    RLSFORMDATA(tpo_, &data_);
  }
  Report(const Report &) = delete;
  Report &operator=(const Report &) = delete;

  void run();

 private:
  // Ends the report with the message of a FormulationStatus.
  bool fail(int32_t status) {
    constexpr int32_t kMessages[] = {0, 0, 191, 175, 327};
    showMessage(tpo_, kMessages[std::clamp(status, 0, 4)]);
    return false;
  }
  bool queryFailed(int32_t code, const char *routine) {
    tpo_->MSGINT[1] = code;
    setMessageText(tpo_->MSGTEXT, routine);
    return fail(kFormQueryFailed);
  }
  std::string variableName(int32_t column) const { return columnName(work_, tpo_, data_, column); }
  void write(std::string_view text) { outputLine(tpo_, tpo_->OUTUNIT, text); }

  bool statement(std::string_view text, size_t variable_parts, int32_t allowance);
  void flush();
  bool rows();
  bool semicontinuous();
  bool sets();
  bool typesAndBounds();
  bool bounds(int32_t column, char type, double lower, double upper);
  bool priorities();

  WORKAREA *work_;
  TPOTYPE *tpo_;
  bool nonlinear_only_;
  FormulationData data_;
  // The statement buffer: a stack of at most one text.
  void *hand_[2] = {nullptr, nullptr};
  int32_t len_[2] = {0, 0};
  int32_t nobjs_ = 0;
};

// Adds a statement to the buffer, writing the buffer first when the statement would no longer
// fit the line.
bool Report::statement(std::string_view text, size_t variable_parts, int32_t allowance) {
  if (len_[1] > 0 &&
      static_cast<int64_t>(len_[1]) + static_cast<int64_t>(variable_parts) + allowance >
          tpo_->LINLEN) {
    flush();
  }
  const auto n = static_cast<int32_t>(text.size());
  int32_t status = 0;
  if (nobjs_ == 0) {
    PUSHSTRING(tpo_, text.data(), &n, hand_, len_, &nobjs_, &status);
  } else {
    const int32_t one = 1;
    APPENDSTRINGTOOBJ(tpo_, &one, text.data(), &n, hand_, len_, &nobjs_, &status);
  }
  return status == 0 || fail(kFormNoWorkMemory);
}

void Report::flush() {
  if (len_[1] <= 0) return;
  const int32_t no_name = 0;
  WRAPOUT(tpo_, "", &no_name, &hand_[1], &len_[1]);
  len_[1] = 0;
}

bool Report::rows() {
  const int32_t o = tpo_->OBJROW != 0 ? 1 : 0;
  for (int32_t r = 2 - o; r <= data_.num_rows - data_.dummy_rows; ++r) {
    TSBUPDT(&r);
    if (nonlinear_only_ && !isNonlinearRow(work_, tpo_, data_, r)) continue;
    int32_t status = 0;
    SHOWROW(work_, tpo_, &data_, &r, &status);
    if (status != kFormDone) return fail(status);
  }
  return true;
}

bool Report::semicontinuous() {
  int32_t count = 0;
  int32_t code = ZKgetSemiContCountZ(&tpo_->SOLVMODEL, &count);
  if (code != 0) return queryFailed(code, "ZKgetSemiContData");
  if (count <= 0) return true;
  ScratchBlocks scratch(work_, tpo_);
  const int32_t columns = scratch.take(kTypeInt, count);
  const int32_t lower = scratch.take(kTypeDouble, count);
  const int32_t upper = scratch.take(kTypeDouble, count);
  if (columns == 0 || lower == 0 || upper == 0) return fail(kFormNoWorkMemory);
  code = ZKgetSemiContDataZ(&tpo_->SOLVMODEL, &count,
                            reinterpret_cast<int32_t *>(blkBytes(work_, tpo_, columns)),
                            reinterpret_cast<double *>(blkBytes(work_, tpo_, lower)),
                            reinterpret_cast<double *>(blkBytes(work_, tpo_, upper)));
  if (code != 0) return queryFailed(code, "ZKgetSemiContData");
  for (int32_t k = 1; k <= count; ++k) {
    const std::string low = numberText(getBlkDbl(work_, tpo_, lower, k));
    const std::string up = numberText(getBlkDbl(work_, tpo_, upper, k));
    const std::string name = variableName(getBlkInt(work_, tpo_, columns, k));
    if (!statement("@SEMIC( " + low + ", " + name + ", " + up + "); ",
                   low.size() + name.size() + up.size(), kSemicAllowance)) {
      return false;
    }
  }
  flush();
  return true;
}

bool Report::sets() {
  int32_t count = 0, members = 0;
  int32_t code = ZKgetSETSCountZ(&tpo_->SOLVMODEL, &count, &members);
  if (code != 0) return queryFailed(code, "ZKgetSetsData");
  if (count <= 0) return true;
  ScratchBlocks scratch(work_, tpo_);
  const int32_t types = scratch.take(kTypeChar, int64_t{count} + 1);
  const int32_t limits = scratch.take(kTypeInt, int64_t{count} + 1);
  const int32_t sizes = scratch.take(kTypeInt, int64_t{count} + 1);
  const int32_t begins = scratch.take(kTypeInt, int64_t{count} + 1);
  const int32_t columns = scratch.take(kTypeInt, int64_t{members} + 1);
  if (types == 0 || limits == 0 || sizes == 0 || begins == 0 || columns == 0) {
    return fail(kFormNoWorkMemory);
  }
  const auto ints = [&](int32_t blk) {
    return reinterpret_cast<int32_t *>(blkBytes(work_, tpo_, blk));
  };
  code = ZKgetSETSDataZ(&tpo_->SOLVMODEL, &count, &members, blkBytes(work_, tpo_, types),
                        ints(limits), ints(sizes), ints(begins), ints(columns));
  if (code != 0) return queryFailed(code, "ZKgetSetsData");
  for (int32_t s = 1; s <= count; ++s) {
    const auto type = static_cast<unsigned char>(getBlkChar(work_, tpo_, types, s));
    const std::string set = nameTableEntry(work_, tpo_, tpo_->SOSNAMES, s);
    const std::string head =
        type >= 4 ? "@CARD( '" : "@SOS" + std::to_string(std::max<int32_t>(type, 1)) + "( '";
    const int32_t first = getBlkInt(work_, tpo_, begins, s);
    for (int32_t k = first + 1; k <= first + getBlkInt(work_, tpo_, sizes, s); ++k) {
      const std::string name = variableName(getBlkInt(work_, tpo_, columns, k));
      if (!statement(head + set + "', " + name + "); ", set.size() + name.size(), kSetAllowance)) {
        return false;
      }
    }
    if (type == 4) {
      const std::string limit = integerText(getBlkInt(work_, tpo_, limits, s));
      if (!statement("@CARD( '" + set + "', " + limit + "); ", set.size() + limit.size(),
                     kSetAllowance)) {
        return false;
      }
    }
  }
  flush();
  return true;
}

// The bound statements of one column that the row statements do not show. A column whose bounds
// are the default ([0, infinity) under NONNEG 1, free otherwise) needs none.
bool Report::bounds(int32_t column, char type, double lower, double upper) {
  const bool nonneg = tpo_->NONNEG == 1;
  const bool no_lower = lower <= -kInfinity;
  const bool no_upper = upper >= kInfinity;
  const bool default_bounds = no_upper && (nonneg ? lower == 0.0 : no_lower);
  if (type != 'B' && type != 'I' && default_bounds) return true;
  const std::string name = variableName(column);
  if (type == 'B') return statement("@BIN( " + name + "); ", name.size(), kTypeAllowance);
  if (type == 'I' && !statement("@GIN( " + name + "); ", name.size(), kTypeAllowance)) {
    return false;
  }
  if ((!no_lower || !no_upper) && (!nonneg || !no_upper || lower != 0.0)) {
    const std::string low = numberText(lower);
    const std::string up = numberText(upper);
    return statement("@BND( " + low + ", " + name + ", " + up + "); ",
                     low.size() + name.size() + up.size(), kBoundAllowance);
  }
  if (no_lower && no_upper && nonneg) {
    return statement("@FREE( " + name + "); ", name.size(), kFreeAllowance);
  }
  return true;
}

bool Report::typesAndBounds() {
  const int32_t n = data_.num_cols;
  ScratchBlocks scratch(work_, tpo_);
  const int32_t lower = scratch.take(kTypeDouble, n);
  const int32_t upper = scratch.take(kTypeDouble, n);
  const int32_t types = scratch.take(kTypeChar, n);
  if (lower == 0 || upper == 0 || types == 0) return fail(kFormNoWorkMemory);
  int32_t code =
      ZKgetLPBoundsZ(&tpo_->SOLVMODEL, reinterpret_cast<double *>(blkBytes(work_, tpo_, lower)),
                     reinterpret_cast<double *>(blkBytes(work_, tpo_, upper)));
  if (code != 0) return queryFailed(code, "ZKgetLPData");
  code = ZKgetVarTypeZ(&tpo_->SOLVMODEL, blkBytes(work_, tpo_, types));
  if (code != 0) return queryFailed(code, "ZKgetVarType");
  for (int32_t j = 1; j <= n; ++j) {
    if (!bounds(j - 1, getBlkChar(work_, tpo_, types, j), getBlkDbl(work_, tpo_, lower, j),
                getBlkDbl(work_, tpo_, upper, j))) {
      return false;
    }
  }
  flush();
  return true;
}

bool Report::priorities() {
  const int32_t table = tpo_->EXTABBLK[kPriorityList];
  for (int32_t k = 1; k <= tpo_->EXTABCNT[kPriorityList]; ++k) {
    const int32_t variable = blockIntAt(work_, tpo_, table, 2 * k - 1);
    const int32_t priority = blockIntAt(work_, tpo_, table, 2 * k);
    const int32_t position = variablePosition(work_, tpo_, variable);
    if (priority == 0 || position <= tpo_->GENOFFSET ||
        position > tpo_->GENOFFSET + tpo_->NGENCOLS) {
      continue;
    }
    const std::string name = variableName(position - tpo_->GENOFFSET - 1);
    const std::string value = integerText(priority);
    if (!statement("@PRIORITY( " + name + ", " + value + "); ", name.size() + value.size(),
                   kPriorityAllowance)) {
      return false;
    }
  }
  flush();
  return true;
}

void Report::run() {
  if (const int32_t status = LOADFORMDATA(work_, tpo_, &data_); status != kFormDone) {
    fail(status);
    return;
  }
  const std::string bar = " Building formulation report ...";
  const auto bar_length = static_cast<int32_t>(bar.size());
  TSBPOST(tpo_, &data_.num_rows, bar.c_str(), &bar_length);
  if (!nonlinear_only_) outputListText(tpo_, tpo_->OUTUNIT, "MODEL:");
  if (tpo_->TITLELEN > 0) {
    const int32_t room = std::max(tpo_->LINLEN - 7, 0);
    write("TITLE " + blockText(work_, tpo_, tpo_->TITLEBLK, 1, std::min(tpo_->TITLELEN, room)) +
          ";");
  }
  if (!rows() || nonlinear_only_) return;
  if (!semicontinuous() || !sets() || !typesAndBounds() || !priorities()) return;
  outputListText(tpo_, tpo_->OUTUNIT, "END");
  outputBlankLine(tpo_, tpo_->OUTUNIT);
}

}  // namespace

void FORMREPORT(WORKAREA *work, TPOTYPE *tpo, const int32_t *mode) {
  {
    Report report(work, tpo, (*mode & 1) != 0);
    report.run();
  }
  TSBREMV();
  PRINTB();
}

void WRAPOUT(TPOTYPE *tpo, const char *name, const int32_t *name_length, void *const *text,
             const int32_t *text_length) {
  const int64_t width = tpo->LINLEN;
  std::string line = " ";
  size_t indent = 1;
  if (*name_length >= 1) {
    const int64_t room = std::clamp<int64_t>(width - 4, 0, *name_length);
    line += "[" + std::string(name, static_cast<size_t>(room)) + "]";
  }
  const int32_t m = std::max(*text_length, 0);
  std::string word(static_cast<size_t>(m), ' ');
  int32_t p = 0;
  while (p < m) {
    int32_t count = 0;
    NEXTWORD(text, &m, &p, word.data(), &count);
    if (static_cast<int64_t>(line.size()) + count > width - 2) {
      outputLine(tpo, tpo->OUTUNIT, line);
      line = "  ";
      indent = 2;
    }
    for (int32_t i = 0; i < count; ++i) {
      const char c = word[static_cast<size_t>(i)];
      if (c == ' ' && line.size() > indent && line.back() == ' ') continue;
      if (static_cast<int64_t>(line.size()) <= width - 2) line += c;
    }
  }
  outputLine(tpo, tpo->OUTUNIT, line);
}
