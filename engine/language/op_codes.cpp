// The table of operations of the instruction list (see op_codes.h).
#include "engine/language/op_codes.h"

#include <algorithm>
#include <array>

#include "zunka.h"

namespace op_code_table {

using enum OpKind;

// In code order. MAX and MIN have no EP_ code of their own: the translator gathers the operands
// of a loop's @MAX or @MIN into one counted EP_MAX or EP_MIN.
constexpr OpCodeInfo kOpCodes[] = {
    {kOpNegate, kArithmetic, 1, EP_NEGATE},
    {kOpNot, kLogical, 1, EP_NOT},
    {kOpAdd, kArithmetic, 2, EP_PLUS},
    {kOpSub, kArithmetic, 2, EP_MINUS},
    {kOpMul, kArithmetic, 2, EP_MULTIPLY},
    {kOpDiv, kArithmetic, 2, EP_DIVIDE},
    {kOpPow, kArithmetic, 2, EP_POWER},
    {kOpCmpEq, kComparison, 2, EP_EQUAL},
    {kOpCmpNe, kComparison, 2, EP_NOT_EQUAL},
    {kOpCmpLe, kComparison, 2, EP_LTOREQ},
    {kOpCmpGe, kComparison, 2, EP_GTOREQ},
    {kOpCmpLt, kComparison, 2, EP_LTHAN},
    {kOpCmpGt, kComparison, 2, EP_GTHAN},
    {kOpAnd, kLogical, 2, EP_AND},
    {kOpOr, kLogical, 2, EP_OR},
    {kOpMax, kArithmetic, 2, 0},
    {kOpMin, kArithmetic, 2, 0},
    {kOpAbs, kFunction, 1, EP_ABS},
    {kOpSin, kFunction, 1, EP_SIN},
    {kOpCos, kFunction, 1, EP_COS},
    {kOpTan, kFunction, 1, EP_TAN},
    {kOpLog, kFunction, 1, EP_LN},
    {kOpExp, kFunction, 1, EP_EXP},
    {kOpFpa, kFunction, 2, EP_FPA},
    {kOpFpl, kFunction, 2, EP_FPL},
    {kOpPsn, kFunction, 1, EP_PSN},
    {kOpPsl, kFunction, 1, EP_PSL},
    {kOpPbn, kFunction, 3, EP_PBN},
    {kOpPel, kFunction, 2, EP_PEL},
    {kOpPeb, kFunction, 2, EP_PEB},
    {kOpPps, kFunction, 2, EP_PPS},
    {kOpPpl, kFunction, 2, EP_PPL},
    {kOpPfs, kFunction, 3, EP_PFS},
    {kOpPtd, kFunction, 2, EP_PTD},
    {kOpPcx, kFunction, 2, EP_PCX},
    {kOpPfd, kFunction, 3, EP_PFD},
    {kOpLgm, kFunction, 1, EP_LGM},
    {kOpSign, kFunction, 1, EP_SIGN},
    {kOpFloor, kFunction, 1, EP_FLOOR},
    {kOpPhg, kFunction, 4, EP_PHG},
    {kOpWrap, kFunction, 2, EP_WRAP},
    {kOpSMax, kCounted, -1, EP_MAX},
    {kOpSMin, kCounted, -1, EP_MIN},
    {kOpRand, kFunction, 1, EP_RAND},
    {kOpUser, kCounted, -1, EP_USER},
    {kOpIf, kConditional, 3, EP_IF},
    {kOpSqrt, kFunction, 1, EP_SQRT},
    {kOpPowFunction, kArithmetic, 2, EP_POWER},
    {kOpSqr, kArithmetic, 1, EP_SQR},
    {kOpMod, kArithmetic, 2, EP_MOD},
    {kOpDual, kModelQuery, 1, 0},
    {kOpStatus, kModelQuery, 0, 0},
    {kOpRangeU, kModelQuery, 1, 0},
    {kOpRangeD, kModelQuery, 1, 0},
    {kOpFormat, kText, 2, 0},
    {kOpStrLen, kText, 1, 0},
    {kOpNewline, kText, 1, 0},
    {kOpIters, kModelQuery, 0, 0},
    {kOpName, kText, 1, 0},
    {kOpNormSInv, kFunction, 1, EP_NORMSINV},
    {kOpLog10, kFunction, 1, EP_LOG},
    {kOpPi, kConstant, 0, EP_PI},
    {kOpAtan2, kFunction, 2, EP_ATAN2},
    {kOpAtan, kFunction, 1, EP_ATAN},
    {kOpAsin, kFunction, 1, EP_ASIN},
    {kOpAcos, kFunction, 1, EP_ACOS},
    {kOpNormSDens, kFunction, 1, EP_NORMDENS},
    {kOpNormInv, kFunction, 3, EP_NORMINV},
    {kOpTriaInv, kFunction, 4, EP_TRIAINV},
    {kOpExpoInv, kFunction, 2, EP_EXPOINV},
    {kOpUnifInv, kFunction, 3, EP_UNIFINV},
    {kOpMultInv, kCounted, -1, EP_MULTINV},
    {kOpSinh, kFunction, 1, EP_SINH},
    {kOpCosh, kFunction, 1, EP_COSH},
    {kOpTanh, kFunction, 1, EP_TANH},
    {kOpAsinh, kFunction, 1, EP_ASINH},
    {kOpAcosh, kFunction, 1, EP_ACOSH},
    {kOpAtanh, kFunction, 1, EP_ATANH},
    {kOpLogB, kFunction, 2, EP_LOGB},
    {kOpTime, kModelQuery, 0, 0},
    {kOpObjBnd, kModelQuery, 0, 0},
    {kOpSpNumScene, kModelQuery, 0, 0},
    {kOpSpPrbScene, kModelQuery, 1, 0},
};

// A new row must go where its code number puts it, or the build stops here; opCodeTable() promises
// its readers that order. The lookup by code does not rest on it, since kEntryOfCode is filled
// from each row's own code.
static_assert(std::ranges::is_sorted(kOpCodes, {}, &OpCodeInfo::code));

// The table turned round at compile time, so that opCodeInfo finds a row with one index instead of
// a search. The extern declarations in the header give this array and kOpCodes external linkage;
// without them a constexpr variable is local to its file and the inline lookups elsewhere would
// not link.
constexpr std::array<uint8_t, kIlistHighest - kIlistLowest + 1> kEntryOfCode = [] {
  // The braces zero the array, and a code without a row keeps its 0, which opCodeInfo turns into
  // nullptr.
  std::array<uint8_t, kIlistHighest - kIlistLowest + 1> places{};
  for (size_t k = 0; k < std::size(kOpCodes); ++k) {
    // Places count from one to keep 0 free: kOpNegate in row 0 stores 1 and kOpAbs in row 17
    // stores 18, and opCodeInfo takes the one off again. A code outside kIlistLowest to
    // kIlistHighest would index past the array, which constant evaluation refuses, so such a row
    // does not compile.
    places[static_cast<size_t>(kOpCodes[k].code - kIlistLowest)] = static_cast<uint8_t>(k + 1);
  }
  return places;
}();
// A place must fit uint8_t: a 256th row would store its place as 0 and read as no operation.
static_assert(std::size(kOpCodes) < 256);

}  // namespace op_code_table

// The view points at static storage, so it stays valid for the whole run. Its length is known only
// here, because the header declares kOpCodes without a bound.
std::span<const OpCodeInfo> opCodeTable() {
  return op_code_table::kOpCodes;
}
