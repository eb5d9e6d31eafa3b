// XECUTES: the statement codes and the operations that the walk over the list hands over
// (engine/interpreter/instruction_walk.h): pushes, conditions, expressions and texts
// (statement_run.h says where the other handlers live).
#include "engine/calc/statement_executor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/calc/statement_run.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"
#include "engine/core/model_tables.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/generator/stop_requests.h"
#include "engine/interpreter/element_addressing.h"
#include "engine/interpreter/numeric_operations.h"
#include "engine/io/solution_values.h"
#include "engine/language/ilist.h"
#include "engine/language/op_codes.h"
#include "engine/language/set_store.h"

namespace {

constexpr int32_t kSkippedCode = 1070;  // a code outside the table that carries two operands
constexpr int32_t kFixedState = 4;

// Codes that no construct puts into a list the executor runs: the codes that nothing writes,
// IMPORT, PUSH ATX (the index reference of the sets' membership conditions, which the interpreter
// evaluates) and the listing's NONZ, TYPE, CLASS and IFC, the codes between @INDEX and @SET, which
// have no name among the codes.
bool isInvalidHere(int32_t code) {
  return isUnwrittenCode(code) || code == kOpImport || code == kOpPushAtx ||
         (code > kOpIndex && code < kOpSet);
}

// These errors concern a single value. They spoil its stack entry and end the run only if the
// value is used where raiseIfSpoilt looks; other errors end it at once.
bool isDeferrable(int32_t status) {
  return status == kExecNoElement || status == kExecUndefinedArithmetic ||
         status == kExecNoRanges || status == kExecNotReference || status == kExecBadFormat ||
         status == kExecBadMember;
}

}  // namespace

int32_t StatementRun::word(int32_t p) const {
  return ilistWord(work_, tpo_, p);
}

void StatementRun::illegal(int32_t code) {
  reportIllegalCode(tpo_, code);
  endWith(kExecIllegalCode);
}

void StatementRun::tooComplex() {
  showMessage(tpo_, kMsgTooComplex);
  endWith(kExecTooComplex);
}

void StatementRun::setNotBuilt(int32_t set) {
  tpo_->MSGINT[1] = set;
  endWith(kExecSetNotAllocated);
}

// Overwrites a whole entry. Resetting the reference and the mark matters because the slot may
// still carry the variable or the error of an earlier value.
void StatementRun::setKind(int32_t e, double v, int32_t kind) {
  val_[e] = v;
  kind_[e] = kind;
  ref_[e] = -1;
  mark_[e] = 0;
}

int32_t StatementRun::variableState(int32_t j) const {
  return blockIntAt(work_, tpo_, tpo_->VARIBLK[kVarStatus], j);
}

int32_t StatementRun::fixingPass(int32_t j) const {
  return blockIntAt(work_, tpo_, tpo_->VARIBLK[kVarInt1], j);
}

// Only undefined entries and variables not yet fixed are undetermined. Texts, rows and references
// count as determined.
bool StatementRun::isDetermined(int32_t e) const {
  if (kind_[e] == XK_UNDEF) return false;
  return kind_[e] != XK_VAR || variableState(ref_[e]) >= kFixedState;
}

// The result of an operation is undetermined as soon as one operand is. With n = 0 it is XK_NUM,
// which @USER without arguments relies on.
int32_t StatementRun::mergeKinds(int32_t first, int32_t n) const {
  for (int32_t e = first; e < first + n; ++e) {
    if (!isDetermined(e)) return XK_UNDEF;
  }
  return XK_NUM;
}

// Saves the error with its message values and spoils entry e, so that the run can go on. False
// means that the run has ended, because the error cannot wait or memory ran out.
bool StatementRun::defer(int32_t e, int32_t status) {
  if (!isDeferrable(status)) {
    endWith(status);
    return false;
  }
  // The stack arrays are used from index 1, so callees that count entries from 1 receive the
  // address of element 1.
  if (DEFERSAV(work_, tpo_, &status, &deferred_, mark_ + 1, &e) == 0) {
    endWith(kExecNoMemory);
    return false;
  }
  const int32_t mark = mark_[e];
  setSpoilt(e, mark);
  return true;
}

// Turns a held error back into the run's status. True means that the run has ended and the caller
// must return at once; an index outside the stack counts as not spoilt.
bool StatementRun::raiseIfSpoilt(int32_t e) {
  if (e < 1 || e > top_ || mark_[e] <= 0) return false;
  int32_t status = kExecOk;
  DEFERRST(work_, tpo_, &status, &deferred_, mark_ + 1, &e);
  endWith(status);
  return true;
}

