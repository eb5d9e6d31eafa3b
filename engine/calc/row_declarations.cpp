// Rows, CALC assignments and variable-domain declarations of the statement executor
// (statement_run.h), and XBOUNDS.
//
// In analysis mode a row is emitted in the first pass after the last of the fixed variables that
// decide its existence (those in its @FOR filters, conditions and subscripts) was fixed: NAILRW
// is the highest fixing pass among them, and the row is new when NAILRW = pass - 1 and nothing
// in it was undetermined (NOTDFL). Declarations follow the same rule, so each is recorded once.
// In CALC mode the same row codes carry out assignments, and declarations are refused.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/calc/statement_run.h"
#include "engine/core/host_unit.h"
#include "engine/core/model_blocks.h"
#include "engine/core/model_tables.h"
#include "engine/core/name_hash.h"
#include "engine/core/names.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"
#include "engine/language/ilist.h"

namespace {

// A status of kFixedState or above counts as fixed, so the tests here use >= and not equality.
// kFreeState is what XBOUNDS writes when a variable that is not fixed ends up with no bound on
// either side.
constexpr int32_t kFreeState = 1;
constexpr int32_t kFixedState = 4;
constexpr int32_t kDefinedState = 6;  // fixed by an assignment, a definition or @RANK
// Measured after sosMember has normalized the label, so a run of several blanks counts as one
// character.
constexpr int32_t kSosLabelMax = 64;
constexpr int32_t kCard = 4;

// The bounds and integer flags of the variables: per variable a lower and an upper bound
// (defaults 0 and the engine's infinity) and an integer flag. Made or grown to the
// per-variable capacity when they do not cover variable j.
bool haveBoundBlocks(WORKAREA *work, TPOTYPE *tpo, int32_t j) {
  // blkWords counts four-byte words, so half of it is the number of doubles. The upper-bound block
  // speaks for all three blocks.
  const int64_t held =
      isLiveBlock(tpo, tpo->GENUPBLK) ? blkWords(tpo, tpo->GENUPBLK) / 2 : int64_t{0};
  if (j <= held) return true;
  // Asking for the whole variable capacity at once means that later calls for other variables
  // usually find their entry present.
  const int64_t needed = std::max<int64_t>({j, tpo->VARCAP, tpo->NVARS});
  // growBlock clears what it adds, which already gives the default lower bound 0 and integer flag
  // 0. Only the upper bounds need filling afterwards.
  if (!growBlock(work, tpo, kTypeDouble, &tpo->GENLOBLK, needed, kVarGrowMin) ||
      !growBlock(work, tpo, kTypeDouble, &tpo->GENUPBLK, needed, kVarGrowMin) ||
      !growBlock(work, tpo, kTypeInt, &tpo->GENINTBLK, needed, kVarGrowMin)) {
    return false;
  }
  const int64_t now = blkWords(tpo, tpo->GENUPBLK) / 2;
  // The fill starts after the entries held before, so bounds already declared survive. Growing
  // from 100 to 200 entries writes 101 to 200 only.
  for (int64_t k = held + 1; k <= now; ++k) putBlkDbl(work, tpo, tpo->GENUPBLK, k, tpo->BIGNUM);
  return true;
}

void traceLine(TPOTYPE *tpo, const std::string &text) {
  const auto length = static_cast<int32_t>(text.size());
  OUTLIN(tpo, &tpo->OUTUNIT, text.data(), &length);
  PRINTB();
}

// An int32_t needs at most 11 characters with its sign. to_chars writes no terminator, so the
// string is built from the start and end pointers.
std::string number(int32_t v) {
  char digits[16];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
}

}  // namespace

