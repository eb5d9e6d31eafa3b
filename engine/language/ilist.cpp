// The instruction list's code table, its stepping rule and its writers (see ilist.h).
#include "engine/language/ilist.h"

#include <algorithm>
#include <cstring>

#include "engine/core/workmem.h"

namespace {

// ILISTOPS: the listing names of the codes kIlistLowest to kIlistHighest, in code order.
constexpr const char *kOpNames[] = {
    "PRIORITY",
    "SPDISTTABLE",
    "BEGSUBSCR",
    "ENDSUBSCR",
    "SPDSTWILCOX",
    "SPDSTWEIBUL",
    "SPDSTSTBLPAR",
    "SPDSTPARETO",
    "SPDSTLOGIST",
    "SPDSTLOGNORM",
    "SPDSTLAPLACE",
    "SPDSTGUMBEL",
    "SPDSTGAMMA",
    "SPDSTCAUCHY",
    "SPDSTBETA",
    "SPDSTLOGR",
    "SPDSTNEGBINO",
    "SPDSTSTUDT",
    "SPDSTHYPRGEO",
    "SPDSTGEOM",
    "SPDSTFDIST",
    "SPDSTEXPO",
    "SPDSTCHIS",
    "SPDSTPOIS",
    "SPDSTBINO",
    "SPDSTTRIA",
    "SPDSTUNIF",
    "SPCORRLPEAR",
    "SPCORRLKEND",
    "SPCORRLPEAR",
    "SPSTGROW",
    "SPSMPSIZ",
    "SPDSTNRM",
    "SPTBLINST",
    "SPTBLOUTC",
    "SPTBLRNDV",
    "SPTBLSHAPE",
    "SPSTGRND",
    "SPSTGVAR",
    "CARD",
    "SOS3",
    "SOS2",
    "SOS1",
    "SEMIC",
    "NOP ,",
    "LINEMARK",
    "NOP )",
    "SUBND",
    "SLBND",
    "WARN",
    "BIN",
    "FREE",
    "IMPORT",
    "BND",
    "ROWNAME",
    "GIN",
    "BEGCND",
    "ENDCND",
    "BEGFOR",
    "ENDFOR",
    "BEGROW",
    "ENDROW",
    "PUSHN",
    "PUSHV",
    "PUSHS",
    "PUSHX",
    "PUSHZ",
    "SETUP",
    "GETNEXT",
    "GOTO",
    "IFGOTO",
    "POPSET",
    "PUSH INF",
    "PUSH ATX",
    "PUSH STR",
    "WRITEFOR",
    "PUSHSETN",
    "PUSHSR",
    "SOLVE",
    "X",
    "X",
    "X",
    "NEGATE",
    "NOT",
    "X",
    "X",
    "X",
    "X",
    "X",
    "X",
    "X",
    "X",
    "ADD",
    "SUB",
    "MUL",
    "DIV",
    "POW",
    "CMPEQ",
    "CMPNE",
    "CMPLE",
    "CMPGE",
    "CMPLT",
    "CMPGT",
    "AND",
    "OR",
    "MAX",
    "MIN",
    "X",
    "X",
    "X",
    "X",
    "X",
    "ABS",
    "SIN",
    "COS",
    "TAN",
    "LOG",
    "EXP",
    "FPA",
    "FPL",
    "PSN",
    "PSL",
    "PBN",
    "PEL",
    "PEB",
    "PPS",
    "PPL",
    "PFS",
    "PTD",
    "PCX",
    "PFD",
    "LGM",
    "SIGN",
    "FLOOR",
    "PHG",
    "WRAP",
    "SMAX",
    "SMIN",
    "RAND",
    "USER",
    "IN",
    "IF",
    "SQRT",
    "POW",
    "SQR",
    "MOD",
    "DUAL",
    "STATUS",
    "RANGEU",
    "RANGED",
    "FORMAT",
    "STRLEN",
    "NEWLINE",
    "ITERS",
    "NAME",
    "WRITE",
    "INDEX",
    "NONZ",
    "TYPE",
    "CLASS",
    "IFC",
    "SET",
    "STOP",
    "OKBOX",
    "PAUSE",
    "DIVERT",
    "RELEASE",
    "APISET",
    "NORMSINV",
    "LOG10",
    "PI",
    "ATAN2",
    "ATAN",
    "ASIN",
    "ACOS",
    "NORMSDENS",
    "NORMINV",
    "TRIAINV",
    "EXPOINV",
    "UNIFINV",
    "MULTINV",
    "SINH",
    "COSH",
    "TANH",
    "ASINH",
    "ACOSH",
    "ATANH",
    "LOGB",
    "TIME",
    "OBJBND",
    "SOLU",
    "SPLDSCEN",
    "SPNMSCEN",
    "SPPRSCEN",
    "?",
    "?",
    "?",
    "?",
    "?",
    "?",
    "?",
    "?",
    "OLE",
    "ODBC",
    "TEXT",
    "?",
    "?",
    "?",
    "?",
    "?",
    "?",
    "DEBUG",
    "PICTURE",
    "SMPI",
    "GEN",
    "RANK",
    "PSHATREF",
    "PSHSTREF",
    "?",
    "?",
    "POINTER",
    "ROWVEC",
    "SIZE",
    "DUPETOS",
    "GENXDE",
    "GENDUAL",
    "SMPS",
    "GENSCEN",
    "PUSHSUBM",
    "STATS",
};
// The table must hold one name for each code from -61 to 168, 230 in all, so a name added or
// dropped stops the build. Two names in swapped places would still pass, since only the length is
// checked.
static_assert(std::size(kOpNames) == kIlistHighest - kIlistLowest + 1);

constexpr const char *kRowTypeNames[] = {"MN", "GT", "EQ", "LT", "MX", "VT", "ST"};
constexpr int32_t kMinExpCap = 64;
constexpr int32_t kMinInsCap = 1000;

// Taking the magnitude in 64 bits keeps the most negative length from overflowing. A length of 0
// gives 0 words, 4 gives 1, and 5 or -5 gives 2.
int32_t textWords(int32_t length) {
  const int64_t n = std::abs(static_cast<int64_t>(length));
  return static_cast<int32_t>((n + 3) / 4);
}

// A code missing from this list, and from the special layouts in nextCodePosition, is stepped over
// as a single word. When a code gains an operand it must be entered here, or readers will take the
// operand for the next code.
bool isOneIntegerCode(int32_t c) {
  switch (c) {
    case kOpLineMark:
    case kOpNopParen:
    case kOpRowName:
    case kOpEndRow:
    case kOpPushV:
    case kOpPushX:
    case kOpPushZ:
    case kOpSetup:
    case kOpGetNext:
    case kOpGoto:
    case kOpIfGoto:
    case kOpPushAtx:
    case kOpWriteFor:
    case kOpPushSetN:
    case kOpPushSr:
    case kOpSMax:
    case kOpSMin:
    case kOpUser:
    case kOpIn:
    case kOpWrite:
    case kOpIndex:
    case kOpSet:
    case kOpStop:
    case kOpOkBox:
    case kOpPause:
    case kOpDivert:
    case kOpApiSet:
    case kOpSolu:
    case kOpPshAtRef:
    case kOpPshStRef:
    case kOpRowVec:
    case kOpSize:
    case kOpGenScen:
    case kOpPushSubm:
    case kOpSpDistTable:
      return true;
    default:
      return false;
  }
}

// These codes are followed by a count and then that many words. RANK has the same layout, although
// the listing looks its words up as attribute names and not as submodel names.
bool isSubmodelListCode(int32_t c) {
  switch (c) {
    case kOpSolve:
    case kOpDebug:
    case kOpPicture:
    case kOpGen:
    case kOpGenXde:
    case kOpGenDual:
    case kOpStats:
    case kOpRank:
      return true;
    default:
      return false;
  }
}

bool isDataLinkCode(int32_t c) {
  return c == kOpOle || c == kOpOdbc || c == kOpText || c == kOpPointer;
}

// Grows a block of 32-bit words to twice its capacity, but at least minimum and need words.
int32_t growWords(WORKAREA *work, TPOTYPE *tpo, int32_t *blk, int32_t *capacity, int64_t need,
                  int32_t minimum) {
  // Doubling keeps repeated appends cheap, while need covers one large request. From a capacity of
  // 1000, a need of 1500 gives 2000 words and a need of 2500 gives 2500. The sum is formed in 64
  // bits so that the limit test below sees the true size.
  const int64_t cap = std::max({2 * static_cast<int64_t>(*capacity), need, int64_t{minimum}});
  if (cap > MAXINT) return 1;
  int32_t count = static_cast<int32_t>(cap);
  // The recorded capacity changes only after the block is granted, so a refused request leaves it
  // as it was.
  if (setBlock(work, tpo, kTypeInt, count, blk) != kBlkGranted) return 1;
  *capacity = count;
  return 0;
}

}  // namespace

