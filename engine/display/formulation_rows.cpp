// The row statements of the formulation report (see formulation_rows.h).
#include "engine/display/formulation_rows.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/names.h"
#include "engine/core/solver_calls.h"
#include "engine/core/solver_model.h"
#include "engine/core/workmem.h"
#include "engine/display/algebraic_text.h"
#include "engine/display/expression_text.h"
#include "engine/display/formulation_report.h"
#include "engine/generator/stochastic_records.h"

namespace {

// Size of the buffer that ROWNAME fills in cleanRowName; the cleaned copy there gets one character
// more.
constexpr int32_t kNameCapacity = 1024;
// Names of the report's lines are kept to this many characters.
constexpr size_t kLineCapacity = 800;

// Leaves the library's code and the routine name in tpo for the message and returns the status, so
// a caller can fail with a single return statement.
int32_t queryFailed(TPOTYPE *tpo, int32_t code, const char *routine) {
  tpo->MSGINT[1] = code;
  setMessageText(tpo->MSGTEXT, routine);
  return kFormQueryFailed;
}

// Report row 1 stands for the objective even when the model has none, so callers use this to shift
// between report rows and generator positions.
bool hasObjective(const TPOTYPE *tpo) {
  return tpo->OBJROW != 0;
}

// 32 characters are enough: sign, 16 digits, point, a five-character exponent and the terminator
// make 24.
std::string numberText(double value) {
  char text[32];
  CFMTG16(&value, text);
  return text;
}

// Rows outside 1..num_rows are ignored, so an unexpected index from the library never writes past
// the flag block.
void markRow(WORKAREA *work, const TPOTYPE *tpo, const FormulationData &data, int32_t r) {
  if (r >= 1 && r <= data.num_rows) putBlkInt(work, tpo, data.nl_flags, r, 1);
}

// NLFLAG from the library's nonlinear and quadratic structure.
int32_t loadFlags(WORKAREA *work, TPOTYPE *tpo, FormulationData *data, int32_t qc_nonzeros,
                  int32_t nl_nonzeros, int32_t nl_objective) {
  ScratchBlocks scratch(work, tpo);
  const int32_t m = data->num_rows - 1;
  if (setBlock(work, tpo, kTypeInt, data->num_rows, &data->nl_flags) != kBlkGranted) {
    return kFormNoWorkMemory;
  }
  // Later steps only ever set flags to 1, so every row has to start at 0.
  for (int32_t r = 1; r <= data->num_rows; ++r) putBlkInt(work, tpo, data->nl_flags, r, 0);
  if (nl_objective > 0) markRow(work, tpo, *data, 1);
  if (nl_nonzeros > 0 || nl_objective > 0) {
    const int32_t flags = scratch.take(kTypeChar, m);
    if (flags == 0) return kFormNoWorkMemory;
    int32_t objective_columns = 0;
    const int32_t code =
        ZKgetNLPDataZ(&tpo->SOLVMODEL, nullptr, nullptr, nullptr, nullptr, &objective_columns,
                      nullptr, nullptr, blkBytes(work, tpo, flags));
    if (code != 0) return queryFailed(tpo, code, "ZKgetNLPData");
    // The library counts constraints from 0 and the flags count from 1 with the objective first:
    // constraint 0 is read from element 1 and marks row 2.
    for (int32_t i = 0; i < m; ++i) {
      if (getBlkChar(work, tpo, flags, i + 1) != 0) markRow(work, tpo, *data, i + 2);
    }
  }
  if (qc_nonzeros > 0) {
    const int32_t rows = scratch.take(kTypeInt, qc_nonzeros);
    if (rows == 0) return kFormNoWorkMemory;
    const int32_t code =
        ZKgetQCDataZ(&tpo->SOLVMODEL, reinterpret_cast<int32_t *>(blkBytes(work, tpo, rows)),
                     nullptr, nullptr, nullptr);
    if (code != 0) return queryFailed(tpo, code, "ZKgetQCData");
    // A row comes up once per quadratic term, and marking it again changes nothing. The shift by 2
    // sends constraint 0 to row 2, and an index of -1 would land on row 1, the objective.
    for (int32_t k = 1; k <= qc_nonzeros; ++k) {
      markRow(work, tpo, *data, getBlkInt(work, tpo, rows, k) + 2);
    }
  }
  return kFormDone;
}

// NLCODE and NLNUMS as the generator loaded them: the code of the objective, then every
// constraint's.
int32_t loadCode(WORKAREA *work, TPOTYPE *tpo, FormulationData *data) {
  const int32_t m = data->num_rows - 1;
  // At least one element is requested, so a model without constraints still gets valid blocks.
  if (setBlock(work, tpo, kTypeInt, std::max(m, 1), &data->code_begin) != kBlkGranted ||
      setBlock(work, tpo, kTypeInt, std::max(m, 1), &data->code_length) != kBlkGranted) {
    return kFormNoWorkMemory;
  }
  void *none = nullptr;
  // The block addresses are worked out anew for each library call, so none is held across the heap
  // requests in between.
  const auto begins = [&] {
    return reinterpret_cast<int32_t *>(blkBytes(work, tpo, data->code_begin));
  };
  const auto lengths = [&] {
    return reinterpret_cast<int32_t *>(blkBytes(work, tpo, data->code_length));
  };
  // First of two passes: with null arrays the call yields only begins and lengths, from which the
  // code array is sized; the second call below fills it.
  int32_t code = ZKgetInstructZ(&tpo->SOLVMODEL, &none, &none, &data->obj_begin, &data->obj_length,
                                begins(), lengths());
  if (code != 0) return queryFailed(tpo, code, "ZKgetInstruct");
  // Summed in 64 bits so that a total beyond MAXINT is noticed before the cast. An objective of 10
  // words with constraints of 5 and 7 asks for 22.
  int64_t words = data->obj_length;
  for (int32_t k = 1; k <= m; ++k) words += getBlkInt(work, tpo, data->code_length, k);
  if (words > MAXINT) return kFormNoHeap;
  int32_t status = 0;
  const int32_t int_type = kTypeInt, double_type = kTypeDouble;
  auto count = static_cast<int32_t>(words);
  SETHEAP(&int_type, &count, &data->code, &status);
  if (status != 0) return kFormNoHeap;
  data->number_count = tpo->SCLNUMLOADED;
  count = data->number_count;
  SETHEAP(&double_type, &count, &data->numbers, &status);
  if (status != 0) return kFormNoHeap;
  code = ZKgetInstructZ(&tpo->SOLVMODEL, &data->code, &data->numbers, &data->obj_begin,
                        &data->obj_length, begins(), lengths());
  return code == 0 ? kFormDone : queryFailed(tpo, code, "ZKgetInstruct");
}

// The name table of the columns: the identifier forms made unique in solver order.
int32_t loadNames(WORKAREA *work, TPOTYPE *tpo, FormulationData *data) {
  // The names are stored end to end without separators; ends[j] is the text length after column j,
  // which is also the one-based position of its last character. Names X1 and COST give the text
  // X1COST and the ends 2 and 6.
  std::string text;
  std::vector<int32_t> ends;
  try {
    std::unordered_set<std::string> taken;
    ends.reserve(static_cast<size_t>(data->num_cols));
    for (int32_t j = 0; j < data->num_cols; ++j) {
      const std::string name = cleanVariableName(work, tpo, columnVariable(work, tpo, j));
      std::string unique = name;
      // The first holder keeps its name and later ones take the first free suffix, starting at 2.
      // Columns X, X, X_2 become X, X_2, X_2_2, because the second column has already used X_2.
      for (int32_t k = 2; !taken.insert(unique).second; ++k)
        unique = name + "_" + std::to_string(k);
      text += unique;
      // The clamp only keeps the cast in range; a text that long is refused by the size check
      // below.
      ends.push_back(static_cast<int32_t>(std::min<size_t>(text.size(), MAXINT)));
    }
  } catch (const std::bad_alloc &) {
    // Running out of memory in the string, set or vector becomes a status here instead of an
    // exception leaving the loader.
    return kFormNoHeap;
  }
  if (text.size() > static_cast<size_t>(MAXINT) ||
      setBlock(work, tpo, kTypeChar, std::max<int32_t>(static_cast<int32_t>(text.size()), 1),
               &data->name_text) != kBlkGranted ||
      setBlock(work, tpo, kTypeInt, std::max(data->num_cols, 1), &data->name_ends) != kBlkGranted) {
    return kFormNoWorkMemory;
  }
  std::copy(text.begin(), text.end(), blkBytes(work, tpo, data->name_text));
  for (size_t k = 0; k < ends.size(); ++k) {
    putBlkInt(work, tpo, data->name_ends, static_cast<int64_t>(k) + 1, ends[k]);
  }
  return kFormDone;
}

// The token of a number: its "%.16g" text.
void addNumber(TPOTYPE *tpo, std::string *line, double value) {
  const int32_t gap = 1;
  ADDTOKEN(tpo, line, &gap, numberText(value));
}

void addToken(TPOTYPE *tpo, std::string *line, std::string_view token) {
  const int32_t gap = 1;
  ADDTOKEN(tpo, line, &gap, token);
}

// One term of a linear row: its sign, its coefficient unless 1, and the column's name.
void addTerm(WORKAREA *work, TPOTYPE *tpo, const FormulationData &data, std::string *line,
             bool first, double value, int32_t column) {
  // Sign and magnitude are separate tokens, and a leading plus is left out. As first term, 1 gives
  // "X" and -1 gives "- X"; as a later term, 2.5 gives "+ 2.5 * X". Callers skip zero
  // coefficients, so first stays true until a term is really written.
  if (value < 0.0) {
    addToken(tpo, line, "-");
  } else if (!first) {
    addToken(tpo, line, "+");
  }
  if (std::fabs(value) != 1.0) {
    addNumber(tpo, line, std::fabs(value));
    addToken(tpo, line, "*");
  }
  addToken(tpo, line, columnName(work, tpo, data, column));
}

// The line of a linear row up to its terms: the name in brackets from column 2, unless its
// identifier form starts with a digit.
std::string rowLine(WORKAREA *work, TPOTYPE *tpo, int32_t r) {
  // Without an objective in the model, report row r belongs one position earlier: r = 2 maps to
  // GENOFFSET + 2 with an objective and to GENOFFSET + 1 without.
  const int32_t o = hasObjective(tpo) ? 1 : 0;
  const int32_t position = tpo->GENOFFSET + r - (1 - o);
  const int32_t row =
      position > tpo->NROWS ? tpo->GENOFFSET + r : rowAtPosition(work, tpo, position);
  const std::string name = cleanRowName(work, tpo, row);
  // An empty result is fine for the caller: the first token then brings its own leading blank, and
  // the statement starts without a name.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return {};
  // The 4 leaves space for the blank and the brackets, so LINLEN 80 allows 76 characters. The
  // lower limit of 0 matters because a negative value would become huge as size_t.
  const auto room = static_cast<size_t>(std::max(tpo->LINLEN - 4, 0));
  return " [" + name.substr(0, room) + "]";
}

// Costs come as one value per column, zeros included. Minimising with costs 3, 0, -1 for X, Y, Z
// and constant -2 gives "MIN= 3 * X - Z - 2".
int32_t objectiveRow(WORKAREA *work, TPOTYPE *tpo, const FormulationData &data, std::string *line) {
  ScratchBlocks scratch(work, tpo);
  const int32_t costs = scratch.take(kTypeDouble, data.num_cols);
  if (costs == 0) return kFormNoWorkMemory;
  int32_t sense = 0;
  double constant = 0.0;
  const int32_t code = ZKgetLPObjZ(&tpo->SOLVMODEL, &sense, &constant,
                                   reinterpret_cast<double *>(blkBytes(work, tpo, costs)));
  if (code != 0) return queryFailed(tpo, code, "ZKgetLPData");
  addToken(tpo, line, sense == -1 ? "MAX=" : "MIN=");
  bool first = true;
  for (int32_t j = 0; j < data.num_cols; ++j) {
    const double value = getBlkDbl(work, tpo, costs, j + 1);
    if (value == 0.0) continue;
    addTerm(work, tpo, data, line, first, value, j);
    first = false;
  }
  // With no nonzero cost the statement still needs an expression, so a 0 stands in and a constant
  // can follow it, as in "MIN= 0 + 5".
  if (first) addToken(tpo, line, "0");
  if (constant != 0.0) {
    addToken(tpo, line, constant < 0.0 ? "-" : "+");
    addNumber(tpo, line, std::fabs(constant));
  }
  return kFormDone;
}

int32_t constraintRow(WORKAREA *work, TPOTYPE *tpo, const FormulationData &data, int32_t r,
                      std::string *line) {
  // Report row 2 is the library's constraint 0. Row 1, the objective, must not come here, as it
  // would give -1.
  const int32_t i = r - 2;
  int32_t count = 0;
  int32_t code = ZKgetRowLengthZ(&tpo->SOLVMODEL, &i, &count);
  if (code != 0) return queryFailed(tpo, code, "ZKgetLPConstraintDataI");
  ScratchBlocks scratch(work, tpo);
  // Both blocks are taken before the address of either is requested. An empty row still gets one
  // element each, so a 0 here can only mean that work memory ran out.
  const int32_t columns = scratch.take(kTypeInt, count);
  const int32_t values = scratch.take(kTypeDouble, count);
  if (columns == 0 || values == 0) return kFormNoWorkMemory;
  char type = ' ';
  double rhs = 0.0;
  code = ZKgetLPConstraintDataiZ(&tpo->SOLVMODEL, &i, &type, &rhs, &count,
                                 reinterpret_cast<int32_t *>(blkBytes(work, tpo, columns)),
                                 reinterpret_cast<double *>(blkBytes(work, tpo, values)));
  if (code != 0) return queryFailed(tpo, code, "ZKgetLPConstraintDataI");
  bool first = true;
  for (int32_t k = 1; k <= count; ++k) {
    const double value = getBlkDbl(work, tpo, values, k);
    if (value == 0.0) continue;
    addTerm(work, tpo, data, line, first, value, getBlkInt(work, tpo, columns, k));
    first = false;
  }
  if (first) addToken(tpo, line, "0");
  addToken(tpo, line, type == 'L' ? "<=" : (type == 'G' ? ">=" : "="));
  // The sign is its own token, as in the terms: a right-hand side of -5 prints as "<= - 5". fabs
  // also turns a negative zero into plain 0.
  if (rhs < 0.0) addToken(tpo, line, "-");
  addNumber(tpo, line, std::fabs(rhs));
  return kFormDone;
}

}  // namespace

