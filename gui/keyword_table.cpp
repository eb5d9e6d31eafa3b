/*
 * Holds the keyword list and answers whether a word is in it, without regard to the case of the
 * letters. The constructor has the list written into the cells in its source order and then sorts
 * the cells in place; IsKeyword relies on that order for its binary search. Sorting and searching
 * both compare with strcmp, and they must keep using the same comparison or words would be missed.
 * After construction the cells do not change, while the word passed to IsKeyword does. The size
 * query and the filling are static, so a caller can produce the unsorted table in its own memory
 * without an object.
 */
#include "gui/keyword_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The keywords in the order the table is written in; the table is sorted afterwards.
constexpr const char *kKeywords[KeywordTable::kCount] = {"@SIZE",
                                                         "@FOR",
                                                         "@SUM",
                                                         "@MAX",
                                                         "@MIN",
                                                         "@ABS",
                                                         "@SIN",
                                                         "@COS",
                                                         "@TAN",
                                                         "@LOG",
                                                         "@EXP",
                                                         "@FPA",
                                                         "@FPL",
                                                         "@PSN",
                                                         "@PSL",
                                                         "@PBN",
                                                         "@PEL",
                                                         "@PEB",
                                                         "@PPS",
                                                         "@PPL",
                                                         "@PFS",
                                                         "@PTD",
                                                         "@PCX",
                                                         "@PFD",
                                                         "@LGM",
                                                         "@SIGN",
                                                         "@FLOOR",
                                                         "@PHG",
                                                         "@WRAP",
                                                         "@SMAX",
                                                         "@SMIN",
                                                         "@RAND",
                                                         "@USER",
                                                         "@IN",
                                                         "@GIN",
                                                         "@BND",
                                                         "@BIN",
                                                         "@FREE",
                                                         "@WARN",
                                                         "@IMPORT",
                                                         "@WKX",
                                                         "@OLE",
                                                         "@ODBC",
                                                         "@TEXT",
                                                         "@INDEX",
                                                         "DATA",
                                                         "ENDDATA",
                                                         "SETS",
                                                         "ENDSETS",
                                                         "INIT",
                                                         "ENDINIT",
                                                         "TITLE",
                                                         "@STATUS",
                                                         "@DUAL",
                                                         "@RANGEU",
                                                         "@RANGED",
                                                         "@PRIORITY",
                                                         "@POINTER",
                                                         "END",
                                                         "MODEL",
                                                         "MIN",
                                                         "MAX",
                                                         "@QRAND",
                                                         "@IF",
                                                         "@FILE",
                                                         "@WRITE",
                                                         "@FORMAT",
                                                         "@STRLEN",
                                                         "@ITERS",
                                                         "@NAME",
                                                         "@WRITEFOR",
                                                         "@RIM",
                                                         "@NONZ",
                                                         "@TYPE",
                                                         "@CLASS",
                                                         "CALC",
                                                         "ENDCALC",
                                                         "@PROD",
                                                         "@NEWLINE",
                                                         "@SQRT",
                                                         "@POW",
                                                         "@MOD",
                                                         "@SQR",
                                                         "@TABLE",
                                                         "@IFC",
                                                         "@ELSE",
                                                         "@SOLVE",
                                                         "SUBMODEL",
                                                         "ENDSUBMODEL",
                                                         "@WHILE",
                                                         "@SET",
                                                         "@GEN",
                                                         "@PIC",
                                                         "@SMPI",
                                                         "@STOP",
                                                         "@PAUSE",
                                                         "@OKBOX",
                                                         "@BREAK",
                                                         "@DIVERT",
                                                         "@RELEASE",
                                                         "@APISET",
                                                         "@NORMSINV",
                                                         "@SEMIC",
                                                         "@SOS1",
                                                         "@SOS2",
                                                         "@SOS3",
                                                         "@CARD",
                                                         "@NORMSDENS",
                                                         "@NORMINV",
                                                         "@TRIAINV",
                                                         "@EXPOINV",
                                                         "@UNIFINV",
                                                         "@MULTINV",
                                                         "@SINH",
                                                         "@COSH",
                                                         "@TANH",
                                                         "@ASINH",
                                                         "@ACOSH",
                                                         "@ATANH",
                                                         "@LOGB",
                                                         "@RANK",
                                                         "@TIME",
                                                         "@OBJBND",
                                                         "@SOLU",
                                                         "@LOG10",
                                                         "@ATAN2",
                                                         "@ATAN",
                                                         "@ACOS",
                                                         "@ASIN",
                                                         "@DEBUG",
                                                         "@SPSTGVAR",
                                                         "@SPSTGRNDV",
                                                         "@SPTABLESHAPE",
                                                         "@SPTABLEOUTC",
                                                         "@SPTABLEINST",
                                                         "@SPTABLERNDV",
                                                         "@SPDISTNORM",
                                                         "@SPSAMPSIZE",
                                                         "@SPSTGROW",
                                                         "@SPDISTUNIF",
                                                         "@SPDISTTRIA",
                                                         "@SPDISTBINO",
                                                         "@SPDISTPOIS",
                                                         "@SPDISTCHIS",
                                                         "@SPDISTEXPO",
                                                         "@SPDISTFDST",
                                                         "@SPDISTGEOM",
                                                         "@SPDISTHYPG",
                                                         "@SPDISTSTUT",
                                                         "@SPLOADSCENE",
                                                         "@SPNUMSCENE",
                                                         "@SPPRBSCENE",
                                                         "@GENDUAL",
                                                         "@GENXDET",
                                                         "@SMPS",
                                                         "@PI",
                                                         "@SPDISTNEGB",
                                                         "@SPDISTLOGR",
                                                         "@SPDISTBETA",
                                                         "@SPDISTCACY",
                                                         "@SPDISTGAMM",
                                                         "@SPDISTGMBL",
                                                         "@SPDISTLAPL",
                                                         "@SPDISTLOGN",
                                                         "@SPDISTLGST",
                                                         "@SPDISTPRTO",
                                                         "@SPDISTWEIB",
                                                         "@GENSCENE",
                                                         "@SPCORRPEARSON",
                                                         "@SPCORRKENDALL",
                                                         "@SPCORRSPEARMAN",
                                                         "@SPDISTTABLE",
                                                         "@STATS"};

}  // namespace