std::string_view ilistOpName(int32_t code) {
  // The range test has to come first because the code, less kIlistLowest, is used directly as an
  // index: -61 reads entry 0 and ENDROW, code 0, reads entry 61.
  if (code < kIlistLowest || code > kIlistHighest) return {};
  return kOpNames[code - kIlistLowest];
}

// The answer comes from the name table itself, so giving a placeholder entry a real name also
// changes the result here. A code outside the table has an empty name and yields false.
bool isUnwrittenCode(int32_t code) {
  const std::string_view name = ilistOpName(code);
  return name == "X" || name == "?";
}

std::string_view rowTypeName(int32_t type) {
  // The names stand in the order of the type words, which run without gaps from -2, so "EQ" for
  // type 0 is entry 2.
  if (type < kRowMinimize || type > kRowScript) return {};
  return kRowTypeNames[type - kRowMinimize];
}

std::string_view directionName(int32_t direction) {
  // Both names are padded to the same width so that the columns after them line up. Any direction
  // other than 0 counts as output.
  return direction == 0 ? "INPUT   " : "OUTPUT  ";
}

// The layouts here must agree with what the writers append, since a wrong step makes an operand
// look like a code. The result is greater than p even for an unknown code, which lets a reader's
// loop advance.
int32_t nextCodePosition(const WORKAREA *work, const TPOTYPE *tpo, int32_t blk, int32_t p) {
  const auto word = [&](int32_t q) { return getBlkInt(work, tpo, blk, q); };
  const int32_t c = word(p);
  if (c == kOpPushN || c == kOpPushS) return p + 3;
  // The length word stands at p + 1 and the characters follow it. For a 5-character text at p = 10
  // the characters fill words 12 and 13, and the next code is at 14.
  if (c == kOpPushStr) return p + 2 + textWords(word(p + 1));
  if (isOneIntegerCode(c)) return p + 2;
  // A negative count is taken as an empty list, so the step cannot go backwards.
  if (isSubmodelListCode(c)) return p + 2 + std::max(word(p + 1), 0);
  if (c == kOpSmpi || c == kOpSmps) {
    // The submodel count stands at p + 1 and the text length at p + 2. The text comes next and the
    // submodel list last, so both sizes are needed to find the end.
    return p + 3 + textWords(word(p + 2)) + std::max(word(p + 1), 0);
  }
  if (isDataLinkCode(c)) {
    // An input link is the code and three words with no object pairs, whatever its right-hand
    // count says.
    if (word(p + 1) == 0) return p + 4;
    // Line-mark pairs may stand between the object pairs and do not count.
    int32_t q = p + 4;
    // The count at p + 3 covers object pairs only. With a count of 2 and one line mark among them,
    // three pairs are passed and the next code is at p + 10.
    for (int32_t counted = 0; counted < word(p + 3); q += 2) {
      if (word(q) != kOpLineMark) ++counted;
    }
    return q;
  }
  return p + 1;
}

