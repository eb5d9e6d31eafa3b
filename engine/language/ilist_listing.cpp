// The instruction list listing (see ilist_listing.h).
#include "engine/language/ilist_listing.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/language/ilist.h"

namespace {

constexpr int32_t kSeriousError = 9999;
// This is the length of the longest names, such as SPDSTHYPRGEO. A longer name would make the
// padding in start() cut the end of the line instead of filling it.
constexpr int32_t kNameWidth = 12;
constexpr int32_t kShortNameWidth = 32;
const std::string kNameLineIndent(20, ' ');
const std::string kListIndent(16, ' ');
constexpr std::string_view kHalting = "*** HALTING TRANSLATION DUE TO ERROR ***";
constexpr std::string_view kBadList = " ********* I LIST BAD **********";

// The codes whose one integer operand is shown as a number in 8 columns.
bool showsOperand(int32_t c) {
  // This choice affects only what is printed, since the step to the next code is taken by
  // nextCodePosition. A code handled neither here nor by a branch of listCode is listed by name
  // alone.
  switch (c) {
    case kOpSpDistTable:
    case kOpLineMark:
    case kOpPushX:
    case kOpPushZ:
    case kOpGetNext:
    case kOpGoto:
    case kOpIfGoto:
    case kOpPushAtx:
    case kOpWriteFor:
    case kOpSMax:
    case kOpSMin:
    case kOpUser:
    case kOpWrite:
    case kOpSet:
    case kOpStop:
    case kOpOkBox:
    case kOpPause:
    case kOpDivert:
    case kOpApiSet:
    case kOpSolu:
      return true;
    default:
      return false;
  }
}

bool isSubmodelList(int32_t c) {
  // RANK is left out because its words index the attribute names. listCode prints it in the same
  // branch but from the other name table.
  return c == kOpSolve || c == kOpDebug || c == kOpPicture || c == kOpGen || c == kOpGenXde ||
         c == kOpGenDual || c == kOpStats;
}

// The pairs that stand for a status function instead of an object, -1 to -4.
constexpr std::string_view kStatusPairs[] = {"@STATUS()", "@ITERS()", "@TIME()", "@OBJBND()"};

// Prints one code per call and keeps no position of its own, so the caller does the stepping. The
// block number is fixed at construction, which lets the same code list the main list, the set
// conditions and the @WRITE lists.
class Lister {
 public:
  Lister(WORKAREA *work, TPOTYPE *tpo, int32_t blk) : work_(work), tpo_(tpo), blk_(blk) {}

  // Lists the code at p; false when the range must end here.
  bool listCode(int32_t p);

 private:
  int32_t word(int32_t p) const { return getBlkInt(work_, tpo_, blk_, p); }
  void write(std::string_view text) { outputLine(tpo_, tpo_->OUTUNIT, text); }
  std::string start(int32_t position, int32_t c) const {
    std::string line;
    appendFixedInteger(line, position, 10);
    line += ")   ";
    line += ilistOpName(c);
    // The name is filled up to kNameWidth so that the operands start in the same column on each
    // line.
    line.resize(line.size() + kNameWidth - ilistOpName(c).size(), ' ');
    return line;
  }
  std::string setName(int32_t s) const { return ::setName(work_, tpo_, s); }
  std::string tableName(const NAMETAB &table, int32_t k) const {
    return nameTableEntry(work_, tpo_, table, k);
  }
  // The text operand whose length word is at position q.
  std::string text(int32_t q) const {
    const int32_t n = word(q);
    std::string out;
    // This undoes the packing of putIlistText: character 5 is byte 1 of the second text word. A
    // length of zero or less gives an empty string.
    for (int32_t i = 0; i < n; ++i) {
      const int32_t packed = word(q + 1 + i / 4);
      char bytes[4];
      std::memcpy(bytes, &packed, sizeof bytes);
      out += bytes[i % 4];
    }
    return out;
  }
  void listNames(const NAMETAB &table, int32_t q, int32_t n) {
    for (int32_t i = 0; i < n; ++i) write(kNameLineIndent + tableName(table, word(q + i)));
  }
  void listDataLink(int32_t p, std::string line);
  // It returns false so that listCode can hand the result straight on. PRINTB is called here
  // because LISTILIST leaves at once on false and does not reach its own call.
  bool halt() {
    write(kHalting);
    PRINTB();
    return false;
  }