// Makes block *blk hold at least the needed number of elements of the given type, doubling from
// the larger of the held size and least. With nothing held, least 256 and needed 600, it tries
// 256, 512 and settles on 1024. least must be positive, because doubling zero would never reach
// the need. A false result means that the caller must not write beyond the old size.
bool growBlock(WORKAREA *work, TPOTYPE *tpo, int32_t type, int32_t *blk, int64_t needed,
               int32_t least) {
  const int64_t held = isLiveBlock(tpo, *blk) ? blkWords(tpo, *blk) * 4 / ELEMSIZE[type] : 0;
  if (needed <= held) return true;
  int64_t capacity = std::max<int64_t>(held, least);
  while (capacity < needed) capacity *= 2;
  // The test is made in 64 bits, before the count is narrowed for SETBLK; at this point the block
  // has not been touched.
  if (capacity > MAXINT) return false;
  auto count = static_cast<int32_t>(capacity);
  int32_t status = 0;
  SETBLK(&type, &count, work, tpo, blk, &status);
  if (status != kBlkGranted) return false;
  // The address is taken after SETBLK because growing may move the block. Only the new tail is
  // cleared, and callers rely on those zeros as unset marks and default values.
  std::memset(blkBytes(work, tpo, *blk) + held * ELEMSIZE[type], 0,
              static_cast<size_t>((capacity - held) * ELEMSIZE[type]));
  return true;
}

// Narrows the bounds of variable j to the intersection of the held and the given ones: 2 to 10
// followed by 5 to 20 leaves 5 to 10. A variable without bounds is stored in a coded form, lower 0
// and upper -BIGNUM, which is opened into -BIGNUM and BIGNUM before any comparison and coded again
// before storing. Any reader of the two blocks must know this form.
void XBOUNDS(WORKAREA *work, TPOTYPE *tpo, const int32_t *j, const double *lower,
             const double *upper, int32_t *status) {
  const double big = tpo->BIGNUM;
  if (std::fabs(*lower) > big || std::fabs(*upper) > big) {
    *status = kBoundsTooLarge;
    return;
  }
  if (!haveBoundBlocks(work, tpo, *j)) {
    *status = kBoundsNoMemory;
    return;
  }
  double lo = *lower;
  double up = *upper;
  if (lo == 0.0 && up <= -big) {
    lo = -big;
    up = big;
  }
  double now_lo = getBlkDbl(work, tpo, tpo->GENLOBLK, *j);
  double now_up = getBlkDbl(work, tpo, tpo->GENUPBLK, *j);
  if (now_lo == 0.0 && now_up <= -big) {
    now_lo = -big;
    now_up = big;
  }
  // Untouched defaults are replaced and not intersected. Otherwise the default lower bound 0 would
  // turn a declared range of -5 to 5 into 0 to 5.
  const bool defaults = now_lo == 0.0 && now_up >= big;
  if (!defaults) {
    lo = std::max(lo, now_lo);
    up = std::min(up, now_up);
  }
  // This return comes before the first write, so conflicting bounds leave the held ones as they
  // were. It also guarantees lo <= up, which std::clamp below requires.
  if (lo > up) {
    *status = kBoundsEmpty;
    return;
  }
  // A fixed variable keeps its value and status even when the new range excludes the value; one
  // not yet fixed has its current value moved into the range.
  const bool fixed = getBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], *j) >= kFixedState;
  if (!fixed) {
    const double value = getBlkDbl(work, tpo, tpo->VARPRIMAL, *j);
    putBlkDbl(work, tpo, tpo->VARPRIMAL, *j, std::clamp(value, lo, up));
  }
  // Back to the coded form for a variable open on both sides.
  if (lo <= -big && up >= big) {
    lo = 0.0;
    up = -big;
    if (!fixed) putBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], *j, kFreeState);
  }
  putBlkDbl(work, tpo, tpo->GENLOBLK, *j, lo);
  putBlkDbl(work, tpo, tpo->GENUPBLK, *j, up);
  *status = kBoundsSet;
}

// ---- Rows and assignments ----

void StatementRun::beginRow() {
  // A row that was not recorded leaves its marks behind, since only recordNewRow clears them on
  // the way. Going through the list resets just the marked variables, not the whole mark block.
  if (isLiveBlock(tpo_, *io_.mark_blk)) {
    for (int32_t i = 1; i <= *io_.mark_count; ++i) {
      putBlkInt(work_, tpo_, *io_.mark_blk, getBlkInt(work_, tpo_, *io_.list_blk, i), 0);
    }
  }
  *io_.mark_count = 0;
  in_row_ = true;
  // Whatever decided the enclosing @FOR filters also decides this row, so its nailing pass starts
  // from theirs and can only rise.
  nail_ = for_nail_[for_depth_];
  undetermined_ = false;
  condition_depth_ = 0;
  target_ = 0;
  target_value_ = 0.0;
  row_start_ = code_pos_;
}