// Releasing in the destructor covers every early return of the functions that borrow blocks.
ScratchBlocks::~ScratchBlocks() {
  for (int32_t &blk : blocks_) RLSBLK(tpo_, &blk);
}

// Returns 0 on failure, after releasing the handle. A size below 1 is raised to 1, so callers can
// pass a count of 0 without a special case.
int32_t ScratchBlocks::take(int32_t type, int64_t n) {
  int32_t blk = 0;
  const auto count = static_cast<int32_t>(std::clamp<int64_t>(n, 1, MAXINT));
  if (setBlock(work_, tpo_, type, count, &blk) != kBlkGranted) {
    RLSBLK(tpo_, &blk);
    return 0;
  }
  blocks_.push_back(blk);
  return blk;
}

// The order matters: the dimensions size everything else, and the row flags must exist before the
// test for instruction code. A failure returns at once and keeps what was already loaded in data,
// so RLSFORMDATA is still needed afterwards.
int32_t LOADFORMDATA(WORKAREA *work, TPOTYPE *tpo, FormulationData *data) {
  int32_t n = 0, m = 0, nonzeros = 0, qc = 0, cone = 0, nl = 0, nl_objective = 0;
  int32_t code = ZKgetDimensionsZ(&tpo->SOLVMODEL, &n, &m, &nonzeros, &qc, &cone, &nl,
                                  &nl_objective, nullptr, nullptr, nullptr);
  if (code != 0) return queryFailed(tpo, code, "ZKgetDimensions");
  data->num_cols = n;
  data->num_rows = m + 1;
  data->dummy_rows = std::min(tpo->SCLDUMMY, m);
  if (const int32_t status = loadFlags(work, tpo, data, qc, nl, nl_objective); status != 0) {
    return status;
  }
  if (const int32_t status = loadNames(work, tpo, data); status != 0) return status;
  if (setBlock(work, tpo, kTypeChar, std::max(m, 1), &data->row_types) != kBlkGranted) {
    return kFormNoWorkMemory;
  }
  if (m > 0 &&
      (code = ZKgetLPRowTypesZ(&tpo->SOLVMODEL, blkBytes(work, tpo, data->row_types))) != 0) {
    return queryFailed(tpo, code, "ZKgetLPData");
  }
  if ((code = ZKgetLPObjZ(&tpo->SOLVMODEL, &data->obj_sense, nullptr, nullptr)) != 0) {
    return queryFailed(tpo, code, "ZKgetLPData");
  }
  // This must match the choice in SHOWROW: a row sent to NLROWOUT needs the instruction arrays,
  // which are loaded only here. A purely linear model with negative STOCIND goes without them.
  bool needs_code = tpo->STOCIND >= 0;
  for (int32_t r = 1; r <= data->num_rows && !needs_code; ++r) {
    needs_code = isNonlinearRow(work, tpo, *data, r);
  }
  return needs_code ? loadCode(work, tpo, data) : kFormDone;
}