int32_t startIlist(WORKAREA *work, TPOTYPE *tpo) {
  // Only the counters are reset. A table that is already allocated is used again, and INSBLK is
  // left to the first append or reserve.
  tpo->NUMINS = 0;
  tpo->NUMEXP = 0;
  if (tpo->EXPBLK == 0 || tpo->EXPCAP < 1) {
    tpo->EXPCAP = 0;
    if (growWords(work, tpo, &tpo->EXPBLK, &tpo->EXPCAP, 0, kMinExpCap) != 0) {
      return kIlistNoMemoryStatus;
    }
  }
  putBlkInt(work, tpo, tpo->EXPBLK, 1, 1);
  return 0;
}

int32_t reserveIlist(WORKAREA *work, TPOTYPE *tpo) {
  // The test is strict, so more than 256 words are free when nothing is done. With a capacity of
  // 1000 the list grows once NUMINS reaches 744.
  if (tpo->INSBLK != 0 && tpo->NUMINS < tpo->INSCAP - kIlistFreeWords) return 0;
  return growWords(work, tpo, &tpo->INSBLK, &tpo->INSCAP, 0, kMinInsCap) == 0
             ? 0
             : kIlistNoMemoryStatus;
}

namespace {

// Room for n more words in the main list, whatever the per-token reserve left.
int32_t roomFor(WORKAREA *work, TPOTYPE *tpo, int64_t n) {
  // Writers ask for their whole length before the first word goes in, so a failed grow never
  // leaves half an operand. A request that fills the block exactly needs no growth.
  const int64_t need = static_cast<int64_t>(tpo->NUMINS) + n;
  if (tpo->INSBLK != 0 && need <= tpo->INSCAP) return 0;
  return growWords(work, tpo, &tpo->INSBLK, &tpo->INSCAP, need, kMinInsCap) == 0
             ? 0
             : kIlistNoMemoryStatus;
}

}  // namespace

