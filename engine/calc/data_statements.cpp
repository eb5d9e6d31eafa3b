// The data statements of calculation sections (statement_run.h): @OLE, @ODBC, @TEXT and
// @POINTER read data into the names before "=" or write the objects after it, through the data
// links' routines (engine/datalinks/calc_links.h). Each routine's failure status is reported with
// the message its link gives that status.
//
// A statement that writes the values of an output function (@TEXT( 'F') = @WRITE( ...);) has no
// objects: its link waits while the function's arguments are computed, and the function's items
// go to the link instead of the output unit.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/calc/statement_run.h"
#include "engine/core/model_release.h"
#include "engine/core/workmem.h"
#include "engine/datalinks/calc_links.h"
#include "engine/interpreter/instruction_interpreter.h"
#include "engine/language/ilist.h"

namespace {

constexpr int32_t kUnexpectedMessage = 142;
constexpr int32_t kDirectionInput = 0;
constexpr int32_t kStorageCalc = 2;

// Messages of statuses 1, 2, ... of each routine; a status past the end shows message 142.
constexpr std::array<int16_t, 20> kOlePut = {48,  102, 0,   226, 149, 133, 142, 140, 141, 142,
                                             167, 162, 142, 166, 184, 30,  224, 53,  27,  175};
constexpr std::array<int16_t, 19> kOleGet = {0,   33, 143, 226, 33,  30,  48,  53, 227, 54,
                                             164, 34, 36,  27,  163, 177, 154, 40, 159};
constexpr std::array<int16_t, 11> kOdbcPut = {126, 149, 0, 38, 140, 141, 142, 166, 184, 105, 45};
constexpr std::array<int16_t, 8> kOdbcGet = {0, 45, 38, 163, 16, 159, 177, 124};
constexpr std::array<int16_t, 10> kTextPut = {7, 126, 0, 140, 141, 142, 166, 184, 238, 239};
constexpr std::array<int16_t, 12> kTextGet = {0, 55, 56, 142, 16, 159, 177, 124, 57, 29, 156, 59};
constexpr std::array<int16_t, 9> kPointerPut = {144, 283, 0, 107, 142, 140, 141, 166, 184};
constexpr std::array<int16_t, 4> kPointerGet = {144, 0, 143, 107};

template <size_t N>
int32_t messageOf(const std::array<int16_t, N> &table, int32_t status) {
  return status >= 1 && static_cast<size_t>(status) <= N ? table[static_cast<size_t>(status - 1)]
                                                         : kUnexpectedMessage;
}

int32_t linkMessage(int32_t code, bool output, int32_t status) {
  switch (code) {
    case kOpOle:
      return output ? messageOf(kOlePut, status) : messageOf(kOleGet, status);
    case kOpOdbc:
      return output ? messageOf(kOdbcPut, status) : messageOf(kOdbcGet, status);
    case kOpText:
      return output ? messageOf(kTextPut, status) : messageOf(kTextGet, status);
    default:
      return output ? messageOf(kPointerPut, status) : messageOf(kPointerGet, status);
  }
}

}  // namespace

void StatementRun::dataStatement(int32_t code) {
  const int32_t direction = word(pos_ + 1);
  const int32_t n = word(pos_ + 2);
  const int32_t m = word(pos_ + 3);
  if (direction == kDirectionInput) {
    pos_ += 4;
    return linkInput(code, n, m);
  }
  std::vector<int32_t> pairs;
  const int32_t end = nextCodePosition(work_, tpo_, tpo_->INSBLK, pos_);
  for (int32_t q = pos_ + 4; q < end; q += 2) {
    if (word(q) == kOpLineMark) continue;
    pairs.push_back(word(q));
    pairs.push_back(word(q + 1));
  }
  pos_ = end;
  linkOutput(code, n, m, pairs);
}

// Entries 1 to n are the targets, n + 1 to n + m the link's arguments.
void StatementRun::linkInput(int32_t code, int32_t n, int32_t m) {
  if (n < 0 || m < 0 || top_ != n + m) return illegal(code);
  for (int32_t e = n + 1; e <= top_; ++e) {
    if (raiseIfSpoilt(e)) return;
  }
  std::vector<int32_t> indices(static_cast<size_t>(top_) + 1, 0);
  std::vector<int32_t> tags(static_cast<size_t>(top_) + 1, 0);
  std::vector<double> numbers(static_cast<size_t>(top_) + 1, 0.0);
  for (int32_t e = 1; e <= top_; ++e) {
    indices[static_cast<size_t>(e)] = ref_[e];
    tags[static_cast<size_t>(e)] = kind_[e];
    numbers[static_cast<size_t>(e)] = val_[e];
  }
  const int32_t mode = kStorageCalc;
  int32_t status = 0;
  switch (code) {
    case kOpOle:
      COLEGET(work_, tpo_, indices.data() + 1, tags.data() + 1, &n, &m, &mode, &status);
      break;
    case kOpOdbc:
      CODBCGET(work_, tpo_, indices.data() + 1, tags.data() + 1, &n, &m, &mode, &status);
      break;
    case kOpText:
      CTXTGET(work_, tpo_, indices.data() + 1, tags.data() + 1, &n, &m, &mode, &status);
      break;
    default:
      CPTRGET(work_, tpo_, numbers.data() + 1, indices.data() + 1, tags.data() + 1, &n, &m,
              &status);
      break;
  }
  finishLink(code, false, status);
}

