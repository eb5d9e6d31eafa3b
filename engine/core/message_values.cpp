// The values an engine message shows, read from the state record (see message_values.h).
#include "engine/core/message_values.h"

#include <algorithm>

#include "engine/core/names.h"
#include "engine/core/workmem.h"

namespace {

// Bytes of one stored name (NAMEWIDTH 8-byte units).
constexpr int32_t kNameBytes = kNameLen;
// The longest printable name of a scalar variable or row that a message shows.
constexpr int32_t kPrintableNameLimit = kCmdWidth;

std::string withoutTrailingBlanks(std::string text) {
  const size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

int32_t StateMessageValues::integer(int k) const {
  return k >= 1 && k <= 4 ? tpo_->MSGINT[k] : 0;
}

double StateMessageValues::real(int k) const {
  return k >= 1 && k <= 3 ? tpo_->MSGDBL[k] : 0.0;
}

std::string_view StateMessageValues::text() const {
  return {tpo_->MSGTEXT, sizeof tpo_->MSGTEXT};
}

std::string_view StateMessageValues::text2() const {
  return {tpo_->MSGTEXT2, sizeof tpo_->MSGTEXT2};
}

std::string StateMessageValues::variableName(int32_t number) const {
  if (!work_) return {};
  std::string name(kPrintableNameLimit, ' ');
  int32_t length = kPrintableNameLimit;
  VARNAME(work_, tpo_, &number, name.data(), &length);
  name.resize(static_cast<size_t>(std::clamp(length, 0, kPrintableNameLimit)));
  return name;
}

std::string StateMessageValues::rowName(int32_t number) const {
  if (!work_) return {};
  std::string name(kPrintableNameLimit, ' ');
  int32_t length = kPrintableNameLimit;
  ROWNAME(work_, tpo_, &number, name.data(), &length);
  name.resize(static_cast<size_t>(std::clamp(length, 0, kPrintableNameLimit)));
  return name;
}

std::string StateMessageValues::setName(int32_t number) const {
  return tableName(tpo_->SETNAMBLK, tpo_->NSETS, number);
}

std::string StateMessageValues::declaredRowName(int32_t number) const {
  return tableName(tpo_->ROWNAMES.NAMBLK, tpo_->ROWNAMES.COUNT, number);
}

std::string StateMessageValues::setLabel(int32_t number) const {
  return tableName(tpo_->SOSNAMES.NAMBLK, tpo_->SOSNAMES.COUNT, number);
}

std::string StateMessageValues::attributeName(int32_t number) const {
  return tableName(tpo_->ATTRNAMES.NAMBLK, tpo_->ATTRNAMES.COUNT, number);
}

int32_t StateMessageValues::attributeStart(int32_t set) const {
  if (set < 1 || set > tpo_->NSETS) return 0;
  return blockInt(tpo_->SETIBLK[kLASTUB], set);
}

std::string StateMessageValues::dataName(int32_t number) const {
  return tableName(tpo_->MEMBNAMES.NAMBLK, tpo_->MEMBNAMES.COUNT, number);
}

int32_t StateMessageValues::statementLine() const {
  return tpo_->STMTLINE;
}

int32_t StateMessageValues::modelLineCount() const {
  return tpo_->NLINES;
}

int32_t StateMessageValues::lineWidth() const {
  return tpo_->LINLEN;
}

std::string_view StateMessageValues::commandLine() const {
  return {tpo_->CMDLINE, sizeof tpo_->CMDLINE};
}

int32_t StateMessageValues::truncatedNumberCount() const {
  return tpo_->NTRUNC;
}

// The one who shows a message about a parameter's limits puts them into the message arguments
// after the parameter's number (engine/settings/engine_params.h): its type in MSGINT(2), the
// integer limits in MSGINT(3) and MSGINT(4), the real ones in MSGDBL(1) and MSGDBL(2).
MessageParameterRange StateMessageValues::parameterRange(int32_t index) const {
  if (index < 1 || index > kNumParms) return {};
  return {tpo_->MSGINT[2], tpo_->MSGINT[3], tpo_->MSGINT[4], tpo_->MSGDBL[1], tpo_->MSGDBL[2]};
}

int32_t StateMessageValues::nonUniqueRootCount() const {
  return tpo_->NNONUNIQ;
}

MessageRootPair StateMessageValues::nonUniqueRootPair(int32_t k) const {
  return {blockInt(tpo_->NONUNIQBLK, 2 * k - 1), blockInt(tpo_->NONUNIQBLK, 2 * k)};
}

std::string StateMessageValues::tableName(int32_t block, int32_t count, int32_t number) const {
  if (!work_ || number < 1 || number > count || !isLiveBlock(tpo_, block)) return {};
  const int64_t offset = int64_t{number - 1} * kNameBytes;
  if (offset + kNameBytes > blkWords(tpo_, block) * 4) return {};
  return withoutTrailingBlanks(
      std::string(blkBytes(work_, tpo_, block) + offset, static_cast<size_t>(kNameBytes)));
}

int32_t StateMessageValues::blockInt(int32_t block, int32_t index) const {
  if (!work_ || index < 1 || !isLiveBlock(tpo_, block) || index > blkWords(tpo_, block)) {
    return 0;
  }
  return getBlkInt(work_, tpo_, block, index);
}
