// The compiled instruction list ILIST: the one compiled form of a model, shared by the compiler
// that writes it and by the interpreter, the executor, the generator, the structural analyzer,
// the listing and the model displays that read it.
//
// An ILIST is a postfix program for a value stack, a run of signed 32-bit words in a work-memory
// block (positions one-based). A code is the word at which a reader starts; its inline operands
// follow it:
//   integer    one word;
//   number     two words holding the 8 bytes of an IEEE 754 double in memory order;
//   text       a length word n, then ceil(|n| / 4) words with the characters packed four to a
//              word, first character in the lowest byte;
//   jump       one word d, the target being the position of d's own word plus d.
// The main list INSBLK holds the statements one after another; the expression-start table EXPBLK
// gives where each begins (entry NUMEXP + 1 is NUMINS + 1). The sets' membership conditions stand
// in CNDCOD (starts in SETCND), the @WRITE lists in WRTBLK (starts in WRTPTR), and SUBMPTR holds
// per submodel its first and last expression number.
//
// The code numbers, their listing names and the operand layouts below are a contract between
// these readers and writers: they never change.
#ifndef ENGINE_LANGUAGE_ILIST_H
#define ENGINE_LANGUAGE_ILIST_H

#include <cstdint>
#include <string_view>

#include "engine/core/tpotype.h"