// Copies n characters into a new block with a closing zero and enters it in texts_, which owns it
// until it is released. On failure the run has ended and the result is 0. chars must not point
// into a work block, since allocating may move that block.
int32_t StatementRun::newText(const char *chars, int32_t n) {
  if (ntexts_ >= kExecTextMax) {
    tpo_->MSGINT[1] = code_pos_;
    endWith(kExecTooManyTexts);
    return 0;
  }
  int32_t blk = 0;
  if (setBlock(work_, tpo_, kTypeChar, n + 1, &blk) != kBlkGranted) {
    endWith(kExecNoMemory);
    return 0;
  }
  if (n > 0) std::memcpy(blkBytes(work_, tpo_, blk), chars, static_cast<size_t>(n));
  putBlkChar(work_, tpo_, blk, n + 1, '\0');
  texts_[ntexts_++] = blk;
  return blk;
}

// A text entry keeps its block in ref_ and its length in val_. The result is a copy, so it stays
// valid when blocks move.
std::string StatementRun::text(int32_t e) const {
  return blockText(work_, tpo_, ref_[e], 1, static_cast<int64_t>(val_[e]));
}

// Searches from the newest text backwards, closes the gap without changing the order of the
// others, and ignores a block that is not in the table.
void StatementRun::releaseText(int32_t blk) {
  for (int32_t i = ntexts_ - 1; i >= 0; --i) {
    if (texts_[i] != blk) continue;
    RLSBLK(tpo_, &texts_[i]);
    std::copy(texts_ + i + 1, texts_ + ntexts_, texts_ + i);
    --ntexts_;
    return;
  }
}

void StatementRun::releaseTexts() {
  for (int32_t i = 0; i < ntexts_; ++i) RLSBLK(tpo_, &texts_[i]);
  ntexts_ = 0;
}

bool StatementRun::stopRequested() {
  switch (CHKINT(tpo_)) {
    case kStopInterrupt:
      endWith(kExecUserInterrupt);
      return true;
    case kStopTimeLimit:
      endWith(kExecTimeLimit);
      return true;
    case kStopIterationLimit:
      endWith(kExecIterationLimit);
      return true;
    default:
      return false;
  }
}

void StatementRun::execute(int32_t first, int32_t last) {
  if (tpo_->TRACELVL >= 3) {
    char line[80] = "      XECUTES: IP, IEND=";
    char *end = line + std::strlen(line);
    end = std::to_chars(end, line + sizeof line, first - 1).ptr;
    *end++ = ' ';
    end = std::to_chars(end, line + sizeof line, last).ptr;
    const auto length = static_cast<int32_t>(end - line);
    OUTLIN(tpo_, &tpo_->OUTUNIT, line, &length);
    PRINTB();
  }
  // Slot 0 stands for code outside any @FOR: always determined and decided in pass 0, so an
  // unconditional row is new in pass 1.
  for_determined_[0] = true;
  for_nail_[0] = 0;
  walk(first, last);
}

void StatementRun::pastEnd() {
  // Flushing the last waiting link can itself end the run with an error, which endOk must not
  // overwrite.
  if (pending_link_ != 0) flushLink();
  if (!done_) endOk();
}

// Releases the texts and held errors whether the run succeeded or not, and returns stack entry 1
// as the result.
double StatementRun::finish() {
  releaseTexts();
  releaseDeferredErrors(tpo_, &deferred_);
  return val_[1];
}

