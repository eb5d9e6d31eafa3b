// The scanner GETKX2 and the tokenizer GETSYM with GETSYMTXT and SKPMODWRD (see
// model_scanner.h). Positions are one-based positions of the line buffer CMPBUF; the cursor
// CMPREADPOS is the last character consumed and CMPLEN the last valid one.
#include "engine/language/model_scanner.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/line_output.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/core/text_input.h"
#include "engine/core/text_services.h"

namespace {

constexpr char kTerminator = '\0';
constexpr int32_t kRefillMargin = 9;  // refill while at most line width + 9 characters are unread

// The level is tested only in here, so a text joined together at the call is built even when
// nothing is printed. Code that runs once per character therefore tests TRACELVL itself before it
// builds the text.
void trace(TPOTYPE *tpo, int32_t level, std::string_view text) {
  if (tpo->TRACELVL >= level) outputLine(tpo, tpo->OUTUNIT, text);
}

std::string number(int32_t value) {
  return " " + std::to_string(value);
}

// Compares ASCII ranges directly, so the answer does not depend on the locale, and a byte above
// 127 is not a word character even where char is signed.
bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Reads the line mark whose terminator stands at position p; the current line becomes its number
// unless the switch is negative.
void takeLineMark(TPOTYPE *tpo, const char *text, int32_t p, int32_t end, int32_t line_switch) {
  // p is one-based, so text[p] and text[p + 1] are the two characters after the terminator. A mark
  // whose number bytes would lie beyond end is ignored and the current line stays as it was.
  if (line_switch < 0 || p + 2 > end) return;
  const auto low = static_cast<unsigned char>(text[p]);
  const auto high = static_cast<unsigned char>(text[p + 1]);
  // The low byte comes first: bytes 44 and 1 give 44 + 256 = 300. CMPLINE holds 16 signed bits, so
  // a number above 32767 becomes negative.
  tpo->CMPLINE = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// Calls GETKX2 without a comment character, so a comment mark is returned like other text. Blanks
// are skipped, so a blank result can only mean that the buffer ended. CMPLINE follows the line
// marks passed, so a caller that only looks ahead must restore it.
char nextSignificant(TPOTYPE *tpo, int32_t *position) {
  char result = ' ';
  const char no_comment = ' ';
  GETKX2(tpo, &no_comment, tpo->CMPBUF, position, &tpo->CMPLEN, &result);
  return result;
}

// Fills the buffer while its unread part is short and text is left. 0 or FILBUF's status.
int32_t refill(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
               const int32_t *text_length) {
  int32_t status = 0;
  // The loop ends only when enough text is unread or the block is used up, so it relies on FILBUF
  // moving *read_position or adding unread text on each successful call.
  while (tpo->CMPLEN - tpo->CMPREADPOS <= tpo->LINLEN + kRefillMargin &&
         *read_position <= *text_length) {
    FILBUF(work, tpo, text_block, read_position, text_length, &status);
    if (status > 0) return status;
  }
  return 0;
}

// Finds the first significant character, refilling as needed: its position, or 0 when the model
// text is exhausted; the cursor stands just before it. -status on a FILBUF failure.
int32_t findTokenStart(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block,
                       int32_t *read_position, const int32_t *text_length) {
  for (;;) {
    const int32_t status = refill(work, tpo, text_block, read_position, text_length);
    if (status > 0) return -status;
    int32_t p = tpo->CMPREADPOS;
    // A blank means that only blanks and line marks were left in the buffer. The cursor is
    // otherwise put one before the character found, so that matching reads this character again as
    // the first of the token.
    if (nextSignificant(tpo, &p) != ' ') {
      tpo->CMPREADPOS = p - 1;
      return p;
    }
    if (*read_position > *text_length) return 0;
    // The rest of the buffer holds nothing significant, so it is declared read; the unread count
    // becomes 0 and the next refill can bring in more text.
    tpo->CMPREADPOS = tpo->CMPLEN;
  }
}

// The text rule of "!3" (quoted or bare) and "!4" (quoted only); the text into text (room for
// kTextItemMax). False when no text item stands at the cursor.
bool matchText(TPOTYPE *tpo, bool bare_allowed, char *text, int32_t *length) {
  // The line is noted at the start because a text item may not run over a line end: the scan below
  // gives up as soon as a mark changes CMPLINE.
  const int32_t line = tpo->CMPLINE;
  int32_t p = tpo->CMPREADPOS;
  const char first = nextSignificant(tpo, &p);
  if (first == ' ') return false;
  const bool quoted = first == '\'' || first == '"';
  if (!quoted && !bare_allowed) return false;
  const int32_t start = quoted ? p + 1 : p;
  int32_t stop = 0;  // the character after the text
  // The scan uses nextSignificant only to find the delimiter; the text is later copied from the
  // buffer itself, so inner blanks survive. For 'A B' at positions 1 to 5, start is 2, stop is 5
  // and three characters are copied. Two quotes side by side give a match of length 0.
  for (int32_t q = p;;) {
    const char c = nextSignificant(tpo, &q);
    if (c == ' ' || q > tpo->CMPLEN || tpo->CMPLINE != line) return false;
    if (quoted ? c == first : (c == ')' || c == ';' || c == ',')) {
      stop = q;
      break;
    }
  }
  int32_t n = 0;
  // Counting ends at a terminator too, so the bytes of a line mark that did not change the line
  // never get into the text.
  for (int32_t q = start; q < stop && tpo->CMPBUF[q - 1] != kTerminator; ++q) ++n;
  if (n > kTextItemMax) return false;
  std::memcpy(text, tpo->CMPBUF + start - 1, static_cast<size_t>(n));
  *length = n;
  // A closing quote belongs to the item and is consumed. The delimiter after a bare text is left
  // unread, so the caller can ask for it as the next token.
  tpo->CMPREADPOS = quoted ? stop : stop - 1;
  return true;
}

// Matches the literal token text at the cursor, moving the cursor past it.
bool matchLiteral(TPOTYPE *tpo, std::string_view token) {
  // The letter before the star is required so that the operator "*", a token of one character, is
  // matched literally and not taken for a prefix token.
  const bool prefix = token.size() > 1 && token.back() == '*' && token[token.size() - 2] >= 'A' &&
                      token[token.size() - 2] <= 'Z';
  if (prefix) token.remove_suffix(1);
  // The cursor advances with each character that matches, so a failed match leaves it somewhere
  // inside the word; GETSYM puts it back before the next candidate.
  for (const char t : token) {
    int32_t p = tpo->CMPREADPOS;
    const char found = nextSignificant(tpo, &p);
    if (t == ' ') {
      // A gap shows as a distance of more than 1 to the next character. For "DATA " on the text
      // "DATA X" the cursor is at 4 and X at 6, so the blank is accepted and the cursor moves to
      // 5; on "DATAX" the distance is 1 and the match fails.
      if (p - tpo->CMPREADPOS <= 1) return false;
      tpo->CMPREADPOS = p - 1;
      continue;
    }
    char upper = ' ';
    UPCHAR2(&upper, &found);
    if (tpo->TRACELVL >= 4) trace(tpo, 4, std::string(" COMPARE: ") + t + " " + upper);
    // Only the model text is raised to upper case, so a token text must be written in capitals to
    // match at all. At the end of the buffer found is blank, which fails here as well.
    if (upper != t) return false;
    tpo->CMPREADPOS = p;
  }
  const char last = token.empty() ? ' ' : token.back();
  if (!prefix && isWordChar(last) && !(last >= '0' && last <= '9')) {
    // Looks at the raw next character, not the next significant one, so a blank or a line mark
    // ends the word. This is what keeps END from matching the start of ENDDATA.
    const int32_t next = tpo->CMPREADPOS + 1;
    if (next <= tpo->CMPLEN && isWordChar(tpo->CMPBUF[next - 1])) return false;
  }
  return true;
}

struct TokenOutputs {
  int32_t *integer;
  double *real;
  char *name;
  int32_t *name_length;
  char *text;
  int32_t *text_length;
};

// Matches one token text at the cursor; the class outputs are written only on a match.
bool matchToken(WORKAREA *work, TPOTYPE *tpo, std::string_view token, const TokenOutputs &out) {
  // A text that is not exactly "!" and a digit from 1 to 5 is matched as a literal.
  if (token.size() != 2 || token[0] != '!' || token[1] < '1' || token[1] > '5') {
    return matchLiteral(tpo, token);
  }
  int32_t status = 0;
  switch (token[1]) {
    case '1': {
      double value = 0.0;
      SCANREAL(tpo, tpo->CMPBUF, &tpo->CMPREADPOS, &tpo->CMPLEN, &status, &value);
      trace(tpo, 4,
            " BACK FROM TXT2NM - NOLUCK, VAL:" + number(status) + " " + std::to_string(value));
      if (status == 1) return false;
      // Status 2 still counts as a match; it is only tallied in NTRUNC.
      if (status == 2) ++tpo->NTRUNC;
      *out.real = value;
      return true;
    }
    case '2': {
      char name[64];
      int32_t length = 0;
      GETIDN(work, tpo, tpo->CMPBUF, &tpo->CMPREADPOS, &tpo->CMPLEN, name, &length);
      trace(tpo, 4,
            " BACK FROM ENKODE - NBYTES, KNAME:" + number(length) + " " +
                std::string(name, static_cast<size_t>(std::min(length, 8))));
      if (length < 1) return false;
      // Copies the whole 64-character field and not just the name's length, so out.name must have
      // room for 64.
      std::memcpy(out.name, name, sizeof name);
      *out.name_length = length;
      return true;
    }
    case '5': {
      int32_t value = 0;
      SCANINT(tpo, tpo->CMPBUF, &tpo->CMPREADPOS, &tpo->CMPLEN, &status, &value);
      trace(tpo, 4, " BACK FROM TXT2INT - NOLUCK, IVAL:" + number(status) + number(value));
      if (status > 0) return false;
      *out.integer = value;
      return true;
    }
    default:
      // "!3" and "!4" share one rule; only "!3" allows a text without quotes.
      return matchText(tpo, token[1] == '3', out.text, out.text_length);
  }
}

// The separator rule: the token must be followed by a blank or a line mark, or end the text.
bool separatorFollows(TPOTYPE *tpo) {
  int32_t p = tpo->CMPREADPOS;
  const int32_t line = tpo->CMPLINE;
  const char next = nextSignificant(tpo, &p);
  tpo->CMPLINE = line;
  return next == ' ' || p - tpo->CMPREADPOS > 1;
}

// Moves the position to the next blank of text: 0 with the position on it, 1 when the end came
// first (comments skipped, line marks passed).
int32_t skipToBlank(TPOTYPE *tpo, char comment, const char *text, int32_t *position, int32_t end,
                    int32_t line_switch) {
  // The search starts after *position, and *position is written only when a blank is found, so the
  // caller keeps its old place when the end comes first.
  for (int32_t p = *position + 1; p <= end; ++p) {
    const char c = text[p - 1];
    if (c == ' ') {
      *position = p;
      return 0;
    }
    if (comment != ' ' && c == comment) {
      while (p <= end && text[p - 1] != ';') ++p;
    } else if (c == kTerminator) {
      takeLineMark(tpo, text, p, end, line_switch);
      p += 3;
    }
  }
  return 1;
}

}  // namespace

// One closing offset is added after the last token, so that the length of token k is always
// starts[k + 1] - starts[k]. The tokens "!1" and "+" give the text "!1+" and the offsets 0, 1, 3,
// 4.
TokenTable makeTokenTable(const std::vector<std::string> &tokens) {
  TokenTable table;
  table.starts.push_back(0);
  for (const std::string &t : tokens) {
    table.starts.push_back(static_cast<int32_t>(table.texts.size()) + 1);
    table.texts += t;
  }
  table.starts.push_back(static_cast<int32_t>(table.texts.size()) + 1);
  return table;
}

const TokenTable &compilerTokens() {
  // A token's number is its place in this list, and kTokenEnd relies on END being the 20th. An
  // entry put in or taken out before the end renumbers those after it. The order here does not
  // decide which token wins; the order of the candidate list given to GETSYM does.
  static const TokenTable table = makeTokenTable({
      "!1",
      "!2",
      "!3",
      "#NOT#",
      "+",
      "-",
      "*",
      "/",
      "^",
      "#EQ#",
      "#NE#",
      "#LE#",
      "#GE#",
      "#LT#",
      "#GT#",
      "#AND#",
      "#OR#",
      "MAX=",
      "MIN=",
      "END",
      ";",
      "<=",
      "<",
      "=",
      ">=",
      ">",
      ")",
      ",",
      ":",
      "|",
      "&",
      "[",
      "]",
      "@SIZE(",
      "@FOR(",
      "@SUM(",
      "@MAX(",
      "@MIN(",
      "@PROD(",
      "@WRITEFOR(",
      "(",
      "@ABS(",
      "@SIN(",
      "@COS(",
      "@TAN(",
      "@LOG(",
      "@EXP(",
      "@FPA(",
      "@FPL(",
      "@PSN(",
      "@PSL(",
      "@PBN(",
      "@PEL(",
      "@PEB(",
      "@PPS(",
      "@PPL(",
      "@PFS(",
      "@PTD(",
      "@PCX(",
      "@PFD(",
      "@LGM(",
      "@SIGN(",
      "@FLOOR(",
      "@PHG(",
      "@WRAP(",
      "@SMAX(",
      "@SMIN(",
      "@RAND(",
      "@USER(",
      "@IN(",
      "@IF(",
      "@SQRT(",
      "@POW(",
      "@SQR(",
      "@MOD(",
      "@DUAL(",
      "@STATUS(",
      "@RANGEU(",
      "@RANGED(",
      "@FORMAT(",
      "@STRLEN(",
      "@NEWLINE(",
      "@ITERS(",
      "@NAME(",
      "@WRITE(",
      "@RIM(",
      "@NONZ(",
      "@TYPE(",
      "@CLASS(",
      "@IFC(",
      "@SET(",
      "@STOP(",
      "@OKBOX(",
      "@PAUSE(",
      "@DIVERT(",
      "@RELEASE(",
      "@APISET(",
      "@NORMSINV(",
      "@LOG10(",
      "@PI(",
      "@ATAN2(",
      "@ATAN(",
      "@ASIN(",
      "@ACOS(",
      "@NORMSDENS(",
      "@NORMINV(",
      "@TRIAINV(",
      "@EXPOINV(",
      "@UNIFINV(",
      "@MULTINV(",
      "@SINH(",
      "@COSH(",
      "@TANH(",
      "@ASINH(",
      "@ACOSH(",
      "@ATANH(",
      "@LOGB(",
      "@TIME(",
      "@OBJBND(",
      "@SOLU(",
      "@SPLOADSCENE(",
      "@SPNUMSCENE(",
      "@SPPRBSCENE(",
      "@GIN(",
      "@BND(",
      "@BIN(",
      "@PRIORITY(",
      "@FREE(",
      "@SEMIC(",
      "@SOS1(",
      "@SOS2(",
      "@SOS3(",
      "@CARD(",
      "@SPSTGVAR(",
      "@SPSTGRNDV(",
      "@SPTABLESHAPE(",
      "@SPTABLERNDV(",
      "@SPTABLEOUTC(",
      "@SPTABLEINST(",
      "@SPDISTNORM(",
      "@SPSAMPSIZE(",
      "@SPSTGROW(",
      "@SPCORRPEARSON(",
      "@SPCORRKENDALL(",
      "@SPCORRSPEARMAN(",
      "@SPDISTUNIF(",
      "@SPDISTTRIA(",
      "@SPDISTBINO(",
      "@SPDISTPOIS(",
      "@SPDISTCHIS(",
      "@SPDISTEXPO(",
      "@SPDISTFDST(",
      "@SPDISTGEOM(",
      "@SPDISTHYPG(",
      "@SPDISTSTUT(",
      "@SPDISTNEGB(",
      "@SPDISTLOGR(",
      "@SPDISTBETA(",
      "@SPDISTCACY(",
      "@SPDISTGAMM(",
      "@SPDISTGMBL(",
      "@SPDISTLAPL(",
      "@SPDISTLOGN(",
      "@SPDISTLGST(",
      "@SPDISTPRTO(",
      "@SPDISTSTPA(",
      "@SPDISTWEIB(",
      "@SPDISTWLCX(",
      "@SPDISTTABLE(",
      "@WARN(",
      "@IMPORT(",
      "@WKX(",
      "@OLE(",
      "@ODBC(",
      "@TEXT(",
      "@TABLE(",
      "@INDEX(",
      "@QRAND(",
      "DATA:",
      "DATA ",
      "ENDDATA",
      "?",
      "SETS:",
      "SETS ",
      "ENDSETS",
      "1..",
      "INIT:",
      "INIT ",
      "ENDINIT",
      "TITLE",
      "@POINTER(",
      "!4",
      "..",
      "!5",
      "CALC:",
      "CALC ",
      "ENDCALC",
      ");",
      "@SOLVE(",
      "@DEBUG(",
      "@GEN(",
      "@PIC(",
      "@SMPI(",
      "@ELSE",
      "SUBMODEL",
      "ENDSUBMODEL",
      "@WHILE(",
      "@BREAK",
      "MODEL",
      "@RANK(",
      "@GENDUAL(",
      "@GENXDET(",
      "@SMPS(",
      "@GENSCENE(",
      "@STATS(",
  });
  return table;
}

void GETKX2(TPOTYPE *tpo, const char *comment, const char *text, int32_t *position,
            const int32_t *end, char *result) {
  if (tpo->TRACELVL >= 6) {
    trace(tpo, 6, " KPTR, KLEN:" + number(*position) + number(*end));
    trace(tpo, 6, " ENTER GETKX2");
    trace(tpo, 6, " KTEXT:" + std::string(text, static_cast<size_t>(std::min(*end, 60))));
  }
  *result = ' ';
  // A position outside the text is brought into range first. That lets a caller pass back the end
  // + 1 left by a call that ran out of text and get a blank again.
  int32_t p = std::clamp(*position, 0, std::max(*end, 0));
  for (;;) {
    ++p;
    if (p > *end) break;
    const char c = text[p - 1];
    if (c == ' ') continue;
    // Stops on the ";" that closes the comment, and the step at the top of the loop then moves
    // past it, so that ";" is never returned as a token.
    if (comment[0] != ' ' && c == comment[0]) {
      while (p <= *end && text[p - 1] != ';') ++p;
      if (p > *end) break;
      continue;
    }
    if (c == kTerminator) {
      takeLineMark(tpo, text, p, *end, 0);
      p += 3;
      continue;
    }
    *result = c;
    break;
  }
  *position = std::min(p, *end + 1);
  if (tpo->TRACELVL >= 6) trace(tpo, 6, std::string(" EXIT GETKX2 - KHR: ") + *result);
}

// Tries the candidates one after another from the same place and takes the first that fits, not
// the longest. A list must therefore name "<=" before "<", or the text "<=" would be read as "<".
// The value returned in *matched is a place in the candidate list, not a token number.
void GETSYM(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
            const int32_t *text_length, const char *token_texts, const int32_t *starts,
            const int32_t *candidates, const int32_t *count, int32_t *matched, int32_t *integer,
            double *real, char *name, int32_t *name_length, char *text, int32_t *text_length_out,
            const int32_t *separator_token, int32_t *token_position, int32_t *status) {
  *status = 0;
  *matched = 0;
  trace(tpo, 4, " ENTER GETSYM, MODPTR =" + number(*read_position));
  const int32_t start = findTokenStart(work, tpo, text_block, read_position, text_length);
  if (start < 0) {
    *status = -start;
    return;
  }
  if (start == 0) {
    *matched = -1;
    return;
  }
  *token_position = start;
  // Saved after the leading blanks and line marks are passed, so these stay consumed even when no
  // candidate matches. Both values are needed, since an attempt can move the cursor and also
  // change the current line.
  const int32_t restart = tpo->CMPREADPOS;
  const int32_t restart_line = tpo->CMPLINE;
  const TokenOutputs out{integer, real, name, name_length, text, text_length_out};
  for (int32_t i = 1; i <= *count; ++i) {
    tpo->CMPREADPOS = restart;
    tpo->CMPLINE = restart_line;
    const int32_t k = candidates[i - 1];
    const std::string_view token(token_texts + starts[k] - 1,
                                 static_cast<size_t>(starts[k + 1] - starts[k]));
    if (!matchToken(work, tpo, token, out)) continue;
    if (k == *separator_token && !separatorFollows(tpo)) continue;
    *matched = i;
    trace(tpo, 4, " EXIT GETSYM, SUCCESS: NDXKOD, MODPTR =" + number(i) + number(*read_position));
    return;
  }
  // With no match the cursor stands just before the token's first character, so the caller can try
  // again with another candidate list.
  tpo->CMPREADPOS = restart;
  tpo->CMPLINE = restart_line;
  trace(tpo, 4, " EXIT GETSYM, NO VALID SYM");
}

// Runs GETSYM with a table of one token; -1 is no token number, so the separator rule never
// applies. FILBUF's status is not passed on: a failed refill gives length 0, just like a missing
// text.
void GETSYMTXT(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
               const int32_t *text_length, char *text, int32_t *found_length) {
  static const TokenTable table = makeTokenTable({"!3"});
  const int32_t candidate = 1;
  const int32_t count = 1;
  const int32_t none = -1;
  int32_t matched = 0, integer = 0, name_length = 0, position = 0, status = 0;
  double real = 0.0;
  char name[64];
  *found_length = 0;
  GETSYM(work, tpo, text_block, read_position, text_length, table.texts.c_str(),
         table.starts.data(), &candidate, &count, &matched, &integer, &real, name, &name_length,
         text, found_length, &none, &position, &status);
  if (matched != 1) *found_length = 0;
}

void SKPMODWRD(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *read_position,
               const int32_t *text_length, const int32_t *line_switch, int32_t *status) {
  *status = refill(work, tpo, text_block, read_position, text_length);
  if (*status > 0) return;
  // Works on a copy, so that CMPREADPOS moves only on success. After INT has been read from
  // "INTEGER X" the cursor goes from 3 to the blank at 8. The buffer is filled once, beforehand,
  // so the blank must lie within what it then holds.
  int32_t p = tpo->CMPREADPOS;
  *status = skipToBlank(tpo, ' ', tpo->CMPBUF, &p, tpo->CMPLEN, *line_switch);
  if (*status == 0) tpo->CMPREADPOS = p;
}