void StatementRun::rowName(int32_t name) {
  *io_.row_name = name;
  // pos_ already stands behind the name's operand, so the stored start of the row is the first
  // code of its expression.
  row_start_ = pos_;
}

// Counts nested conditions and subscripts. While the count is above zero, a variable pushed inside
// a row affects when the row exists and is not listed as one of its variables.
void StatementRun::beginCondition() {
  ++condition_depth_;
}

// Closes a condition or subscript whose value is on top of the stack. In analysis mode an
// undetermined value becomes 0, and the row, or the @FOR filter outside a row, is marked as not
// decidable in this pass.
void StatementRun::endCondition() {
  condition_depth_ = std::max(condition_depth_ - 1, 0);
  // A spoilt entry is left alone, so that the consumer of the value, such as branch(), can raise
  // the error it carries.
  if (calc_ || top_ < 1 || isSpoilt(top_) || isDetermined(top_)) return;
  *io_.unfinished = -1;
  tpo_->MSGINT[1] = code_pos_;
  setNumber(top_, 0.0);
  if (in_row_) {
    undetermined_ = true;
  } else {
    for_determined_[for_depth_] = false;
  }
  // A row that the false condition skips is still named.
  if (word(pos_) == kOpIfGoto && word(pos_ + 2) == kOpBegRow && word(pos_ + 3) == kOpRowName) {
    *io_.row_name = word(pos_ + 4);
  }
}

// An assignment compiles to the variable, the expression, SUB and ENDROW 0: when SUB is about to
// run with exactly those two entries, they are the target and its value.
void StatementRun::assignment() {
  // pos_ is already past SUB here, so the words inspected are the instruction that follows it.
  if (!calc_ || word(pos_) != kOpEndRow || word(pos_ + 1) != kRowEqual) return;
  target_ = 0;
  target_value_ = 0.0;
  // A spoilt value in entry 2 is let through on purpose: SUB passes its mark to the result, and
  // endRow raises the error before the target is written. A left side such as 2*X is no longer a
  // variable entry, so the target stays 0 and endRow refuses the statement.
  if (top_ == 2 && kind_[1] == XK_VAR && !isSpoilt(1) && !isText(2)) {
    target_ = ref_[1];
    target_value_ = val_[2];
  }
}

// Ends a row and decides whether it takes effect. Declarations and script statements only clear
// the stack; for the others a held error comes first, then the test for a new row, then either
// recordNewRow in analysis mode or the assignment in CALC mode.
void StatementRun::endRow(int32_t relation) {
  if (relation == kRowDeclare || relation == kRowScript) {
    top_ = 0;
    in_row_ = false;
    return;
  }
  if (top_ >= 1 && raiseIfSpoilt(top_)) return;
  top_ = 0;
  in_row_ = false;
  if (undetermined_) *io_.unfinished = -1;
  // Equality, not >=, is what makes a row appear once. With nail_ 0 it is new in pass 1 and no
  // longer in pass 2; with nail_ 2 it waits for pass 3. CALC mode also accepts nail_ equal to the
  // pass, so with nail_ 0 an assignment runs in pass 0 as well as in pass 1.
  const bool nail_fits = nail_ == pass_ - 1 || (calc_ && nail_ == pass_);
  const bool new_row = nail_fits && !undetermined_;
  if (tpo_->TRACELVL >= 3) {
    traceLine(tpo_, "      END OF CON IN XECUTES, NUROW=" + number(new_row ? -1 : 0));
    traceLine(tpo_, "      NAILRW, IPASS, NOTDFL=" + number(nail_) + " " + number(pass_) + " " +
                        number(undetermined_ ? -1 : 0));
  }
  if (!new_row) return;
  if (!calc_) return recordNewRow(relation);
  if (target_ == 0) {
    tpo_->MSGINT[1] = code_pos_;
    return endWith(kExecNotAssignment);
  }
  putBlkDbl(work_, tpo_, tpo_->VARPRIMAL, target_, target_value_);
  putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarStatus], target_, kDefinedState);
  // Recording the pass before this one means that a condition on the variable gives nail_ = pass_
  // - 1, so a row depending on it counts as new in a pass of the same number.
  putBlkInt(work_, tpo_, tpo_->VARIBLK[kVarInt1], target_, pass_ - 1);
  ++tpo_->NCALCASG;
}