// The codes outside the walk's own: the statements, the rows and their markers.
void StatementRun::otherCode(int32_t code) {
  if (code < kIlistLowest || code > kIlistHighest) {
    if (code != kSkippedCode) return illegal(code);
    // The code and its two operands.
    pos_ += 3;
    return;
  }
  // This test must come before the range test and the switch, so that an invalid code can reach no
  // handler.
  if (isInvalidHere(code)) return illegal(code);
  if (code >= kOpSpDistWlcx && code <= kOpSpDistUnif) return stochasticDeclaration(code);
  switch (code) {
    case kOpNopComma:
      ++pos_;
      return;
    case kOpBegFor:
      ++pos_;
      return beginFor();
    case kOpEndFor:
      ++pos_;
      return endFor();
    case kOpBegCnd:
    case kOpBegSubscr:
      ++pos_;
      return beginCondition();
    case kOpEndCnd:
    case kOpEndSubscr:
      ++pos_;
      return endCondition();
    case kOpBegRow:
      // A statement begins: the output function of a waiting link is complete.
      if (pending_link_ != 0) {
        flushLink();
        if (done_) return;
      }
      ++pos_;
      return beginRow();
    case kOpRowName:
      // pos_ moves past the operand before the handler runs, and the operand is read back from
      // behind it. Handlers such as rowName and endCondition depend on pos_ standing on the next
      // instruction.
      pos_ += 2;
      return rowName(word(pos_ - 1));
    case kOpEndRow:
      pos_ += 2;
      return endRow(word(pos_ - 1));
    case kOpPshAtRef:
    case kOpPshStRef:
    case kOpRowVec:
    case kOpPushSubm: {
      const int32_t kind = code == kOpPshAtRef   ? XK_ATTREF
                           : code == kOpPshStRef ? XK_NAMEREF
                           : code == kOpRowVec   ? XK_ROWREF
                                                 : XK_MODREF;
      pos_ += 2;
      return pushReference(kind, word(pos_ - 1));
    }
    case kOpWrite:
    case kOpWriteFor:
    case kOpStop:
    case kOpOkBox:
    case kOpPause:
      pos_ += 2;
      return code == kOpWrite || code == kOpWriteFor ? write() : stopStatement(code);
    case kOpSet:
      pos_ += 2;
      return setParameter(word(pos_ - 1));
    case kOpApiSet:
      pos_ += 2;
      return apiSet(word(pos_ - 1));
    case kOpDivert:
      pos_ += 2;
      return divert(word(pos_ - 1));
    case kOpSolu:
      pos_ += 2;
      return solutionReport(word(pos_ - 1));
    case kOpRelease:
      ++pos_;
      return release();
    case kOpRank:
      // The position does not move here: rank gets the place of its operands, and the data,
      // model-action and declaration handlers are likewise called with pos_ still on the code.
      return rank(pos_ + 1);
    case kOpOle:
    case kOpOdbc:
    case kOpText:
    case kOpPointer:
      return dataStatement(code);
    case kOpSolve:
    case kOpDebug:
    case kOpPicture:
    case kOpSmpi:
    case kOpGen:
    case kOpGenXde:
    case kOpGenDual:
    case kOpSmps:
    case kOpGenScen:
    case kOpStats:
      return modelAction(code);
    case kOpPriority:
    case kOpCard:
    case kOpSos3:
    case kOpSos2:
    case kOpSos1:
    case kOpSemic:
    case kOpSubnd:
    case kOpSlbnd:
    case kOpWarn:
    case kOpBin:
    case kOpFree:
    case kOpBnd:
    case kOpGin:
      return declaration(code);
    case kOpSpDistTable:
    case kOpCorrSpearman:
    case kOpCorrKendall:
    case kOpCorrPearson:
    case kOpSpStgRow:
    case kOpSpSampSize:
    case kOpSpDistNorm:
    case kOpSpTableInst:
    case kOpSpTableOutc:
    case kOpSpTableRndv:
    case kOpSpTableShape:
    case kOpSpStgRndv:
    case kOpSpStgVar:
      return stochasticDeclaration(code);
    case kOpSpLoadScene:
      return loadScenario();
    default:
      return illegal(code);
  }
}

void StatementRun::modelQuery(int32_t code) {
  switch (code) {
    case kOpDual:
    case kOpRangeU:
    case kOpRangeD:
      return solutionQuery(code);
    case kOpSpNumScene:
    case kOpSpPrbScene:
      return scenarioQuery(code);
    default:
      return pushNumber(runQueryValue(tpo_, code));
  }
}

void StatementRun::textOperation(int32_t code) {
  switch (code) {
    case kOpFormat:
      return format();
    case kOpStrLen:
      return textLength();
    case kOpNewline:
      return newline();
    default:
      return name();
  }
}

// ---- Control flow ----

Branch StatementRun::branch() {
  // Loops in a CALC section pass through a branch, so the host's status display is refreshed here.
  if (calc_) {
    const int32_t refresh = 1024;
    const int32_t zero = 0;
    STATUPD(&tpo_->HOSTCTX, &refresh, &zero);
  }
  if (!need(1)) return Branch::kEnded;
  const int32_t e = top_;
  // A condition is where a held error must surface, since a spoilt value cannot choose a path.
  if (raiseIfSpoilt(e)) return Branch::kEnded;
  --top_;
  if (isText(e)) {
    endWith(kExecTextArithmetic);
    return Branch::kEnded;
  }
  // When the row or @FOR filter is not decidable in this pass, the jump is taken whatever the
  // value, so that the guarded code is skipped.
  const bool held_back = in_row_ ? undetermined_ : !for_determined_[for_depth_];
  return val_[e] == 0.0 || held_back ? Branch::kJump : Branch::kNext;
}