void RLSFORMDATA(TPOTYPE *tpo, FormulationData *data) {
  RLSBLK(tpo, &data->nl_flags);
  RLSBLK(tpo, &data->row_types);
  RLSBLK(tpo, &data->code_begin);
  RLSBLK(tpo, &data->code_length);
  RLSBLK(tpo, &data->name_text);
  RLSBLK(tpo, &data->name_ends);
  RLSHEAP(&data->code);
  RLSHEAP(&data->numbers);
}

// Reads the unique name built by loadNames; an index outside the columns falls back to the plain
// cleaned name, which may not be unique.
std::string columnName(const WORKAREA *work, const TPOTYPE *tpo, const FormulationData &data,
                       int32_t j) {
  if (j < 0 || j >= data.num_cols)
    return cleanVariableName(work, tpo, columnVariable(work, tpo, j));
  // Element j, counted from one, is the end of the column before. With ends 2 and 6, column 1 runs
  // from 3 to 6, four characters.
  const int32_t first = j == 0 ? 1 : getBlkInt(work, tpo, data.name_ends, j) + 1;
  const int32_t last = getBlkInt(work, tpo, data.name_ends, int64_t{j} + 1);
  return blockText(work, tpo, data.name_text, first, last - first + 1);
}

bool isNonlinearRow(const WORKAREA *work, const TPOTYPE *tpo, const FormulationData &data,
                    int32_t r) {
  return r >= 1 && r <= data.num_rows && getBlkInt(work, tpo, data.nl_flags, r) != 0;
}

