// The graphical build's line writer: every line the engine prints goes either to the command
// window (through TEXTOUTF, with a page break through PRINTB and MORE after LENPAG screen lines)
// or to an open text file. Lines are cut at the line width LINLEN and lose their trailing
// blanks (a text without a line end keeps them); nothing is written while OUTOFF is above 0. The
// message header writer ERRHDR is here too, because whether the screen copy of a message has a
// header is this build's rule.
#include <string>

#include "engine/core/cfile.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/list_form.h"
#include "engine/host/graphical_calls.h"

namespace {

// A page break is due before the next full screen line: paging is on, the page is full, output
// is not diverted and the engine is not in batch mode.
bool pageBreakDue(const TPOTYPE *tpo) {
  return tpo->LENPAG > 0 && tpo->LINECOUNT >= tpo->LENPAG && tpo->SCRUNIT == tpo->OUTUNIT &&
         tpo->BATCHFLAG <= 0;
}

void writeScreenLine(TPOTYPE *tpo, const std::string &line, bool line_end) {
  if (line_end && pageBreakDue(tpo)) {
    PRINTB();
    hostMore();
    tpo->LINECOUNT = 0;
  }
  ++tpo->LINECOUNT;
  hostTextOut(line.c_str(), line_end ? 1 : 0, 0);
}

void writeFileLine(TPOTYPE *tpo, TPOUNIT unit, const std::string &line, bool line_end) {
  std::FILE *file = unitFile(unit);
  const int32_t result = line_end ? CFPUTLINE(line.c_str(), &file) : CFPUTTEXT(line.c_str(), &file);
  if (result < 0) reportWriteFailure(tpo);
}

void writeLine(TPOTYPE *tpo, TPOUNIT unit, const char *text, int32_t length, bool line_end) {
  if (tpo->OUTOFF > 0) return;
  const std::string line(text,
                         static_cast<size_t>(writtenLength(text, length, tpo->LINLEN, line_end)));
  if (unit == tpo->SCRUNIT) {
    writeScreenLine(tpo, line, line_end);
  } else if (unit == tpo->TERMUNIT) {
    // Straight into the command window: no line end, no paging.
    hostTextOut(line.c_str(), 0, 1);
  } else {
    writeFileLine(tpo, unit, line, line_end);
  }
}

}  // namespace

void OUTLIN(TPOTYPE *tpo, const TPOUNIT *unit, const char *line, const int32_t *length) {
  writeLine(tpo, *unit, line, *length, true);
}

void OUTTXT(TPOTYPE *tpo, const TPOUNIT *unit, const char *text, const int32_t *length,
            const int32_t *line_end) {
  writeLine(tpo, *unit, text, *length, *line_end != 0);
}

void ERRHDR(TPOTYPE *tpo, const TPOUNIT *unit, const int32_t *number) {
  // With error dialogs on, the error window shows the number: the screen copy has no header.
  if (tpo->ERRDLG != 0 && *unit == tpo->SCRUNIT) return;
  const int32_t one = 1;
  std::string header = " [Error Code:";
  appendFixedInteger(header, *number, 5);
  header += "]";
  const auto length = static_cast<int32_t>(header.size());
  SKIPLN(tpo, unit, &one);
  OUTLIN(tpo, unit, header.c_str(), &length);
  SKIPLN(tpo, unit, &one);
}