// Opens a filter level that inherits the state of the enclosing one: what holds back an outer @FOR
// also holds back the inner, and the inner nailing pass is never lower than the outer at the
// start.
void StatementRun::beginFor() {
  if (for_depth_ >= kExecForMax) {
    tpo_->MSGINT[1] = code_pos_;
    return endWith(kExecTooManyFor);
  }
  ++for_depth_;
  for_determined_[for_depth_] = for_determined_[for_depth_ - 1];
  for_nail_[for_depth_] = for_nail_[for_depth_ - 1];
}

void StatementRun::endFor() {
  if (for_depth_ < 1) return;
  for_determined_[for_depth_] = false;
  for_nail_[for_depth_] = 0;
  --for_depth_;
}

// ---- Pushes ----

void StatementRun::pushVariable(int32_t e, int32_t j) {
  // The current value is pushed even if the variable is not fixed; the kind XK_VAR and the
  // reference let later steps ask about its state. Only analysis mode records what the push means
  // for the row or filter.
  val_[e] = blockDblAt(work_, tpo_, tpo_->VARPRIMAL, j);
  kind_[e] = XK_VAR;
  ref_[e] = j;
  mark_[e] = 0;
  if (!calc_) noteFixedVariable(j);
}

// Replaces the subscripts on top of the stack by the attribute's variable. The set is built first
// if needed, because its dimension and member positions are used below.
void StatementRun::pushElement(int32_t column, int32_t attribute) {
  if (setTableInt(work_, tpo_, attribute, kSETEVL) != 1) {
    int32_t failed = 0;
    EVLATT(work_, tpo_, &attribute, &failed);
    if (failed != 0) {
      tpo_->MSGINT[1] = attribute;
      return endWith(kExecSetNotAllocated);
    }
  }
  const int32_t d = std::max(setDimension(work_, tpo_, attribute), 1);
  if (!need(d)) return;
  // The subscripts take entries e to top_, and the result goes into e. With two subscripts in
  // entries 4 and 5, e is 4.
  const int32_t e = top_ - d + 1;
  // An error held by a subscript goes on to the result before any other test, so the first cause
  // is the one reported.
  if (const int32_t m = mergedMark(e, d); m > 0) {
    top_ = e;
    return setSpoilt(e, m);
  }
  for (int32_t i = e; i <= top_; ++i) {
    if (isText(i)) return endWith(kExecTextArithmetic);
  }
  // An open subscript leaves the variable unknown. In analysis mode the row is held back and the
  // run is marked unfinished.
  if (mergeKinds(e, d) != XK_NUM) {
    top_ = e;
    if (!calc_) {
      if (in_row_) undetermined_ = true;
      *io_.unfinished = -1;
    }
    return setKind(e, 0.0, XK_UNDEF);
  }
  // Every subscript is determined by now, so the address is taken without the markers' test.
  const int32_t loose = 0;
  int32_t p = 0;
  // ATTPOS finds the subscripts through top_, so the stack is cut down only after the call.
  ATTPOS(work_, tpo_, &column, &attribute, &loose, val_ + 1, ref_ + 1, &top_, &p);
  top_ = e;
  if (p > 0) return pushVariable(e, p);
  tpo_->MSGINT[1] = attribute;
  tpo_->MSGINT[2] = column;
  tpo_->MSGINT[3] = p;
  // A missing element spoils just this value. An expression that never uses it, such as the branch
  // not chosen in conditional(), is not affected.
  defer(e, kExecNoElement);
}

void StatementRun::pushMemberName(int32_t set) {
  const int32_t d = std::max(setDimension(work_, tpo_, set), 1);
  if (!need(d)) return;
  const int32_t e = top_ - d + 1;
  if (const int32_t m = mergedMark(e, d); m > 0) {
    top_ = e;
    return setSpoilt(e, m);
  }
  // Checked before ELEMNAME makes a block, so that no text is created that the table has no room
  // to own.
  if (ntexts_ >= kExecTextMax) {
    tpo_->MSGINT[1] = code_pos_;
    return endWith(kExecTooManyTexts);
  }
  int32_t blk = 0;
  int32_t length = 0;
  int32_t failed = 0;
  ELEMNAME(work_, tpo_, &set, val_ + 1, ref_ + 1, &top_, &blk, &length, &failed);
  top_ = e;
  if (failed == kElemNameNoMemory) {
    // The block is not yet in texts_, so it must be released here or nobody would release it.
    if (blk != 0) RLSBLK(tpo_, &blk);
    return endWith(kExecNoMemory);
  }
  if (failed != 0) {
    if (blk != 0) RLSBLK(tpo_, &blk);
    tpo_->MSGINT[1] = set;
    defer(e, kExecBadMember);
    return;
  }
  texts_[ntexts_++] = blk;
  setText(e, blk, length);
}