// Gives the row the next number and stores its index tuple, its place in the code, its sense and
// its list of variables. The count is raised first, so a failure further down ends the run with
// the number already taken.
void StatementRun::recordNewRow(int32_t relation) {
  const int32_t row = ++*io_.definitions;
  if (tpo_->TRACELVL >= 3) traceLine(tpo_, "      HAVE A NEW ROW, NUMDEF=" + number(row));
  const int32_t constraint_total = 2;
  STATUPD(&tpo_->HOSTCTX, &constraint_total, &row);
  if (stopRequested()) return;
  // Capacity is requested for twice the row number, so that growth stays rare: row 500 at a
  // capacity of 500 asks for 1000.
  if (row >= tpo_->ROWCAP) {
    int32_t entries = 2 * row;
    int32_t failed = 0;
    ROWSPC(work_, tpo_, &entries, &failed);
    if (failed != 0) return endWith(kExecNoMemory);
  }
  // The index tuple: one slot per open loop index, each with its primitive set and member.
  int32_t sets[kEvalIndexMax] = {};
  int32_t n = 0;
  for (int32_t f = 1; f <= nframes_; ++f) {
    const SetLoopFrame &frame = frames_[f];
    // A negative step marks a frame that contributes a single index, the set itself. Otherwise the
    // frame runs over tuples of step members, and the primitive set of each comes from the index
    // stub table.
    if (frame.step < 0) {
      sets[n++] = frame.set;
      continue;
    }
    const int32_t start = setTableInt(work_, tpo_, frame.set, kLXSTUB);
    for (int32_t i = 0; i < frame.step; ++i) {
      sets[n++] = blockIntAt(work_, tpo_, tpo_->NDXSTB, start + i);
    }
  }
  // A tuple is stored as its length n, then n sets, then n members. With n = 2 starting at word 10
  // it fills words 10 to 14, and NROWTUP becomes 14.
  const int32_t tuple = tpo_->NROWTUP + 1;
  const int32_t variables = tpo_->EXRUNCNT[kRowVariableList] + 1;
  // Both blocks are grown before either is written, so running out of memory leaves no
  // half-written tuple or list.
  if (!growBlock(work_, tpo_, kTypeInt, &tpo_->ROWTUPBLK, int64_t{tuple} + 2 * n, 256) ||
      !growBlock(work_, tpo_, kTypeInt, &tpo_->EXRUNBLK[kRowVariableList],
                 int64_t{variables} + *io_.mark_count, 256)) {
    return endWith(kExecNoMemory);
  }
  putBlkInt(work_, tpo_, tpo_->ROWTUPBLK, tuple, n);
  for (int32_t c = 1; c <= n; ++c) {
    putBlkInt(work_, tpo_, tpo_->ROWTUPBLK, tuple + c, sets[c - 1]);
    putBlkInt(work_, tpo_, tpo_->ROWTUPBLK, tuple + n + c, idx_[c]);
  }
  tpo_->NROWTUP = tuple + 2 * n;
  if (relation == kRowMinimize || relation == kRowMaximize) {
    // OBJROW belongs to the model and not to this run, so a second objective is noticed even when
    // the first was recorded in an earlier pass.
    if (tpo_->OBJROW != 0) {
      tpo_->MSGINT[1] = code_pos_;
      return endWith(kExecTwoObjectives);
    }
    tpo_->OBJROW = row;
    *io_.objective_row = row;
  }
  putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowTuple], row, tuple);
  putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowInt5], row, row_start_);
  putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowNameNo], row, *io_.row_name);
  putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowSense], row, relation);
  // The row keeps the position of its first variable in a list shared by all rows. Starting at 41
  // with three variables, it owns 41 to 43, and the list's count becomes 43.
  putBlkInt(work_, tpo_, tpo_->ROWIBLK[kRowInt6], row, variables);
  // Each mark is cleared as its variable is copied. With the count set to zero afterwards, the
  // next beginRow has nothing left to undo.
  for (int32_t i = 1; i <= *io_.mark_count; ++i) {
    const int32_t j = getBlkInt(work_, tpo_, *io_.list_blk, i);
    putBlkInt(work_, tpo_, tpo_->EXRUNBLK[kRowVariableList], variables + i - 1, j);
    putBlkInt(work_, tpo_, *io_.mark_blk, j, 0);
  }
  tpo_->EXRUNCNT[kRowVariableList] = variables - 1 + *io_.mark_count;
  *io_.mark_count = 0;
  // The caller's row count may be NROWS itself, as in the structural run of the compile driver, or
  // a separate counter; the maximum serves both.
  tpo_->NROWS = std::max(tpo_->NROWS, row);
}