// Entries 1 to n are the link's arguments; with no objects the output function that follows
// gives the values.
void StatementRun::linkOutput(int32_t code, int32_t n, int32_t m,
                              const std::vector<int32_t> &pairs) {
  if (n < 0 || m < 0 || top_ != n) return illegal(code);
  for (int32_t e = 1; e <= top_; ++e) {
    if (raiseIfSpoilt(e)) return;
  }
  if (m == 0) {
    // The arguments wait below the output function's, which start above them.
    releaseOutputItems(tpo_);
    pending_link_ = code;
    pending_arguments_ = n;
    pending_per_row_ = 0;
    pending_texts_ = ntexts_;
    // A list for the output unit (no file named) ends its lines as the terminal does.
    pending_line_feeds_ = n >= 1 && isText(1) && val_[1] > 0;
    return;
  }
  callOutput(code, n, m, pairs.data());
}

void StatementRun::callOutput(int32_t code, int32_t n, int32_t m, const int32_t *pairs) {
  std::vector<int32_t> arguments(static_cast<size_t>(std::max(n, 1)), 0);
  std::vector<double> pointers(static_cast<size_t>(std::max(n, 1)), 0.0);
  for (int32_t k = 0; k < n; ++k) {
    arguments[static_cast<size_t>(k)] = ref_[k + 1];
    pointers[static_cast<size_t>(k)] = val_[k + 1];
  }
  const int32_t *index_values = idx_ + 1;
  int32_t status = 0;
  switch (code) {
    case kOpOle:
      COLEPUT(work_, tpo_, arguments.data(), pairs, &n, &m, index_values, &status);
      break;
    case kOpOdbc:
      CODBCPUT(work_, tpo_, arguments.data(), pairs, &n, &m, index_values, &status);
      break;
    case kOpText:
      CTXTPUT(work_, tpo_, arguments.data(), pairs, &n, &m, index_values, &status);
      break;
    default:
      CPTRPUT(work_, tpo_, pointers.data(), pairs, &n, &m, index_values, &status);
      break;
  }
  finishLink(code, true, status);
}

// The output function of a waiting link: its items, the entries above the link's arguments,
// join the output list that the link writes when the statement ends (an @WRITEFOR adds the
// items of one turn at a time); the first function's *per_row arguments make one output row.
void StatementRun::writeToLink(int32_t per_row) {
  const int32_t n = pending_arguments_;
  if (pending_per_row_ == 0) pending_per_row_ = per_row;
  for (int32_t e = n + 1; e <= top_; ++e) {
    if (!dereference(e)) return;
  }
  for (int32_t e = n + 1; e <= top_; ++e) {
    if (raiseIfSpoilt(e)) return;
    const bool added = isText(e) ? appendOutputText(work_, tpo_, text(e))
                                 : appendOutputNumber(work_, tpo_, val_[e]);
    if (!added) {
      releaseOutputItems(tpo_);
      return endWith(kExecNoMemory);
    }
  }
  // The turn's texts go; the link's arguments, made before them, stay.
  while (ntexts_ > pending_texts_) RLSBLK(tpo_, &texts_[--ntexts_]);
  top_ = n;
}

// The statement of a waiting link ends: the link writes the items collected.
void StatementRun::flushLink() {
  const int32_t code = pending_link_;
  const int32_t n = pending_arguments_;
  const int32_t per_row = pending_per_row_;
  pending_link_ = 0;
  pending_arguments_ = 0;
  pending_per_row_ = 0;
  const int32_t none = 0;
  callOutput(code, n, none, &per_row);
  releaseOutputItems(tpo_);
}

// A failing statement ends the section with the executor status whose message is the one the
// link gives the routine's status.
void StatementRun::finishLink(int32_t code, bool output, int32_t status) {
  top_ = 0;
  releaseTexts();
  if (status == 0) return;
  endWith(dataLinkStatus(linkMessage(code, output, status)));
}