void StatementRun::pushRow(int32_t attribute) {
  int32_t sets[kEvalIndexMax] = {};
  int32_t d = rowAttributeShape(work_, tpo_, attribute, sets, kEvalIndexMax);
  if (d > 0 && !need(d)) return;
  // A row attribute without subscripts replaces nothing and gets a new entry on top.
  const int32_t e = d > 0 ? top_ - d + 1 : ++top_;
  if (d > 0) {
    for (int32_t i = e; i <= top_; ++i) {
      if (isText(i)) return endWith(kExecTextArithmetic);
    }
    if (const int32_t m = mergedMark(e, d); m > 0) {
      top_ = e;
      return setSpoilt(e, m);
    }
    if (mergeKinds(e, d) != XK_NUM) {
      top_ = e;
      return setKind(e, 0.0, XK_UNDEF);
    }
  }
  int32_t row = 0;
  ROWPOS(work_, tpo_, &attribute, &d, sets, val_ + 1, &top_, &row);
  top_ = e;
  if (row < 1) {
    tpo_->MSGINT[1] = 0;
    defer(e, kExecNotReference);
    return;
  }
  double slack = 0.0;
  double dual = 0.0;
  const int32_t raw = 0;
  GETRSOL(work_, tpo_, &row, &slack, &dual, &raw);
  // The entry's value is the row's slack, while ref_ keeps the row number for operations that need
  // the row itself.
  val_[e] = slack;
  kind_[e] = XK_ROW;
  ref_[e] = row;
  mark_[e] = 0;
}

// Pushes only the object's number. Its subscripts, if any, are pushed right above it, and
// dereference() resolves them later.
void StatementRun::pushReference(int32_t kind, int32_t object) {
  ++top_;
  val_[top_] = 0.0;
  kind_[top_] = kind;
  ref_[top_] = object;
  mark_[top_] = 0;
}

void StatementRun::setSize(int32_t set) {
  int32_t failed = 0;
  EVLATT(work_, tpo_, &set, &failed);
  if (failed != 0) {
    tpo_->MSGINT[1] = set;
    return endWith(kExecSetAllocation);
  }
  setNumber(++top_, setMembers(work_, tpo_, set));
}

// Characters are packed four to a word, so 5 characters take 2 words. They are gathered in a
// string first because newText allocates and may move blocks.
void StatementRun::pushText(int32_t first_word, int32_t n) {
  const int32_t words = (n + 3) / 4;
  std::string chars(static_cast<size_t>(words) * 4, '\0');
  for (int32_t i = 0; i < words; ++i) {
    const int32_t w = word(first_word + i);
    std::memcpy(chars.data() + 4 * i, &w, sizeof w);
  }
  const int32_t blk = newText(chars.data(), n);
  if (blk != 0) setText(++top_, blk, n);
}

// ---- Expressions ----

// A domain error spoils the value in CALC mode; in analysis mode the operation is skipped and
// the first operand's value stands.
void StatementRun::storeOutcome(int32_t e, int32_t kind, double value, bool domain, double error) {
  if (!domain) return setKind(e, value, kind);
  if (!calc_) return setKind(e, val_[e], kind);
  tpo_->MSGDBL[1] = error;
  tpo_->MSGINT[1] = code_pos_;
  defer(e, kExecUndefinedArithmetic);
}

void StatementRun::arithmetic(int32_t code) {
  const bool one = opArity(code) == 1;
  if (!need(one ? 1 : 2)) return;
  // This must come before top_ is lowered, since assignment() looks for exactly the two entries,
  // target and value.
  if (code == kOpSub) assignment();
  const int32_t x = top_;
  const int32_t y = one ? x : x - 1;
  // The result takes the place of the first operand; with one operand, x and y are the same entry.
  top_ = y;
  if (isText(y) || isText(x)) return textArithmetic(code, y, x);
  if (const int32_t m = mergedMark(y, x - y + 1); m > 0) return setSpoilt(y, m);
  const int32_t kind = mergeKinds(y, x - y + 1);
  const NumericOutcome o = applyArithmetic(tpo_, code, val_[y], val_[x]);
  storeOutcome(y, kind, o.value, o.domain, o.error);
}