// Adds variable j to the current row's list unless its mark shows that it is there already, so X +
// Y + X lists X and Y once each, in order of appearance. False means that memory ran out and the
// run has ended.
bool StatementRun::markRowVariable(int32_t j) {
  // The mark block is indexed by variable number and must reach past j; the list needs just one
  // more entry.
  const int64_t needed = std::max<int64_t>({j, tpo_->NVARS, tpo_->VARCAP});
  if (!growBlock(work_, tpo_, kTypeInt, io_.mark_blk, needed, kVarGrowMin) ||
      !growBlock(work_, tpo_, kTypeInt, io_.list_blk, int64_t{*io_.mark_count} + 1, kVarGrowMin)) {
    endWith(kExecNoMemory);
    return false;
  }
  if (getBlkInt(work_, tpo_, *io_.mark_blk, j) != 0) return true;
  putBlkInt(work_, tpo_, *io_.mark_blk, j, 1);
  putBlkInt(work_, tpo_, *io_.list_blk, ++*io_.mark_count, j);
  return true;
}

// Analysis mode: what pushing variable j tells about the current row or @FOR filter.
void StatementRun::noteFixedVariable(int32_t j) {
  const int32_t state = variableState(j);
  // Outside conditions and subscripts, a variable is part of the row's expression. States 5 and
  // kDefinedState keep it off the list, while one in kFixedState is still listed.
  if (in_row_ && condition_depth_ == 0) {
    if (state != 5 && state != kDefinedState) markRowVariable(j);
    return;
  }
  // A variable not fixed yet needs no action here: endCondition finds the undetermined result and
  // holds the row back.
  if (state < kFixedState) return;
  const int32_t pass = fixingPass(j);
  // Without a known fixing pass there is no telling in which pass the row would be new, so it is
  // treated as undetermined.
  if (pass == kNoFixingPass) {
    tpo_->MSGINT[1] = code_pos_;
    if (in_row_) {
      undetermined_ = true;
    } else {
      for_determined_[for_depth_] = false;
    }
    return;
  }
  // The row must wait for the last of its deciding variables: fixing passes 1 and 3 give 3, and
  // the row comes in pass 4.
  if (in_row_) {
    nail_ = std::max(nail_, pass);
  } else {
    for_nail_[for_depth_] = std::max(for_nail_[for_depth_], pass);
  }
}

// ---- Declarations ----

namespace {

int32_t argumentCount(int32_t code) {
  if (code == kOpBnd || code == kOpSemic) return 3;
  if (code == kOpBin || code == kOpGin || code == kOpFree) return 1;
  return 2;
}

}  // namespace

// Checks that the declaration is properly closed, refuses it in CALC mode, and passes it to its
// handler in the one pass where it counts.
void StatementRun::declaration(int32_t code) {
  // The compiler closes every declaration with NOP ) and the declaration's token.
  const bool closed = word(pos_ + 1) == kOpNopParen;
  // Three words are passed when closed: the code, NOP ) and the token.
  pos_ += closed ? 3 : 1;
  if (calc_) {
    tpo_->MSGINT[1] = code_pos_;
    return endWith(kExecNotAssignment);
  }
  if (!closed) return endWith(code == kOpWarn ? kExecBadWarn : kExecBadDomainUse);
  // @WARN leaves before the pass test because it has its own rule for when its condition may be
  // judged.
  if (code == kOpWarn) return warn();
  if (!isDeclarationPass() || !declarationArguments(code, argumentCount(code))) return;
  switch (code) {
    case kOpBnd:
    case kOpSemic:
      return boundDeclaration(code);
    case kOpBin:
    case kOpGin:
    case kOpFree:
      return variableDeclaration(code);
    case kOpSubnd:
    case kOpSlbnd:
      return oneSidedBound(code);
    case kOpPriority:
      return priority();
    default:
      return sosMember(code);
  }
}