  WORKAREA *work_;
  TPOTYPE *tpo_;
  int32_t blk_;
};

void Lister::listDataLink(int32_t p, std::string line) {
  const int32_t direction = word(p + 1);
  const int32_t rhs = word(p + 3);
  line += directionName(direction);
  line += "   LHS=";
  appendFixedInteger(line, word(p + 2), 8);
  line += "   RHS=";
  appendFixedInteger(line, rhs, 8);
  write(line);
  // Only output links have pairs to list, so for an input link the header line is all there is.
  if (direction != 1) return;
  // Line marks are passed over without being counted, by the same rule as in nextCodePosition. The
  // loop ends after rhs real objects, however many marks stand between them.
  for (int32_t q = p + 4, listed = 0; listed < rhs; q += 2) {
    const int32_t object = word(q);
    if (object == kOpLineMark) continue;
    ++listed;
    if (object >= -4 && object <= -1) {
      // Object -1 picks entry 0, @STATUS(), and -4 picks entry 3, @OBJBND(). The second word of
      // such a pair is not shown.
      write(kListIndent + std::string(kStatusPairs[-object - 1]));
      continue;
    }
    std::string pair = kListIndent + "OBJ=";
    appendListInteger(pair, object);
    pair += " MOD=";
    appendListInteger(pair, word(q + 1));
    write(pair);
  }
}

bool Lister::listCode(int32_t p) {
  const int32_t c = word(p);
  // A code named "?" ends the listing like one out of range, while a code named "X" is still
  // printed. The range test also guarantees that start() finds a name.
  if (c < kIlistLowest || c > kIlistHighest || ilistOpName(c) == "?") {
    showMessage(tpo_, kSeriousError);
    return false;
  }
  std::string line = start(p, c);
  // What this word means depends on the code: an index, a jump, a count of listed names or a text
  // length. The branches below decide which.
  const int32_t operand = word(p + 1);
  if (showsOperand(c)) {
    appendFixedInteger(line, operand, 8);
  } else if (c == kOpNopParen) {
    // The line is built again with the position of the operand word, so for this code the number
    // in front is p + 1 and not the code's own position.
    line = start(p + 1, c);
    appendFixedInteger(line, operand, 6);
  } else if (c == kOpEndRow) {
    const std::string_view type = rowTypeName(operand);
    // An unknown type word is shown as a marked number, and the listing goes on.
    if (!type.empty()) {
      line.append(9, ' ').append(type);
    } else {
      line += "   *****> ";
      appendFixedInteger(line, operand, 6);
    }
  } else if (c == kOpPushN) {
    int32_t halves[2];
    // Positions are one-based, so the operand at p + 1 is at offset p from the start of the block.
    // The two words are copied out because a double inside a list of 32-bit words need not be
    // aligned for a direct read.
    COPY2WORDS(halves, reinterpret_cast<const int32_t *>(blkBytes(work_, tpo_, blk_)) + p);
    double value;
    std::memcpy(&value, halves, sizeof value);
    appendGeneralField(line, value, 20, 8);
  } else if (c == kOpPushV || c == kOpPushSubm) {
    // Names are numbered from 1, so a smaller operand stops the listing before the table is read.
    if (operand < 1) return halt();
    line += "   " + tableName(c == kOpPushV ? tpo_->SCLNAMES : tpo_->SUBNAMES, operand);
  } else if (c == kOpPushS) {
    const int32_t set = word(p + 2);
    if (set < 1) {
      write(kBadList);
      return false;
    }
    // The operand counts the attributes of its set from 1, and the set table gives the number of
    // the set's first attribute. If that is 7, operand 3 names attribute 9.
    const int32_t first = setTableInt(work_, tpo_, set, kLASTUB);
    line += "   " + tableName(tpo_->ATTRNAMES, first + operand - 1);
  } else if (c == kOpSetup || c == kOpIn || c == kOpSize) {
    line += "   " + setName(operand);
  } else if (c == kOpPushSetN || c == kOpIndex) {
    line += "   " + setName(operand).substr(0, kShortNameWidth);
  } else if (c == kOpPushStr) {
    line += "   ";
    // Only the length of the text is listed here, not its characters.
    appendFixedInteger(line, operand, 10);
  } else if (c == kOpPushSr || c == kOpRowName || c == kOpRowVec) {
    line += "   " + tableName(tpo_->ROWNAMES, operand);
  } else if (c == kOpGenScen) {
    appendFixedInteger(line, operand, 10);
  } else if (c == kOpPshStRef || c == kOpPshAtRef) {
    // The code's line goes out first and the name becomes a line of its own, which the common
    // write at the end prints.
    write(line);
    line = kNameLineIndent +
           (c == kOpPshStRef ? setName(operand) : tableName(tpo_->ATTRNAMES, operand));
  } else if (isSubmodelList(c) || c == kOpRank) {
    // This branch writes its own lines and returns, since falling through to the common write
    // would print the code's line twice.
    write(line);
    listNames(c == kOpRank ? tpo_->ATTRNAMES : tpo_->SUBNAMES, p + 2, operand);
    return true;
  } else if (c == kOpSmps || c == kOpSmpi) {
    const int32_t length = word(p + 2);
    // The submodel list starts after the packed file name, by the same rounding as in
    // nextCodePosition. A length of 10 fills 3 words and puts the list at p + 6.
    const int32_t submodels = p + 3 + (std::abs(length) + 3) / 4;
    if (c == kOpSmps) {
      line += "   ";
      appendFixedInteger(line, length, 10);
      write(line);
    } else {
      write(line);
      std::string len = kListIndent + "FILE NAME LEN:  ";
      appendListInteger(len, length);
      write(len);
      write(kListIndent + "FILE NAME:  " + text(p + 2));
      write(kListIndent + "SUBMODEL LIST:");
    }
    listNames(tpo_->SUBNAMES, submodels, operand);
    return true;
  } else if (c == kOpOle || c == kOpOdbc || c == kOpText || c == kOpPointer) {
    listDataLink(p, line);
    return true;
  }
  write(line);
  return true;
}

// The end given is the position after the last word, as the start tables store it, while LISTILIST
// expects the last position itself. With end equal to first, the header is printed and no code
// follows.
void listSection(WORKAREA *work, TPOTYPE *tpo, std::string_view header, int32_t k, int32_t blk,
                 int32_t first, int32_t end) {
  outputBlankLine(tpo, tpo->OUTUNIT);
  std::string line = "    ";
  line += header;
  appendFixedInteger(line, k, 7);
  outputLine(tpo, tpo->OUTUNIT, line);
  outputLine(tpo, tpo->OUTUNIT, "    " + std::string(18, '-'));
  const int32_t last = end - 1;
  LISTILIST(work, tpo, &blk, &first, &last);
}

}  // namespace