// Joining two texts (ADD) and repeating a text (a number times a text); any other arithmetic
// with a text is refused.
void StatementRun::textArithmetic(int32_t code, int32_t y, int32_t x) {
  if (const int32_t m = mergedMark(y, x - y + 1); m > 0) return setSpoilt(y, m);
  if (code == kOpAdd && isText(y) && isText(x)) {
    // Both texts are copied out before the left one's block is resized to take the joined text.
    // The result is cut at kExecLineMax.
    const std::string joined = (text(y) + text(x)).substr(0, kExecLineMax);
    const auto n = static_cast<int32_t>(joined.size());
    int32_t blk = ref_[y];
    if (setBlock(work_, tpo_, kTypeChar, n + 1, &blk) != kBlkGranted) return endWith(kExecNoMemory);
    std::memcpy(blkBytes(work_, tpo_, blk), joined.data(), joined.size());
    putBlkChar(work_, tpo_, blk, n + 1, '\0');
    // The right operand's text is released only if it is the latest one made.
    if (isLatestText(ref_[x])) releaseText(ref_[x]);
    return setText(y, blk, n);
  }
  if (code == kOpMul && !isText(y) && isText(x)) {
    const std::string once = text(x);
    std::string repeated;
    // The count is truncated, so 2.9 times 'ab' gives 'abab', and a count below 1 gives an empty
    // text. The last round may pass the limit, which the resize below corrects.
    for (double k = std::trunc(val_[y]); k >= 1 && repeated.size() < kExecLineMax; --k) {
      repeated += once;
    }
    repeated.resize(std::min<size_t>(repeated.size(), kExecLineMax));
    const auto n = static_cast<int32_t>(repeated.size());
    int32_t blk = ref_[x];
    if (setBlock(work_, tpo_, kTypeChar, n + 1, &blk) != kBlkGranted) return endWith(kExecNoMemory);
    if (n > 0) std::memcpy(blkBytes(work_, tpo_, blk), repeated.data(), repeated.size());
    putBlkChar(work_, tpo_, blk, n + 1, '\0');
    return setText(y, blk, n);
  }
  endWith(kExecTextArithmetic);
}

void StatementRun::comparison(int32_t code) {
  if (!need(2)) return;
  const int32_t x = top_--;
  const int32_t y = top_;
  const bool logical = code == kOpAnd || code == kOpOr;
  if (isText(y) && isText(x) && !logical) {
    // TXTCMP gives an order that is compared with 0, so the same comparison code serves texts and
    // numbers. Two texts joined by a logical operator fall through to the refusal below.
    const int32_t r = TXTCMP(work_, tpo_, &ref_[y], &ref_[x]);
    const bool holds = comparisonHolds(code, r, 0);
    return setNumber(y, holds ? 1.0 : 0.0);
  }
  if (isText(y) || isText(x)) return endWith(kExecTextArithmetic);
  if (const int32_t m = mergedMark(y, 2); m > 0) return setSpoilt(y, m);
  // The outcome is computed from current values even when a variable is not fixed yet, but its
  // kind then says that it is undetermined.
  setKind(y, comparisonHolds(code, val_[y], val_[x]) ? 1.0 : 0.0, mergeKinds(y, 2));
}

void StatementRun::unaryFunction(int32_t code) {
  if (!need(1)) return;
  const int32_t e = top_;
  if (isText(e)) return endWith(kExecTextArithmetic);
  // The spoilt argument already stands where the result would go, so it simply stays.
  if (isSpoilt(e)) return;
  double accumulator = 0.0;
  const NumericOutcome o = applyUnary(tpo_, code, val_[e], &accumulator);
  storeOutcome(e, mergeKinds(e, 1), o.value, o.domain, o.error);
}

void StatementRun::fixedArity(int32_t code) {
  const int32_t n = functionArity(code);
  if (!need(n)) return;
  const int32_t e = top_ - n + 1;
  top_ = e;
  // top_ was already lowered to e, so the loop counts from e by n and not up to top_.
  for (int32_t i = e; i < e + n; ++i) {
    if (isText(i)) return endWith(kExecTextArithmetic);
  }
  if (const int32_t m = mergedMark(e, n); m > 0) return setSpoilt(e, m);
  // Four is the most arguments that fit, so no function handled here may have a larger arity.
  double a[4];
  for (int32_t i = 0; i < n; ++i) a[i] = val_[e + i];
  double accumulator = 0.0;
  const NumericOutcome o = applyFixedArity(code, a, &accumulator);
  storeOutcome(e, mergeKinds(e, n), o.value, o.domain, o.error);
}