void SHOWROW(WORKAREA *work, TPOTYPE *tpo, const FormulationData *data, const int32_t *r,
             int32_t *status) {
  if (tpo->STOCIND >= 0 || isNonlinearRow(work, tpo, *data, *r)) {
    // NLROWOUT counts rows without a place for a missing objective and subtracts the objective
    // again itself. Report row 3 is passed as 3 or as 2, and both lead to constraint 2.
    const int32_t row = *r - (hasObjective(tpo) ? 0 : 1);
    NLROWOUT(work, tpo, data, &row, status);
    // NLROWOUT reports failures in the codes of the algebraic text, which the report's callers do
    // not use; they are translated here.
    if (*status == kAlgebraicNoHeap) {
      *status = kFormNoHeap;
    } else if (*status == kAlgebraicNoText) {
      *status = kFormNoText;
    }
    return;
  }
  LINROWOUT(work, tpo, data, r, status);
}

void NLROWOUT(WORKAREA *work, TPOTYPE *tpo, const FormulationData *data, const int32_t *row,
              int32_t *status) {
  const int32_t o = hasObjective(tpo) ? 1 : 0;
  const int32_t k = *row - o;  // the constraint (one-based), 0 for the objective
  // Begins from the library count from 0, while CODETOALG is given a one-based start.
  int32_t start = data->obj_begin + 1;
  int32_t count = data->obj_length;
  int32_t relation = data->obj_sense == -1 ? kRelationMaximize : kRelationMinimize;
  if (k >= 1) {
    start = getBlkInt(work, tpo, data->code_begin, k) + 1;
    count = getBlkInt(work, tpo, data->code_length, k);
    // A free row has no relation: its expression is shown alone.
    switch (getBlkChar(work, tpo, data->row_types, k)) {
      case 'L':
        relation = kRelationLessEqual;
        break;
      case 'E':
        relation = kRelationEqual;
        break;
      case 'G':
        relation = kRelationGreaterEqual;
        break;
      default:
        relation = 0;
    }
  }
  void *text = nullptr;
  int32_t length = 0;
  const int32_t report_names = 1;
  CODETOALG(work, tpo, &data->code, &data->numbers, &data->number_count, &start, &count, &text,
            &length, &relation, &report_names, &data->name_text, &data->name_ends, status);
  if (*status != kAlgebraicDone) return;
  int32_t nobjs = 1;
  // The text sits in element 1 and element 0 stays null. From here on hand[1] and lengths[1] are
  // used instead of text and length, because the two calls below may change them.
  void *hand[2] = {nullptr, text};
  int32_t lengths[2] = {0, length};
  const int32_t one = 1, semicolon_length = 1;
  APPENDSTRINGTOOBJ(tpo, &one, ";", &semicolon_length, hand, lengths, &nobjs, status);
  // A constraint carries its relation inside the text, but the objective gets its sense as a
  // prefix. Both prefixes are 5 characters long, as sense_length requires.
  if (*status == 0 && k < 1) {
    const char *sense = relation == kRelationMinimize ? " MIN=" : " MAX=";
    const int32_t sense_length = 5;
    PREPENDSTRINGTOOBJ(tpo, &one, sense, &sense_length, hand, lengths, &nobjs, status);
  }
  if (*status != 0) {
    RLSHEAP(&hand[1]);
    *status = kAlgebraicNoHeap;
    return;
  }
  std::string name = cleanRowName(work, tpo, rowAtPosition(work, tpo, tpo->GENOFFSET + *row));
  // Here a name starting with a digit is kept behind an underscore, 7UP becoming _7UP, whereas
  // rowLine drops it. The cut follows, so the underscore counts towards the limit.
  if (!name.empty() && name[0] >= '0' && name[0] <= '9') name.insert(0, "_");
  name.resize(std::min(name.size(), kLineCapacity));
  const auto name_length = static_cast<int32_t>(name.size());
  WRAPOUT(tpo, name.c_str(), &name_length, &hand[1], &lengths[1]);
  RLSHEAP(&hand[1]);
  *status = kFormDone;
}