int32_t putIlistWord(WORKAREA *work, TPOTYPE *tpo, int32_t word) {
  if (roomFor(work, tpo, 1) != 0) return kIlistNoMemoryStatus;
  putBlkInt(work, tpo, tpo->INSBLK, ++tpo->NUMINS, word);
  return 0;
}

int32_t putIlistNumber(WORKAREA *work, TPOTYPE *tpo, double value) {
  if (roomFor(work, tpo, 2) != 0) return kIlistNoMemoryStatus;
  // The double is split by its bytes in memory order, without conversion, and a reader must join
  // the two words in the same order.
  int32_t halves[2];
  std::memcpy(halves, &value, sizeof value);
  putBlkInt(work, tpo, tpo->INSBLK, ++tpo->NUMINS, halves[0]);
  putBlkInt(work, tpo, tpo->INSBLK, ++tpo->NUMINS, halves[1]);
  return 0;
}

int32_t putIlistText(WORKAREA *work, TPOTYPE *tpo, std::string_view text) {
  // A text longer than MAXINT / 2 characters is cut, and the length word holds the cut count.
  const int32_t n = static_cast<int32_t>(std::min<size_t>(text.size(), MAXINT / 2));
  const int32_t words = textWords(n);
  if (roomFor(work, tpo, 1 + static_cast<int64_t>(words)) != 0) return kIlistNoMemoryStatus;
  putBlkInt(work, tpo, tpo->INSBLK, ++tpo->NUMINS, n);
  for (int32_t w = 0; w < words; ++w) {
    // Clearing the word first makes the unused bytes of the last word zero. "ABCDE" is stored as
    // the length 5, a word with ABCD and a word with E and three zero bytes. An empty text stores
    // only its length word.
    int32_t packed = 0;
    const size_t from = static_cast<size_t>(w) * 4;
    std::memcpy(&packed, text.data() + from, std::min<size_t>(4, static_cast<size_t>(n) - from));
    putBlkInt(work, tpo, tpo->INSBLK, ++tpo->NUMINS, packed);
  }
  return 0;
}

int32_t ilistWord(const WORKAREA *work, const TPOTYPE *tpo, int32_t p) {
  return getBlkInt(work, tpo, tpo->INSBLK, p);
}

void setIlistWord(WORKAREA *work, TPOTYPE *tpo, int32_t p, int32_t word) {
  putBlkInt(work, tpo, tpo->INSBLK, p, word);
}