// @SMAX, @SMIN, @USER and the multiple inverse of k arguments. @USER is not called here: its
// value is left to the generator, and the executor only needs to know whether it is determined.
void StatementRun::counted(int32_t code, int32_t k) {
  if (k < 0 || (k == 0 && code != kOpUser) || !need(k)) {
    // need() may already have ended the run, and that status must not be replaced.
    if (!done_) illegal(code);
    return;
  }
  // @USER without arguments has nothing to replace, so its result opens a new entry.
  const int32_t e = k > 0 ? top_ - k + 1 : top_ + 1;
  for (int32_t i = e; i <= top_; ++i) {
    if (isText(i)) return endWith(kExecTextArithmetic);
  }
  const int32_t m = mergedMark(e, k);
  const int32_t kind = mergeKinds(e, k);
  top_ = e;
  if (m > 0) return setSpoilt(e, m);
  if (code == kOpUser) return setKind(e, 1.0, kind);
  if (code == kOpMultInv) {
    // The arguments are a probability p, then half weights, then half values; the value chosen is
    // the first whose running weight reaches p. With k = 7, p = 0.6 and weights 0.2, 0.5, 0.3, the
    // sums 0.2 and 0.7 choose the second value, in entry e + 5. If the weights never reach p, the
    // last value is taken.
    const int32_t half = (k - 1) / 2;
    const double p = val_[e];
    int32_t chosen = half;
    double sum = 0.0;
    for (int32_t j = 1; j <= half; ++j) {
      sum += val_[e + j];
      if (sum >= p) {
        chosen = j;
        break;
      }
    }
    if (p == 0.0) chosen = 1;
    // A probability outside 0 to 1 is a domain error whose size grows with the distance from 0.5:
    // p = 1.2 gives -0.7.
    if (p < 0 || p > 1) return storeOutcome(e, kind, 0.0, true, -std::fabs(p - 0.5));
    return setKind(e, val_[e + half + chosen], kind);
  }
  double r = val_[e];
  for (int32_t i = 1; i < k; ++i) {
    r = code == kOpSMax ? std::max(r, val_[e + i]) : std::min(r, val_[e + i]);
  }
  setKind(e, r, kind);
}

void StatementRun::membership(int32_t code, int32_t set) {
  const int32_t d = std::max(setDimension(work_, tpo_, set), 1);
  // Errors in the operands or the set end the run only in the pass in which the row would be new.
  // In other passes a set that cannot be built just leaves the result undetermined.
  const bool decisive = nail_ == pass_ - 1;
  if (top_ < d) {
    if (decisive) return endWith(kExecBadIn);
    return illegal(code);
  }
  const int32_t e = top_ - d + 1;
  for (int32_t i = e; i <= top_; ++i) {
    if (isText(i)) return endWith(kExecTextArithmetic);
  }
  if (const int32_t m = mergedMark(e, d); m > 0) {
    top_ = e;
    return setSpoilt(e, m);
  }
  if (mergeKinds(e, d) != XK_NUM) {
    top_ = e;
    return setKind(e, 0.0, XK_UNDEF);
  }
  if (setTableInt(work_, tpo_, set, kSETEVL) != 1) {
    int32_t failed = 0;
    EVLATT(work_, tpo_, &set, &failed);
    if (failed != 0) {
      top_ = e;
      if (!decisive) return setKind(e, 0.0, XK_UNDEF);
      tpo_->MSGINT[1] = set;
      return endWith(kExecSetNotAllocated);
    }
  }
  const int32_t tuple_form = 0;
  const int32_t loose = 0;
  int32_t p = 0;
  ATTPOS(work_, tpo_, &tuple_form, &set, &loose, val_ + 1, ref_ + 1, &top_, &p);
  top_ = e;
  // Not being a member is an ordinary answer here, 0, and not an error as in pushElement.
  if (p <= 0) return setNumber(e, 0.0);
  if (code == kOpIn) return setNumber(e, 1.0);
  // Tuples lie d words apart from the set's first position. With d = 2 and a start of 101,
  // position 105 gives member 3.
  setNumber(e, (p - setTableInt(work_, tpo_, set, kINXNTR)) / d + 1);
}

// A CALC statement reads every variable at its current value, solved or not, so the condition
// chooses by its value there; in the analysis of rows a condition on a variable not yet fixed
// leaves the choice open.
void StatementRun::conditional() {
  if (!need(3)) return;
  // The stack holds the condition, then the two alternatives. Only the chosen one is copied down,
  // so an error held by the other is dropped with it.
  const int32_t c = top_ - 2;
  top_ = c;
  if (isText(c)) return endWith(kExecTextArithmetic);
  if (isSpoilt(c)) return;
  if (!calc_ && !isDetermined(c)) return setKind(c, 0.0, XK_UNDEF);
  copyEntry(c, val_[c] != 0.0 ? c + 1 : c + 2);
}