// Codes run from kIlistLowest to kIlistHighest; the listing name of code c is entry c + 62 of
// ILISTOPS. Every code that a reader or writer names is listed here, so that no reader spells a
// code as a number; what each operation code computes stands in op_codes.h.
enum IlistCode : int32_t {
  kIlistLowest = -61,
  kOpPriority = -61,
  kOpSpDistTable = -60,
  kOpBegSubscr = -59,
  kOpEndSubscr = -58,
  // The parametric distributions other than the normal one, from @SPDISTWLCX to @SPDISTUNIF:
  // distribution number -32 minus the code.
  kOpSpDistWlcx = -57,
  kOpSpDistUnif = -35,
  kOpCorrSpearman = -34,
  kOpCorrKendall = -33,
  kOpCorrPearson = -32,
  kOpSpStgRow = -31,
  kOpSpSampSize = -30,
  kOpSpDistNorm = -29,
  kOpSpTableInst = -28,
  kOpSpTableOutc = -27,
  kOpSpTableRndv = -26,
  kOpSpTableShape = -25,
  kOpSpStgRndv = -24,
  kOpSpStgVar = -23,
  kOpCard = -22,
  kOpSos3 = -21,
  kOpSos2 = -20,
  kOpSos1 = -19,
  kOpSemic = -18,
  kOpNopComma = -17,
  kOpLineMark = -16,
  kOpNopParen = -15,
  kOpSubnd = -14,
  kOpSlbnd = -13,
  kOpWarn = -12,
  kOpBin = -11,
  kOpFree = -10,
  kOpImport = -9,
  kOpBnd = -8,
  kOpRowName = -7,
  kOpGin = -6,
  kOpBegCnd = -5,
  kOpEndCnd = -4,
  kOpBegFor = -3,
  kOpEndFor = -2,
  kOpBegRow = -1,
  kOpEndRow = 0,
  kOpPushN = 1,
  kOpPushV = 2,
  kOpPushS = 3,
  kOpPushX = 4,
  kOpPushZ = 5,
  kOpSetup = 6,
  kOpGetNext = 7,
  kOpGoto = 8,
  kOpIfGoto = 9,
  kOpPopSet = 10,
  kOpPushInf = 11,
  kOpPushAtx = 12,
  kOpPushStr = 13,
  kOpWriteFor = 14,
  kOpPushSetN = 15,
  kOpPushSr = 16,
  kOpSolve = 17,
  kOpNegate = 21,
  kOpNot = 22,
  kOpAdd = 31,
  kOpSub = 32,
  kOpMul = 33,
  kOpDiv = 34,
  kOpPow = 35,
  kOpCmpEq = 36,
  kOpCmpNe = 37,
  kOpCmpLe = 38,
  kOpCmpGe = 39,
  kOpCmpLt = 40,
  kOpCmpGt = 41,
  kOpAnd = 42,
  kOpOr = 43,
  kOpMax = 44,
  kOpMin = 45,
  kOpAbs = 51,
  kOpSin = 52,
  kOpCos = 53,
  kOpTan = 54,
  kOpLog = 55,
  kOpExp = 56,
  kOpFpa = 57,
  kOpFpl = 58,
  kOpPsn = 59,
  kOpPsl = 60,
  kOpPbn = 61,
  kOpPel = 62,
  kOpPeb = 63,
  kOpPps = 64,
  kOpPpl = 65,
  kOpPfs = 66,
  kOpPtd = 67,
  kOpPcx = 68,
  kOpPfd = 69,
  kOpLgm = 70,
  kOpSign = 71,
  kOpFloor = 72,
  kOpPhg = 73,
  kOpWrap = 74,
  kOpSMax = 75,
  kOpSMin = 76,
  kOpRand = 77,
  kOpUser = 78,
  kOpIn = 79,
  kOpIf = 80,
  kOpSqrt = 81,
  kOpPowFunction = 82,  // @POW(b, x): POW as a function, marked apart in generated lists
  kOpSqr = 83,
  kOpMod = 84,
  kOpDual = 85,
  kOpStatus = 86,
  kOpRangeU = 87,
  kOpRangeD = 88,
  kOpFormat = 89,
  kOpStrLen = 90,
  kOpNewline = 91,
  kOpIters = 92,
  kOpName = 93,
  kOpWrite = 94,
  kOpIndex = 95,
  kOpSet = 100,
  kOpStop = 101,
  kOpOkBox = 102,
  kOpPause = 103,
  kOpDivert = 104,
  kOpRelease = 105,
  kOpApiSet = 106,
  kOpNormSInv = 107,
  kOpLog10 = 108,
  kOpPi = 109,
  kOpAtan2 = 110,
  kOpAtan = 111,
  kOpAsin = 112,
  kOpAcos = 113,
  kOpNormSDens = 114,
  kOpNormInv = 115,
  kOpTriaInv = 116,
  kOpExpoInv = 117,
  kOpUnifInv = 118,
  kOpMultInv = 119,
  kOpSinh = 120,
  kOpCosh = 121,
  kOpTanh = 122,
  kOpAsinh = 123,
  kOpAcosh = 124,
  kOpAtanh = 125,
  kOpLogB = 126,
  kOpTime = 127,
  kOpObjBnd = 128,
  kOpSolu = 129,
  kOpSpLoadScene = 130,
  kOpSpNumScene = 131,
  kOpSpPrbScene = 132,
  kOpOle = 141,
  kOpOdbc = 142,
  kOpText = 143,
  kOpDebug = 150,
  kOpPicture = 151,
  kOpSmpi = 152,
  kOpGen = 153,
  kOpRank = 154,
  kOpPshAtRef = 155,
  kOpPshStRef = 156,
  kOpPointer = 159,
  kOpRowVec = 160,
  kOpSize = 161,
  kOpDupeTos = 162,
  kOpGenXde = 163,
  kOpGenDual = 164,
  kOpSmps = 165,
  kOpGenScen = 166,
  kOpPushSubm = 167,
  kOpStats = 168,
  kIlistHighest = 168,
};

// Type words that end a statement (the operand of ENDROW).
enum RowType : int32_t {
  kRowMinimize = -2,  // "MN"
  kRowGreater = -1,   // "GT": >= or >
  kRowEqual = 0,      // "EQ"
  kRowLess = 1,       // "LT": <= or <
  kRowMaximize = 2,   // "MX"
  kRowDeclare = 3,    // "VT": a variable-domain or structure declaration
  kRowScript = 4,     // "ST": a script statement
};

