// The scalar model dump (see scalar_dump.h).
#include "engine/generator/scalar_dump.h"

#include <array>
#include <string>
#include <string_view>

#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/core/names.h"
#include "engine/core/solver_model.h"
#include "engine/generator/scalar_model.h"
#include "zunka.h"

namespace {

// Instruction names: entry 0 for opcode 0, entry k for opcode 1000 + k.
constexpr std::array<std::string_view, 93> kScalarOps = {
    "NOOP",     "PLUS",    "MINUS",    "MULTIPLY", "DIVIDE",  "POWER",   "EQUAL",   "NOTEQUAL",
    "LTOREQ",   "GTOREQ",  "LTHAN",    "GTHAN",    "AND",     "OR",      "NOT",     "PERCENT",
    "POSATE",   "NEGATE",  "ABS",      "SQRT",     "LOG",     "LN",      "PI",      "SIN",
    "COS",      "TAN",     "ATAN2",    "ATAN",     "ASIN",    "ACOS",    "EXP",     "MOD",
    "FALSE",    "TRUE",    "IF",       "PSN",      "PSL",     "LGM",     "SIGN",    "FLOOR",
    "FPA",      "FPL",     "PEL",      "PEB",      "PPS",     "PPL",     "PTD",     "PCX",
    "WRAP",     "PBN",     "PFS",      "PFD",      "PHG",     "RAND",    "USER",    "SUM",
    "AVG",      "MIN",     "MAX",      "NPV",      "VAND",    "VOR",     "PUSHNUM", "PUSHVAR",
    "NORMDENS", "NORMINV", "TRIAINV",  "EXPOINV",  "UNIFINV", "MULTINV", "USRCOD",  "SUMPROD",
    "SUMIF",    "VLOOKUP", "VPUSHNUM", "VPUSHVAR", "VMULT",   "SQR",     "SINH",    "COSH",
    "TANH",     "ASINH",   "ACOSH",    "ATANH",    "LOGB",    "LOGX",    "LNX",     "TRUNC",
    "NORMSINV", "???",     "???",      "???",      "PUSHRNDV"};

constexpr int32_t kDumpWidth = 100;
constexpr int32_t kDumpNameWidth = 8;
constexpr int32_t kNameBuffer = 1024;
// padTo takes these one-based columns, so text added after padding to 27 begins right after 26
// characters.
constexpr size_t kOperandColumn = 27;  // one-based column of names and counts
constexpr size_t kNumberColumn = 20;   // numbers stand right-aligned in columns 20 to 34
constexpr size_t kNumberField = 15;
const std::string kRule(72, '-');

void line(TPOTYPE *tpo, const std::string &text) {
  outputLine(tpo, tpo->OUTUNIT, text);
}
void blankLines(TPOTYPE *tpo, int32_t n) {
  SKIPLN(tpo, &tpo->OUTUNIT, &n);
}

std::string opName(int32_t opcode) {
  if (opcode == 0) return std::string(kScalarOps[0]);
  const int32_t k = opcode - 1000;
  if (k < 1 || k >= static_cast<int32_t>(kScalarOps.size())) return "???";
  return std::string(kScalarOps[static_cast<size_t>(k)]);
}

std::string variableName(const WORKAREA *work, const TPOTYPE *tpo, int32_t position) {
  char buffer[kNameBuffer];
  // The length goes in as the buffer size and comes back as the length of the name, which is why
  // the string is built from it and not from a terminator.
  int32_t length = kNameBuffer;
  const int32_t j = variableAtPosition(work, tpo, position);
  VARNAME(work, tpo, &j, buffer, &length);
  return std::string(buffer, static_cast<size_t>(length));
}

std::string rowName(const WORKAREA *work, const TPOTYPE *tpo, int32_t r) {
  char buffer[kNameBuffer];
  int32_t length = kNameBuffer;
  ROWNAME(work, tpo, &r, buffer, &length);
  return std::string(buffer, static_cast<size_t>(length));
}

// The text padded with blanks to end before the one-based column.
std::string &padTo(std::string &text, size_t column) {
  // Text that already reaches the column is neither cut nor separated, so what is appended next
  // follows it directly.
  if (text.size() < column - 1) text.resize(column - 1, ' ');
  return text;
}

void rawWords(WORKAREA *work, TPOTYPE *tpo, int32_t begin, int32_t length) {
  // begin counts the words before the section, so begin 4 and length 3 list words 5 to 7. LISTCODE
  // reads its start and count the same way.
  for (int32_t j = begin + 1; j <= begin + length; ++j) {
    line(tpo,
         "   " + std::to_string(j) + ")   " + std::to_string(scalarInt(work, tpo, kSclCode, j)));
  }
}

// The objective's section is the position of the objective row; constraints follow in order.
void rowHeader(WORKAREA *work, TPOTYPE *tpo, int32_t r, int32_t constraint) {
  blankLines(tpo, 1);
  if (r == tpo->OBJROW) {
    line(tpo, " *** OBJECTIVE FUNCTION SCALAR LIST ***");
  } else {
    line(tpo, " CONSTRAINT SCALAR INS LIST   : " + std::to_string(constraint));
  }
  // Row 0 stands for the dummy constraint, which has no row in the model and so no name to look
  // up.
  if (r == 0) {
    line(tpo, "  TARPO INTERNAL ROW: <Dummy Constraint>");
  } else {
    line(tpo, " TARPO INTERNAL ROW: " + std::to_string(r));
    line(tpo, " TARPO ROW NAME    : " + rowName(work, tpo, r));
  }
  char type = 'E';
  if (r == tpo->OBJROW) {
    // The objective has no entry in the row type array, so its letter comes from the sense: L for
    // 1, G for anything else.
    type = tpo->SCLOBJSENSE == 1 ? 'L' : 'G';
  } else {
    type = scalarChar(work, tpo, kSclRowType, constraint);
  }
  line(tpo, std::string(" ROW TYPE          : ") + type);
  line(tpo, kRule);
}

void listRows(WORKAREA *work, TPOTYPE *tpo) {
  int32_t constraint = 0;
  for (int32_t p = tpo->GENOFFSET + 1; p <= tpo->NROWS; ++p) {
    const int32_t r = rowAtPosition(work, tpo, p);
    int32_t begin = tpo->SCLOBJBEG;
    int32_t length = tpo->SCLOBJLEN;
    if (r != tpo->OBJROW) {
      // The scalar row arrays leave out the objective, so the counter moves only on constraints.
      // With the objective second of three rows, the first row reads entry 1 and the third reads
      // entry 2, while the objective takes its section from SCLOBJBEG and SCLOBJLEN.
      ++constraint;
      begin = scalarInt(work, tpo, kSclRowBegin, constraint);
      length = scalarInt(work, tpo, kSclRowLength, constraint);
    }
    rowHeader(work, tpo, r, constraint);
    LISTCODE(work, tpo, &begin, &length);
  }
  // The dummy constraint's entry comes right after those of the real constraints, so this must run
  // after the loop, with the counter where the loop left it.
  if (tpo->SCLDUMMY == 1) {
    ++constraint;
    rowHeader(work, tpo, 0, constraint);
    const int32_t begin = scalarInt(work, tpo, kSclRowBegin, constraint);
    const int32_t length = scalarInt(work, tpo, kSclRowLength, constraint);
    LISTCODE(work, tpo, &begin, &length);
  }
}

void listVariables(WORKAREA *work, TPOTYPE *tpo) {
  blankLines(tpo, 2);
  line(tpo, " VARIABLES IN SCALAR MODEL:");
  line(tpo,
       "  VARIABLE    NAME" + std::string(12, ' ') + "TYPE         LOWER                  UPPER");
  line(tpo, kRule);
  for (int32_t i = 1; i <= tpo->NGENCOLS; ++i) {
    // Index, name and type under their headings.
    std::string text;
    // The index is printed zero-based, as the operand of a PUSHVAR counts columns, so a number in
    // the raw words of DMPCODE can be looked up here.
    appendFixedInteger(text, i - 1, 10);
    // The cut to 16 characters keeps the name within columns 15 to 30, so the type always lands in
    // column 31.
    padTo(text, 15) += variableName(work, tpo, tpo->GENOFFSET + i).substr(0, 16);
    padTo(text, 31) += scalarChar(work, tpo, kSclVarType, i);
    appendListReal(text, scalarDbl(work, tpo, kSclLower, i));
    appendListReal(text, scalarDbl(work, tpo, kSclUpper, i));
    line(tpo, text);
  }
}

void listConstants(WORKAREA *work, TPOTYPE *tpo) {
  blankLines(tpo, 2);
  line(tpo, " CONSTANTS IN SCALAR MODEL:");
  line(tpo, "  INDEX    VALUE");
  line(tpo, kRule);
  for (int32_t i = 1; i <= tpo->LPDATCNT[kSclNumbers]; ++i) {
    // Also zero-based: a PUSHNUM operand less SCLNUMBASE is the index shown here.
    std::string text = "  " + std::to_string(i - 1);
    padTo(text, 12);
    text += formatGeneral(scalarDbl(work, tpo, kSclNumbers, i), 16);
    line(tpo, text);
  }
}

}  // namespace