// The order of the steps matters: the pointers are set up first, the filling writes through them,
// and only then are the cells sorted. Afterwards cell(i) gives the keyword at sorted position i,
// which is not its position in the source list.
KeywordTable::KeywordTable() {
  char *entries[kCount];
  // Each pointer refers to a place in cells_, not to a keyword. Once the sort has moved the
  // contents, entries[i] would point to a different word, so the pointers are of use only for the
  // filling.
  for (int i = 0; i < kCount; ++i) entries[i] = cells_[static_cast<size_t>(i)].data();
  FillKeywordTable(entries);
  // Whole 16-byte cells are exchanged, but only the text before the NUL is compared, so the blanks
  // behind it have no influence. '@' comes just before 'A' in ASCII, which puts the 158 words with
  // '@' at positions 0 to 157 and the 15 plain words, CALC to TITLE, at 158 to 172. A word
  // precedes its own extensions, as END does ENDCALC.
  std::sort(cells_.begin(), cells_.end(),
            [](const Cell &a, const Cell &b) { return std::strcmp(a.data(), b.data()) < 0; });
}

// Both pointers are written without a check, so neither may be null. The two numbers give the room
// FillKeywordTable needs: 173 cells of 16 bytes, 2,768 bytes in all.
void KeywordTable::GetKeywordTableSize(int *width, int *count) {
  *width = kWidth;
  *count = kCount;
}

// The caller owns the memory and must supply kCount pointers, each to at least kWidth writable
// bytes. The cells need not be adjacent, since each one is reached through its own pointer. All 16
// bytes of a cell are written, so nothing of its earlier content remains.
void KeywordTable::FillKeywordTable(char *const entries[kCount]) {
  for (int i = 0; i < kCount; ++i) {
    // The list must have exactly kCount entries. If kCount were raised without adding a word, the
    // last entry would be a null pointer and strlen would read through it; a list longer than
    // kCount does not compile.
    const size_t length = std::strlen(kKeywords[i]);
    std::memcpy(entries[i], kKeywords[i], length);
    entries[i][length] = '\0';
    // For "@PI" the length is 3: the letters take bytes 0 to 2, the NUL byte 3, and 16 - 3 - 1 =
    // 12 blanks fill bytes 4 to 15. "@SPCORRSPEARMAN" has 15 characters and leaves 0 blanks. A
    // keyword of 16 characters would already put its NUL outside the cell, and the unsigned
    // subtraction would then wrap to a huge count, so a longer keyword requires a larger kWidth.
    std::memset(entries[i] + length + 1, ' ', kWidth - length - 1);
  }
}

// The word must be writable and not null, and it stays in upper case even when the answer is
// false; a caller that still needs the original spelling must pass a copy. The '@' is part of the
// keyword: "@sum" is found and "sum" is not, whereas "max" and "@max" are both in the list.
bool KeywordTable::IsKeyword(char *word) const {
  // toupper is defined only for EOF and values that fit an unsigned char. Where char is signed, a
  // character above 127 would be negative, hence the inner cast.
  for (char *c = word; *c; ++c)
    *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  // The candidates are the cells from lo up to but not including hi. Whatever lies before lo is
  // smaller than the word, and whatever lies from hi onwards is greater.
  int lo = 0;
  int hi = kCount;
  // Each pass at least halves the range, so 173 cells need at most 8 comparisons. "TITLE" is
  // compared with the cells 86, 130, 152, 163, 168, 171 and 172 and is found in the last of these.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    // The NUL in the cell ends the comparison within its 16 bytes, so a word of any length can be
    // passed; one longer than 15 characters simply matches nothing.
    const int order = std::strcmp(word, cells_[static_cast<size_t>(mid)].data());
    if (order == 0) return true;
    // The cell at mid has been ruled out. Since hi is exclusive, setting it to mid drops that
    // cell.
    if (order < 0) {
      hi = mid;
    } else {
      // Here the + 1 is essential: with lo = 171 and hi = 172, mid is 171 again, and lo = mid
      // would repeat the same pass forever.
      lo = mid + 1;
    }
  }
  // The range is empty, so no cell equals the word. An empty word also ends here, because it sorts
  // before every keyword and hi moves down to 0.
  return false;
}