// Declarations follow the nailing rule of rows, taken from the row if one is open and otherwise
// from the @FOR. In any other pass the arguments are dropped.
bool StatementRun::isDeclarationPass() {
  const int32_t nail = in_row_ ? nail_ : for_nail_[for_depth_];
  if (pass_ == nail + 1) return true;
  top_ = 0;
  return false;
}

// Checks the count, carries a deferred error on (the declaration is not recorded) and holds
// back a declaration whose arguments are not determined yet; true when it is to be recorded.
bool StatementRun::declarationArguments(int32_t code, int32_t count) {
  if (top_ < count) {
    endWith(code == kOpWarn ? kExecBadWarn : kExecBadDomainUse);
    return false;
  }
  const int32_t first = top_ - count + 1;
  // The arguments shrink to one spoilt entry that carries the merged error mark; nothing is raised
  // at this point.
  if (const int32_t m = mergedMark(first, count); m > 0) {
    top_ = first;
    setSpoilt(first, m);
    return false;
  }
  for (int32_t e = first; e <= top_; ++e) {
    if (kind_[e] == XK_UNDEF) {
      *io_.unfinished = -1;
      top_ = 0;
      return false;
    }
  }
  return true;
}

// Intersects the bounds through XBOUNDS, drops the arguments and turns the result into the
// executor's status, naming the variable in MSGINT(1).
void StatementRun::applyBounds(int32_t j, double lower, double upper) {
  int32_t result = kBoundsSet;
  XBOUNDS(work_, tpo_, &j, &lower, &upper, &result);
  top_ = 0;
  if (result == kBoundsSet) return;
  tpo_->MSGINT[1] = j;
  if (result == kBoundsTooLarge) return endWith(kExecBoundTooLarge);
  if (result == kBoundsEmpty) return endWith(kExecConflictingBounds);
  endWith(kExecNoMemory);
}

// A variable may serve as a bound only once it is fixed, since its stack value is then final.
bool StatementRun::isBoundValue(int32_t e) const {
  return kind_[e] != XK_VAR || variableState(ref_[e]) >= kFixedState;
}

// The stack holds lower bound, variable, upper bound. @BND tightens the variable's bounds, while a
// semicontinuous range is only recorded and leaves the bound blocks alone.
void StatementRun::boundDeclaration(int32_t code) {
  const int32_t lo = top_ - 2;
  for (int32_t e = lo; e <= top_; ++e) {
    if (isText(e)) return endWith(kExecTextArithmetic);
  }
  if (kind_[lo + 1] != XK_VAR || !isBoundValue(lo) || !isBoundValue(top_)) {
    return endWith(kExecBadDomainUse);
  }
  const int32_t j = ref_[lo + 1];
  if (val_[lo] > val_[top_]) {
    tpo_->MSGINT[1] = j;
    return endWith(kExecConflictingBounds);
  }
  if (code == kOpBnd) return applyBounds(j, val_[lo], val_[top_]);
  const int32_t record = tpo_->EXTABCNT[kSemicontinuousList] + 1;
  if (!growBlock(work_, tpo_, kTypeDouble, &tpo_->EXTABBLK[kSemicontinuousList],
                 3 * int64_t{record}, 3 * 256)) {
    return endWith(kExecNoMemory);
  }
  // One record is three doubles, with the variable number stored as a double as well. Record 3
  // takes entries 7 to 9.
  const double triple[3] = {static_cast<double>(j), val_[lo], val_[top_]};
  for (int32_t i = 0; i < 3; ++i) {
    putBlkDbl(work_, tpo_, tpo_->EXTABBLK[kSemicontinuousList], 3 * (record - 1) + 1 + i,
              triple[i]);
  }
  tpo_->EXTABCNT[kSemicontinuousList] = record;
  top_ = 0;
}