void COPY2WORDS(int32_t *to, const int32_t *from) {
  to[0] = from[0];
  to[1] = from[1];
}

void LISTILIST(WORKAREA *work, TPOTYPE *tpo, const int32_t *block, const int32_t *first,
               const int32_t *last) {
  Lister lister(work, tpo, *block);
  // The step is taken only after listCode has accepted the code, so a rejected code's operands are
  // never used to find the next position. The bound applies to where a code starts, not to where
  // its operands end.
  for (int32_t p = *first; p <= *last; p = nextCodePosition(work, tpo, *block, p)) {
    if (!lister.listCode(p)) return;
  }
  PRINTB();
}

void LISTMODEL(WORKAREA *work, TPOTYPE *tpo) {
  for (int32_t k = 1; k <= tpo->NUMEXP; ++k) {
    // Entry k + 1 is the end of expression k. For the last expression it is the end mark that
    // endIlistExpression keeps after the table.
    listSection(work, tpo, "EXPRESSION:", k, tpo->INSBLK, expressionStart(work, tpo, k),
                expressionStart(work, tpo, k + 1));
  }
  if (tpo->NUMEXP > 0) outputBlankLine(tpo, tpo->OUTUNIT);
  const int32_t starts = tpo->SETIBLK[kSETCND];
  // The block must be known to be live before its entries are read. The entry after the last set
  // marks the end of the conditions, and a value above 1 means that at least one condition word is
  // stored.
  if (isLiveBlock(tpo, starts) && setTableInt(work, tpo, tpo->NSETS + 1, kSETCND) > 1) {
    for (int32_t s = 1; s <= tpo->NSETS; ++s) {
      const int32_t from = getBlkInt(work, tpo, starts, s);
      const int32_t to = getBlkInt(work, tpo, starts, s + 1);
      // A set without a condition has equal start and end entries and gets no section.
      if (to > from) listSection(work, tpo, "SET CONDITION ON SET:", s, tpo->CNDCOD, from, to);
    }
  }
  if (tpo->NUMSUBM >= 1) {
    outputBlankLine(tpo, tpo->OUTUNIT);
    outputListText(tpo, tpo->OUTUNIT,
                   "SUBMODEL:                               EXPRESSION POINTERS:");
    for (int32_t d = 1; d <= tpo->NUMSUBM; ++d) {
      std::string line = "   " + nameTableEntry(work, tpo, tpo->SUBNAMES, d);
      // Names are cut or padded to 32 characters after the three leading blanks, so the expression
      // numbers begin in one column.
      line.resize(3 + kShortNameWidth, ' ');
      // Each submodel has two neighbouring entries, the first and last expression number: submodel
      // 3 uses entries 5 and 6.
      appendListInteger(line, getBlkInt(work, tpo, tpo->SUBMPTR, 2 * d - 1));
      appendListInteger(line, getBlkInt(work, tpo, tpo->SUBMPTR, 2 * d));
      outputLine(tpo, tpo->OUTUNIT, line);
    }
  }
  for (int32_t k = 1; k <= tpo->NUMWRT; ++k) {
    // The start table is read only when NUMWRT is at least 1, so a model without @WRITE lists does
    // not need the block.
    const int32_t from = getBlkInt(work, tpo, tpo->WRTPTR, k);
    const int32_t to = getBlkInt(work, tpo, tpo->WRTPTR, k + 1);
    if (to > from) listSection(work, tpo, "@WRITE() INS LIST:", k, tpo->WRTBLK, from, to);
  }
}