// Operand placeholders of forward jumps whose target is not known yet.
inline constexpr int32_t kJumpLoopLevel = 9999;      // exit of a further level of a loop
inline constexpr int32_t kJumpIndexTest = -99999;    // IFGOTO of a loop's index test
inline constexpr int32_t kJumpControl = -1;          // @IFC, @ELSE and @BREAK
inline constexpr int32_t kIlistFreeWords = 256;      // free words every token finds
inline constexpr int32_t kIlistNoMemoryStatus = 41;  // compiler status of a failed grow

// The listing name of a code (at most 12 characters; the listing pads it); empty outside
// kIlistLowest..kIlistHighest.
std::string_view ilistOpName(int32_t code);
// True for the codes that no construct writes (the "X" and "?" entries of the name table).
bool isUnwrittenCode(int32_t code);
// The two-character listing name of a type word from -2 to 4; empty for any other.
std::string_view rowTypeName(int32_t type);
// The 8-character name of a data-link direction (0 input, 1 output).
std::string_view directionName(int32_t direction);

// The position of the code after the one at position p of block blk, by the operand layout of
// each code (a text or list operand is read from the block). Readers step through a list with it.
int32_t nextCodePosition(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int32_t p);

// ---- Writing the main list ----

// Starts an empty list: NUMINS and NUMEXP 0, entry 1 of the expression-start table 1 (the table
// is allocated when missing). 0, or the compiler's out-of-memory status.
int32_t startIlist(WORKAREA *work, TPOTYPE *tpo);
// Makes sure kIlistFreeWords words are free: when NUMINS >= INSCAP - 256 the capacity doubles
// (at least 1000). 0, or kIlistNoMemoryStatus when the block cannot grow.
int32_t reserveIlist(WORKAREA *work, TPOTYPE *tpo);
// Appends one word, a double (two words) or a text (length word and packed characters), growing
// the block if it is full. 0 or kIlistNoMemoryStatus (nothing written).
int32_t putIlistWord(WORKAREA *work, TPOTYPE *tpo, int32_t word);
int32_t putIlistNumber(WORKAREA *work, TPOTYPE *tpo, double value);
int32_t putIlistText(WORKAREA *work, TPOTYPE *tpo, std::string_view text);
// Word p of the main list (1..NUMINS), and storing it.
int32_t ilistWord(const WORKAREA *work, const TPOTYPE *tpo, int32_t p);
void setIlistWord(WORKAREA *work, TPOTYPE *tpo, int32_t p, int32_t word);
// Fills the jump operand at position q so that it leads to the next word to be written.
void patchJumpToNext(WORKAREA *work, TPOTYPE *tpo, int32_t q);
// Closes the innermost set loop whose GETNEXT operand stands at position p: GOTO back to the
// GETNEXT code and POPSET, and the GETNEXT operand set to lead to the POPSET.
int32_t closeSetLoop(WORKAREA *work, TPOTYPE *tpo, int32_t p);
// Ends the expression that began at position first: NUMEXP grows, the table entries NUMEXP and
// NUMEXP + 1 become first and NUMINS + 1 (the table doubles, at least 64, when full). 0, or 1
// when the table cannot grow (message 0, the compilation stops).
int32_t endIlistExpression(WORKAREA *work, TPOTYPE *tpo, int32_t first);
// Entry k of the expression-start table, as a magnitude (the structural analyzer marks entries
// by their sign).
int32_t expressionStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t k);
// Removes the last expression again (a calculation section once it has run): NUMEXP falls back
// by one and NUMINS to the word before its start.
void dropLastExpression(WORKAREA *work, TPOTYPE *tpo);
// Moves the words from position start to NUMINS into a new @WRITE list: NUMWRT grows, WRTPTR
// gets its end, and NUMINS falls back to start - 1. 0 or kIlistNoMemoryStatus (nothing moved).
int32_t moveToWriteList(WORKAREA *work, TPOTYPE *tpo, int32_t start);

#endif