void StatementRun::variableDeclaration(int32_t code) {
  if (kind_[top_] != XK_VAR) return endWith(kExecBadDomainUse);
  const int32_t j = ref_[top_];
  // This is the coded form of a free variable, which XBOUNDS opens. Bounds declared earlier still
  // hold, because the open range is intersected with them.
  if (code == kOpFree) return applyBounds(j, 0.0, -tpo_->BIGNUM);
  if (!haveBoundBlocks(work_, tpo_, j)) return endWith(kExecNoMemory);
  putBlkInt(work_, tpo_, tpo_->GENINTBLK, j, 1);
  if (code == kOpBin) return applyBounds(j, 0.0, 1.0);
  top_ = 0;
}

void StatementRun::oneSidedBound(int32_t code) {
  const int32_t v = top_ - 1;
  if (kind_[v] != XK_VAR || !isBoundValue(top_) || isText(top_)) {
    return endWith(kExecBadDomainUse);
  }
  const int32_t j = ref_[v];
  if (!haveBoundBlocks(work_, tpo_, j)) return endWith(kExecNoMemory);
  double lower = getBlkDbl(work_, tpo_, tpo_->GENLOBLK, j);
  double upper = getBlkDbl(work_, tpo_, tpo_->GENUPBLK, j);
  // The coded free form must be opened first. An upper bound of 10 on a free variable then gives
  // -BIGNUM to 10 and not 0 to 10.
  if (lower == 0.0 && upper <= -tpo_->BIGNUM) {
    lower = -tpo_->BIGNUM;
    upper = tpo_->BIGNUM;
  }
  // The side not declared is passed back as it was read, so only one side changes. On untouched
  // defaults a lower bound of -5 is accepted, since XBOUNDS replaces defaults.
  if (code == kOpSubnd) return applyBounds(j, lower, val_[top_]);
  applyBounds(j, val_[top_], upper);
}

void StatementRun::priority() {
  const int32_t v = top_ - 1;
  // Any variable is refused as a priority, even a fixed one, unlike the bounds above.
  if (kind_[v] != XK_VAR || isText(top_) || kind_[top_] == XK_VAR) {
    return endWith(kExecBadDomainUse);
  }
  const int32_t record = tpo_->EXTABCNT[kPriorityList] + 1;
  if (!growBlock(work_, tpo_, kTypeInt, &tpo_->EXTABBLK[kPriorityList], 2 * int64_t{record},
                 2 * record + 32)) {
    return endWith(kExecNoMemory);
  }
  // Clamping comes before the cast so that a huge value cannot overflow: -4 becomes 0 and 7.9
  // becomes 7. Each record is a pair of variable and priority, so record 3 takes words 5 and 6.
  const auto value = static_cast<int32_t>(std::trunc(std::clamp(val_[top_], 0.0, double{MAXINT})));
  putBlkInt(work_, tpo_, tpo_->EXTABBLK[kPriorityList], 2 * record - 1, ref_[v]);
  putBlkInt(work_, tpo_, tpo_->EXTABBLK[kPriorityList], 2 * record, value);
  tpo_->EXTABCNT[kPriorityList] = record;
  top_ = 0;
}