void patchJumpToNext(WORKAREA *work, TPOTYPE *tpo, int32_t q) {
  // The jump counts from its operand's own position. With q = 20 and NUMINS = 30 it becomes 11 and
  // leads to word 31, so this must run before the target word is appended.
  setIlistWord(work, tpo, q, tpo->NUMINS - q + 1);
}

int32_t closeSetLoop(WORKAREA *work, TPOTYPE *tpo, int32_t p) {
  // The old end is kept because the appends below move NUMINS, while both jumps are worked out
  // from it.
  const int32_t n = tpo->NUMINS;
  // Room for all three words is secured here, which is why the results of the appends are not
  // tested.
  if (roomFor(work, tpo, 3) != 0) return kIlistNoMemoryStatus;
  putIlistWord(work, tpo, kOpGoto);
  // With p = 12 and n = 30 this operand stands at 32 and is -21, leading to the GETNEXT code at
  // 11. The GETNEXT operand becomes 21 and leads to the POPSET at 33.
  putIlistWord(work, tpo, p - (n + 3));
  putIlistWord(work, tpo, kOpPopSet);
  setIlistWord(work, tpo, p, n + 3 - p);
  return 0;
}

int32_t endIlistExpression(WORKAREA *work, TPOTYPE *tpo, int32_t first) {
  // Two entries are written below, the new start and the end mark after it. With 64 entries, the
  // table still holds expression 63 and its mark, and expression 64 makes it grow.
  if (tpo->NUMEXP + 1 >= tpo->EXPCAP) {
    if (growWords(work, tpo, &tpo->EXPBLK, &tpo->EXPCAP, 0, kMinExpCap) != 0) return 1;
  }
  ++tpo->NUMEXP;
  putBlkInt(work, tpo, tpo->EXPBLK, tpo->NUMEXP, first);
  // The end mark is one past the last word, so an expression's length is the difference of two
  // neighbouring entries.
  putBlkInt(work, tpo, tpo->EXPBLK, tpo->NUMEXP + 1, tpo->NUMINS + 1);
  return 0;
}

int32_t expressionStart(const WORKAREA *work, const TPOTYPE *tpo, int32_t k) {
  return std::abs(getBlkInt(work, tpo, tpo->EXPBLK, k));
}

void dropLastExpression(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->NUMEXP < 1) return;
  tpo->NUMINS = expressionStart(work, tpo, tpo->NUMEXP) - 1;
  --tpo->NUMEXP;
  // The entry that was the dropped expression's start now serves as the end mark. Writing it again
  // also removes a negative sign: a start of -51 gives NUMINS 50 and the mark 51.
  putBlkInt(work, tpo, tpo->EXPBLK, tpo->NUMEXP + 1, tpo->NUMINS + 1);
}

int32_t moveToWriteList(WORKAREA *work, TPOTYPE *tpo, int32_t start) {
  const int32_t words = std::max(tpo->NUMINS - start + 1, 0);
  // Entry NUMWRT + 1 is the first free word of the write lists. It can be read only once a list
  // exists, so the first list starts at 1.
  const int32_t first = tpo->NUMWRT == 0 ? 1 : getBlkInt(work, tpo, tpo->WRTPTR, tpo->NUMWRT + 1);
  // One word more than the lists hold, and one start entry per list plus one.
  if (setBlock(work, tpo, kTypeInt, first + words, &tpo->WRTBLK) != kBlkGranted ||
      setBlock(work, tpo, kTypeInt, tpo->NUMWRT + 2, &tpo->WRTPTR) != kBlkGranted) {
    return kIlistNoMemoryStatus;
  }
  for (int32_t w = 0; w < words; ++w) {
    // The words are copied unchanged. Jumps are relative to their own operand, so those that stay
    // inside the moved range still lead to the right word.
    putBlkInt(work, tpo, tpo->WRTBLK, first + w, ilistWord(work, tpo, start + w));
  }
  putBlkInt(work, tpo, tpo->WRTPTR, 1, 1);
  // An empty range still counts as a list, with equal start and end entries.
  ++tpo->NUMWRT;
  putBlkInt(work, tpo, tpo->WRTPTR, tpo->NUMWRT + 1, first + words);
  tpo->NUMINS = start - 1;
  return 0;
}