// The subscripts of a reference entry are the d entries right above it, d being the dimension
// of its object; they are taken off the stack with it, and the entries above them move down.
bool StatementRun::dereference(int32_t e) {
  // Other kinds of entry need no resolving and are left as they are. False means that the run has
  // ended.
  const int32_t kind = kind_[e];
  if (kind != XK_ATTREF && kind != XK_NAMEREF && kind != XK_ROWREF) return true;
  const int32_t object = ref_[e];
  const int32_t set = kind == XK_ROWREF ? 0 : blockIntAt(work_, tpo_, tpo_->IDOWNR, object);
  const int32_t d = kind == XK_ROWREF
                        ? rowAttributeShape(work_, tpo_, object, nullptr, kEvalIndexMax)
                        : std::max(setDimension(work_, tpo_, set), 1);
  // Fewer than d entries above the reference means that subscripts are missing.
  if (e + d > top_) {
    tpo_->MSGINT[1] = set;
    tpo_->MSGINT[2] = 1;
    endWith(kExecNoElement);
    return false;
  }
  const int32_t above = top_ - e - d;
  // The push routines take subscripts from the top of the stack, so the entries above them are set
  // aside and put back afterwards. With e = 3, d = 2 and top_ = 7, entries 6 and 7 are saved, the
  // subscripts move to 3 and 4, the result lands in 3, and the saved entries return to 4 and 5.
  double saved_val[kEvalStackMax];
  int32_t saved_kind[kEvalStackMax];
  int32_t saved_ref[kEvalStackMax];
  int32_t saved_mark[kEvalStackMax];
  for (int32_t i = 0; i < above; ++i) {
    const int32_t from = e + d + 1 + i;
    saved_val[i] = val_[from];
    saved_kind[i] = kind_[from];
    saved_ref[i] = ref_[from];
    saved_mark[i] = mark_[from];
  }
  for (int32_t i = 0; i < d; ++i) copyEntry(e + i, e + 1 + i);
  top_ = e + d - 1;
  if (kind == XK_ROWREF) {
    pushRow(object);
  } else if (kind == XK_NAMEREF) {
    pushMemberName(set);
  } else {
    // Objects are numbered across all sets, so the column is counted from the set's first
    // attribute: object 12 with a first attribute of 10 is column 3.
    const int32_t column = object - setTableInt(work_, tpo_, set, kLASTUB) + 1;
    const int32_t loose = 0;
    int32_t p = 0;
    ATTPOS(work_, tpo_, &column, &set, &loose, val_ + 1, ref_ + 1, &top_, &p);
    top_ = e;
    if (p <= 0) {
      endWith(kExecBadLink);
      return false;
    }
    // Only the current value is kept; the entry no longer refers to the variable.
    setNumber(e, blockDblAt(work_, tpo_, tpo_->VARPRIMAL, p));
  }
  // A deferred error does not stop here: the spoilt entry stays in e and the entries above it are
  // still put back.
  if (done_) return false;
  for (int32_t i = 0; i < above; ++i) {
    const int32_t to = e + 1 + i;
    val_[to] = saved_val[i];
    kind_[to] = saved_kind[i];
    ref_[to] = saved_ref[i];
    mark_[to] = saved_mark[i];
  }
  top_ = e + above;
  return true;
}

void XECUTES(WORKAREA *work, TPOTYPE *tpo, const int32_t *first, const int32_t *last,
             const int32_t *calc, const int32_t *pass, int32_t *definitions, int32_t *row_name,
             int32_t *mark_blk, int32_t *list_blk, int32_t *mark_count, int32_t *unfinished,
             int32_t *warn_pending, int32_t *objective_row, double *result, int32_t *status) {
  *warn_pending = 0;
  // The run works directly on the caller's counters and blocks, so row numbers and lists carry
  // over from call to call. *warn_pending is cleared above but *unfinished is not, so that flag
  // starts with whatever the caller put there.
  const ExecInterface io{definitions, row_name,   mark_blk,     list_blk,
                         mark_count,  unfinished, warn_pending, objective_row};
  // Only the lowest bit of *calc selects CALC mode. finish() is called after a failed run too, so
  // the texts and held errors are released in either case.
  StatementRun run(work, tpo, (*calc & 1) != 0, *pass, io);
  run.execute(*first, *last);
  *result = run.finish();
  *status = run.status();
}