// The stack holds the set's label and then a variable, or for @CARD possibly a number. The first
// use of a label creates the set, and later uses must have the same type.
void StatementRun::sosMember(int32_t code) {
  const int32_t l = top_ - 1;
  if (!isText(l)) return endWith(kExecSosLabelNotText);
  // Upper case, each run of blanks one comma: 'set a' and 'SET,A' name the same set.
  std::string label;
  // The comma is written only when the run of blanks ends, so leading and trailing blanks each
  // leave one comma too.
  bool blank = false;
  for (char c : text(l)) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    if (blank) label += ',';
    blank = false;
    label += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (blank) label += ',';
  const auto length = static_cast<int32_t>(label.size());
  if (length > kSosLabelMax) return endWith(kExecSosLabelTooLong);
  const int32_t type = code == kOpCard ? kCard : kOpSos1 - code + 1;
  // A name not in the table comes back as 0 or minus its free slot.
  int32_t set = findName(work_, tpo_, tpo_->SOSNAMES, label.data(), length);
  if (set <= 0) {
    int32_t kind = 0;
    int32_t index = 0;
    // A new label must not be a name that the model already knows as some other symbol.
    FNDSYM(work_, tpo_, label.c_str(), &kind, &index);
    if (kind != 0) return endWith(kExecSosLabelTooLong);
    if (insertName(work_, tpo_, tpo_->SOSNAMES, label.data(), length) != 0 ||
        !growBlock(work_, tpo_, kTypeInt, &tpo_->EXTABBLK[kSosSetTable],
                   2 * int64_t{tpo_->SOSNAMES.COUNT}, 2 * 128)) {
      return endWith(kExecNoMemory);
    }
    // A set has two words, its type and its cardinality, where -1 means that no cardinality was
    // given yet.
    set = tpo_->SOSNAMES.COUNT;
    putBlkInt(work_, tpo_, tpo_->EXTABBLK[kSosSetTable], 2 * set - 1, type);
    putBlkInt(work_, tpo_, tpo_->EXTABBLK[kSosSetTable], 2 * set, -1);
    tpo_->EXTABCNT[kSosSetTable] = set;
  } else if (getBlkInt(work_, tpo_, tpo_->EXTABBLK[kSosSetTable], 2 * set - 1) != type) {
    return endWith(kExecSosTypeClash);
  }
  // Under @CARD a fixed variable stands for its value and is read as the cardinality; under the
  // other types it is refused just below.
  const bool variable = kind_[top_] == XK_VAR && !(type == kCard && isDetermined(top_));
  if (variable) {
    if (isDetermined(top_)) return endWith(kExecBadDomainUse);
    const int32_t record = tpo_->EXTABCNT[kSosMemberList] + 1;
    if (!growBlock(work_, tpo_, kTypeInt, &tpo_->EXTABBLK[kSosMemberList], 2 * int64_t{record},
                   2 * 128)) {
      return endWith(kExecNoMemory);
    }
    putBlkInt(work_, tpo_, tpo_->EXTABBLK[kSosMemberList], 2 * record - 1, ref_[top_]);
    putBlkInt(work_, tpo_, tpo_->EXTABBLK[kSosMemberList], 2 * record, set);
    tpo_->EXTABCNT[kSosMemberList] = record;
    top_ = 0;
    return;
  }
  const double cardinality = val_[top_];
  const int32_t held = getBlkInt(work_, tpo_, tpo_->EXTABBLK[kSosSetTable], 2 * set);
  // Only @CARD takes a number, once per set, and it must be whole within 1e-6: 2.9999999 is stored
  // as 3, while 2.5 is refused.
  if (type != kCard || isText(top_) || cardinality < 0 || held != -1 ||
      std::fabs(cardinality - std::round(cardinality)) > 1e-6 || cardinality > MAXINT) {
    return endWith(kExecBadDomainUse);
  }
  putBlkInt(work_, tpo_, tpo_->EXTABBLK[kSosSetTable], 2 * set,
            static_cast<int32_t>(std::round(cardinality)));
  top_ = 0;
}

// The stack holds the warning text and then its condition. The text is shown only for a condition
// that is decided and not zero.
void StatementRun::warn() {
  if (top_ < 2 || !isText(top_ - 1)) return endWith(kExecBadWarn);
  const int32_t c = top_;
  double value = 0.0;
  if (raiseIfSpoilt(c)) return;
  // Being fixed is not enough: the variable must have been fixed in an earlier pass than this one.
  // Otherwise the warning stays pending and its text is not shown.
  const bool earlier_fix =
      kind_[c] == XK_VAR && variableState(ref_[c]) >= kFixedState && fixingPass(ref_[c]) < pass_;
  if (kind_[c] == XK_NUM || kind_[c] == XK_ROW || earlier_fix) {
    value = val_[c];
  } else {
    *io_.warn_pending = -1;
  }
  if (value != 0.0) {
    const int32_t start = 1;
    const auto length = static_cast<int32_t>(val_[c - 1]);
    int32_t halt = 0;
    DOWARN(work_, tpo_, &ref_[c - 1], &start, &length, &halt);
    // The user chose to halt at the warning: the run stops as at a halted @PAUSE.
    if ((halt & 1) != 0) return endWith(kExecUserInterrupt);
  }
  top_ = 0;
}