void LINROWOUT(WORKAREA *work, TPOTYPE *tpo, const FormulationData *data, const int32_t *r,
               int32_t *status) {
  std::string line = rowLine(work, tpo, *r);
  *status =
      *r == 1 ? objectiveRow(work, tpo, *data, &line) : constraintRow(work, tpo, *data, *r, &line);
  // Both builders finish their library queries before adding the first token, so a failed row
  // prints nothing.
  if (*status != kFormDone) return;
  // Without a gap the semicolon joins the last token, unless it has to move to a new line.
  const int32_t no_gap = 0;
  ADDTOKEN(tpo, &line, &no_gap, ";");
  if (!line.empty()) {
    const auto length = static_cast<int32_t>(line.size());
    OUTLIN(tpo, &tpo->OUTUNIT, line.c_str(), &length);
  }
}

void ADDTOKEN(TPOTYPE *tpo, std::string *line, const int32_t *gap, std::string_view token) {
  if (token.empty()) return;
  // Lines stay shorter than LINLEN. With 80 and a line of 70, a gap of 1 and a token of 8 make 79
  // and fit, while a token of 9 starts a new line. Tokens are not split, so one longer than the
  // width stays whole and overruns it.
  if (static_cast<int64_t>(token.size()) + static_cast<int64_t>(line->size()) + *gap >=
      tpo->LINLEN) {
    const auto length = static_cast<int32_t>(line->size());
    OUTLIN(tpo, &tpo->OUTUNIT, line->c_str(), &length);
    // The continuation line starts with one blank and the gap is added to it, so a usual token
    // begins in column 3.
    line->assign(" ");
  }
  line->append(static_cast<size_t>(std::max(*gap, 0)), ' ');
  line->append(token);
}

std::string cleanRowName(const WORKAREA *work, const TPOTYPE *tpo, int32_t i) {
  char printable[kNameCapacity];
  // Goes in as the buffer's capacity; afterwards it is the length that CLEANNAME works with and
  // that the result is cut to, with a negative value giving an empty name.
  int32_t length = kNameCapacity;
  ROWNAME(work, tpo, &i, printable, &length);
  char clean[kNameCapacity + 1];
  CLEANNAME(printable, clean, &length);
  return std::string(clean, static_cast<size_t>(std::max(length, 0)));
}