void DMPCODE(WORKAREA *work, TPOTYPE *tpo) {
  blankLines(tpo, 2);
  line(tpo, " OBJECTIVE ROW:");
  rawWords(work, tpo, tpo->SCLOBJBEG, tpo->SCLOBJLEN);
  blankLines(tpo, 2);
  // Runs over all stored row sections, numbered as in the arrays and without names, so a dummy
  // constraint held there is listed like the others.
  for (int32_t k = 1; k <= tpo->LPDATCNT[kSclRowBegin]; ++k) {
    line(tpo, " CONSTRAINT:" + std::to_string(k));
    rawWords(work, tpo, scalarInt(work, tpo, kSclRowBegin, k),
             scalarInt(work, tpo, kSclRowLength, k));
    blankLines(tpo, 2);
  }
}

void LISTCODE(WORKAREA *work, TPOTYPE *tpo, const int32_t *start, const int32_t *count) {
  // The last word of the section, itself included. The loop decodes one instruction per pass, and
  // each case must advance p over the operands it uses, or they would be decoded as opcodes.
  const int32_t end = *start + *count;
  const auto word = [&](int32_t p) { return scalarInt(work, tpo, kSclCode, p); };
  for (int32_t p = *start + 1; p <= end; ++p) {
    const int32_t opcode = word(p);
    std::string text;
    // USRCOD is followed by a marker word that decides the text. When it is the last word there is
    // no marker to read, and it is listed by its plain name below.
    if (opcode == EP_USRCOD && p < end) {
      const int32_t marker = word(++p);
      if (marker == 1) {
        text = "   NOP )";
      } else if (marker == 2) {
        text = "   NOP ,";
      } else if (marker == 0 && p + 2 <= end) {
        p += 2;
        text = "    NOP (" + std::to_string(word(p));
      } else {
        text = "  USER CODE:" + std::to_string(marker);
      }
      line(tpo, text);
      continue;
    }
    text = "   " + opName(opcode);
    // Operands are read only while a word is left in the section; an instruction in last place is
    // listed by name alone.
    if (p < end) {
      switch (opcode) {
        case EP_PUSH_NUM: {
          // The operand counts from SCLNUMBASE while the array is one-based: with a base of 5,
          // operand 7 reads entry 3.
          const std::string number =
              formatGeneral(scalarDbl(work, tpo, kSclNumbers, word(++p) + 1 - tpo->SCLNUMBASE), 16);
          padTo(text, kNumberColumn);
          // A number longer than the field gets no padding and runs past column 34.
          if (number.size() < kNumberField) text.append(kNumberField - number.size(), ' ');
          text += number;
          break;
        }
        case EP_PUSH_VAR: {
          // The dummy variable stands behind the solver variables, where the variable order
          // holds no variable of its own.
          const int32_t column = word(++p);
          padTo(text, kOperandColumn) += tpo->SCLDUMMY == 1 && column == tpo->NGENCOLS
                                             ? std::string("<Dummy_Variable>")
                                             : variableName(work, tpo, tpo->GENOFFSET + column + 1);
          break;
        }
        case EP_PUSH_SVAR:
          // Operands of this instruction count from the first of the last NRANDOM generated
          // columns. With 10 columns and 3 random variables, operand 0 names the variable at
          // GENOFFSET + 8.
          padTo(text, kOperandColumn) += variableName(
              work, tpo, tpo->GENOFFSET + tpo->NGENCOLS - tpo->NRANDOM + word(++p) + 1);
          break;
        case EP_MIN:
        case EP_MAX:
        case EP_MULTINV:
          padTo(text, kOperandColumn) += std::to_string(word(++p));
          break;
        // The operand is stepped over without being printed, so that it is not taken for the next
        // opcode.
        case EP_USER:
          ++p;
          break;
        default:
          break;
      }
    }
    line(tpo, text);
  }
}

void DMPSCLR(WORKAREA *work, TPOTYPE *tpo) {
  // The line length and both name widths are shared engine state, saved here and put back at the
  // end. A return added in between would leave the dump's widths in force for later output.
  const int32_t width = tpo->LINLEN;
  const int32_t var_width = tpo->VARNAMEW;
  const int32_t row_width = tpo->ROWNAMEW;
  tpo->LINLEN = kDumpWidth;
  DMPCODE(work, tpo);
  // Narrowed only after DMPCODE, which prints no names; the three listings below do print them.
  tpo->VARNAMEW = kDumpNameWidth;
  tpo->ROWNAMEW = kDumpNameWidth;
  listVariables(work, tpo);
  listConstants(work, tpo);
  listRows(work, tpo);
  tpo->ROWNAMEW = row_width;
  tpo->VARNAMEW = var_width;
  tpo->LINLEN = width;
}
