// The shared steps of the command reader, the take stack, UPLINE and ASKFILE (see
// command_input.h).
#include "engine/core/command_input.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/core/cfile.h"
#include "engine/core/command_table.h"
#include "engine/core/host_unit.h"
#include "engine/core/message_routine.h"

namespace {

constexpr int32_t kOverlongLineMessage = 3;
constexpr int32_t kTooManyTakesMessage = 6;
constexpr int32_t kCannotOpenMessage = 7;
constexpr int32_t kOverlongLineShown = 40;  // characters of an overlong line that message 3 shows
constexpr int32_t kTakeNameShown = 256;     // characters of a take file name that message 7 shows
constexpr int32_t kEchoAfterPrompt = 198;   // characters echoed behind a prompt
constexpr int32_t kAskFilePromptUnits = 5;
constexpr int32_t kLongestDroppedLine = 1 << 20;

bool isFileUnit(TPOUNIT unit) {
  return unit != kTermUnit && unit != kMemUnit;
}

int32_t takeLimit(const TPOTYPE *tpo) {
  return std::clamp(tpo->TAKEMAX, 0, kStackMax);
}

// Puts text into a blank-padded message text argument.
void setMessageText(char (&field)[kMsgTextLen], std::string_view text) {
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

void closeUnit(TPOUNIT unit) {
  std::FILE *file = unitFile(unit);
  CFCLOSE(&file);
}

// The file on INUNIT ended: it is closed and its level popped, together with any level above it
// that still names it (an in-memory script level opened while the file was being read), so that
// no level is left naming a closed file.
void popEndedFile(TPOTYPE *tpo) {
  const TPOUNIT ended = tpo->INUNIT;
  closeUnit(ended);
  int32_t depth = std::min(tpo->TAKEDEPTH, kStackMax);
  int32_t own_level = depth;
  while (own_level > 0 && tpo->TAKESTACK[own_level] != ended) --own_level;
  depth = own_level > 0 ? own_level - 1 : std::max(depth - 1, 0);
  while (depth > 0 && tpo->TAKESTACK[depth] == ended) --depth;
  tpo->TAKEDEPTH = depth;
  if (depth > 0) {
    tpo->INUNIT = tpo->TAKESTACK[depth];
  } else {
    tpo->INUNIT = tpo->TERMUNIT;
    tpo->CMDLEN = 0;
    tpo->CMDPOS = 0;
  }
}

bool isRegularFile(std::FILE *file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

// Reads and drops the rest of a physical line that did not fit into the buffer: to its end in a
// regular file, which ends, however long the line. False when a stream that is no regular file
// brings no line end within kLongestDroppedLine bytes: a device without line ends would
// otherwise be read for ever.
bool dropRestOfLine(std::FILE *file) {
  const bool bounded = !isRegularFile(file);
  for (int32_t dropped = 0; !bounded || dropped < kLongestDroppedLine; ++dropped) {
    const int c = std::fgetc(file);
    if (c == '\n' || c == EOF) return true;
  }
  return false;
}

// The take files cannot be read on: the script is abandoned, input goes back to the terminal.
TakeRead abandonTakes(TPOTYPE *tpo) {
  CLRTAKE(tpo);
  tpo->CMDLEN = 0;
  tpo->CMDPOS = 0;
  const char text[] = "I/O ERROR";
  const int32_t text_length = sizeof text - 1;
  OUTLIN(tpo, &tpo->SCRUNIT, text, &text_length);
  return TakeRead::kInputEnded;
}

// A command line whose command word carries a password behind it (HIDE, DBPWD) is echoed with
// the password masked: the command word as typed, then " ****" when anything follows it.
std::string maskedEcho(const char *line, int32_t length) {
  const std::string_view text(line, static_cast<size_t>(length));
  const size_t word = text.find_first_not_of(' ');
  if (word == std::string_view::npos) return std::string(text);
  const size_t word_end = std::min(text.find(' ', word), text.size());
  std::string upper(text.substr(word, word_end - word));
  for (char &c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const CommandMatch match = matchCommandWord(upper.c_str(), 1, static_cast<int32_t>(upper.size()));
  const bool carries_password = match.kind == CommandMatchKind::kSelected &&
                                (match.row == kCommandHide || match.row == kCommandDbpwd);
  if (!carries_password || text.find_first_not_of(' ', word_end) == std::string_view::npos) {
    return std::string(text);
  }
  return std::string(text.substr(0, word_end)) + " ****";
}

bool isPasswordPrompt(const char *prompt, int32_t units) {
  const std::string_view text(prompt, static_cast<size_t>(std::max(units, 0)) * 2);
  return text == "Password? " || text == "Please reenter password to verify:" ||
         text == "Database password?";
}

// Step 7: the echo of an accepted line in batch mode or with ECHOIN on. A line read behind a
// one-unit prompt is shown behind that prompt, unless it already starts with it.
void echoLine(TPOTYPE *tpo, const char *prompt, int32_t units, const char *line, int32_t length) {
  const char *first =
      std::find_if(line + std::min(length, 1), line + length, [](char c) { return c != ' '; });
  const char c = first < line + length ? *first : ' ';
  std::memset(tpo->LINEBUF, ' ', sizeof tpo->LINEBUF);
  int32_t n = 0;
  if (units == 1 && (c != prompt[0] || prompt[1] != ' ')) {
    tpo->LINEBUF[0] = prompt[0];
    tpo->LINEBUF[1] = prompt[1];
    n = 2 + std::min(length, kEchoAfterPrompt);
    std::memcpy(tpo->LINEBUF + 2, line, static_cast<size_t>(n - 2));
  } else {
    n = std::min<int32_t>(length, kLineBufLen);
    std::memcpy(tpo->LINEBUF, line, static_cast<size_t>(n));
  }
  OUTLIN(tpo, &tpo->SCRUNIT, tpo->LINEBUF, &n);
}

}  // namespace

bool moveToNextToken(const TPOTYPE *tpo, const char *line, int32_t *cursor, int32_t length,
                     int32_t mode) {
  int32_t p = std::max(*cursor, 1);
  while (p <= length && line[p - 1] != ' ') ++p;
  while (p <= length && line[p - 1] == ' ') ++p;
  if (p > length) {
    *cursor = length + 1;
    return false;
  }
  *cursor = p;
  return !(line[p - 1] == tpo->COMMENTCHAR && mode == 1);
}

TakeRead readTakeLine(TPOTYPE *tpo, char *line, int32_t capacity, int32_t *length) {
  *length = 0;
  std::FILE *file = unitFile(tpo->INUNIT);
  // No NUL before the read: the last NUL afterwards ends what was read, even when the line
  // itself holds NULs that end its text early.
  std::memset(line, ' ', static_cast<size_t>(capacity));
  if (!CFGETLINE(line, &capacity, &file)) {
    if (CFEOF(&file)) {
      popEndedFile(tpo);
      return tpo->TAKEDEPTH > 0 ? TakeRead::kLevelEnded : TakeRead::kInputEnded;
    }
    return abandonTakes(tpo);
  }
  const auto last_nul = std::find(std::make_reverse_iterator(line + capacity),
                                  std::make_reverse_iterator(line), '\0');
  const auto read = static_cast<int32_t>(std::make_reverse_iterator(line) - last_nul) - 1;
  int32_t n = static_cast<int32_t>(strnlen(line, static_cast<size_t>(capacity)));
  const bool complete = n > 0 && line[n - 1] == '\n';
  const bool buffer_filled = read == capacity - 1 && line[read - 1] != '\n' && !complete;
  if (n < capacity) line[n] = ' ';
  if (complete) line[--n] = ' ';
  if (buffer_filled && !dropRestOfLine(file)) return abandonTakes(tpo);
  *length = n;
  return TakeRead::kLine;
}

bool acceptLine(TPOTYPE *tpo, const char *prompt, int32_t units, char *line, int32_t capacity,
                int32_t *cursor, int32_t *length, int32_t mode) {
  std::replace_if(
      line, line + capacity, [](char c) { return c == '\t' || c == '\0'; }, ' ');
  const int32_t raw = std::min(capacity, kCmdWidth);
  std::memset(tpo->CMDRAW, ' ', sizeof tpo->CMDRAW);
  std::memcpy(tpo->CMDRAW, line, static_cast<size_t>(raw));
  *cursor = 0;
  int32_t n = capacity;
  while (n > 0 && line[n - 1] == ' ') --n;
  *length = n;
  if (n == 0) return false;

  if (n >= tpo->CMDWIDTH - 1) {
    setMessageText(tpo->MSGTEXT2, std::string_view(line, std::min(n, kOverlongLineShown)));
    showMessage(tpo, kOverlongLineMessage);
  }
  if ((tpo->BATCHFLAG > 0 || tpo->ECHOIN > 0) && !isPasswordPrompt(prompt, units)) {
    const std::string echoed = mode > 0 ? maskedEcho(line, n) : std::string(line, n);
    echoLine(tpo, prompt, units, echoed.data(), static_cast<int32_t>(echoed.size()));
  }
  if (mode > 0) {
    const int32_t count = std::min(n, kCmdWidth);
    UPLINE(line, &count, tpo->CMDRAW);
  }
  int32_t p = 1;
  while (line[p - 1] == ' ') ++p;
  *cursor = p;
  return line[p - 1] == tpo->COMMENTCHAR && mode == 1;
}

void UPLINE(char *line, const int32_t *count, char *copy) {
  for (int32_t i = 0; i < *count; ++i) {
    copy[i] = line[i];
    if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
  }
}

void PUSHTAKE(TPOTYPE *tpo, std::FILE **file) {
  if (tpo->TAKEDEPTH >= takeLimit(tpo)) {
    showMessage(tpo, kTooManyTakesMessage);
    CFCLOSE(file);
  } else {
    const TPOUNIT unit = fileUnit(*file);
    ++tpo->TAKEDEPTH;
    tpo->TAKESTACK[tpo->TAKEDEPTH] = unit;
    tpo->INUNIT = unit;
  }
  *file = nullptr;
  tpo->CMDLEN = 0;
  tpo->CMDPOS = 1;
}

void OPENTAKE(TPOTYPE *tpo, const char *name) {
  if (tpo->TAKEDEPTH >= takeLimit(tpo)) {
    showMessage(tpo, kTooManyTakesMessage);
  } else if (std::FILE *file = CFOPEN(name, "rt")) {
    PUSHTAKE(tpo, &file);
  } else {
    setMessageText(tpo->MSGTEXT, std::string_view(name, strnlen(name, kTakeNameShown)));
    showMessage(tpo, kCannotOpenMessage);
  }
  tpo->CMDLEN = 0;
  tpo->CMDPOS = 1;
}

void dropEndedTakeLevels(TPOTYPE *tpo) {
  while (tpo->TAKEDEPTH > 0 && isFileUnit(tpo->INUNIT)) {
    std::FILE *file = unitFile(tpo->INUNIT);
    const int c = std::fgetc(file);
    if (c != EOF) {
      std::ungetc(c, file);
      return;
    }
    if (std::ferror(file)) return;
    popEndedFile(tpo);
  }
}

void CLRTAKE(TPOTYPE *tpo) {
  const int32_t depth = std::min(tpo->TAKEDEPTH, kStackMax);
  for (int32_t k = 1; k <= depth; ++k) {
    const TPOUNIT unit = tpo->TAKESTACK[k];
    const bool closed_before =
        std::find(tpo->TAKESTACK + 1, tpo->TAKESTACK + k, unit) != tpo->TAKESTACK + k;
    if (isFileUnit(unit) && !closed_before) closeUnit(unit);
  }
  tpo->INUNIT = tpo->TERMUNIT;
  tpo->TAKEDEPTH = 0;
}

void ASKFILE(TPOTYPE *tpo, std::FILE **handle, const int32_t *mode) {
  *handle = nullptr;
  const int32_t units = kAskFilePromptUnits;
  const int32_t command_mode = 1;
  READCMD(tpo, "File name?", &units, tpo->CMDLINE, &tpo->CMDWIDTH, &tpo->CMDPOS, &tpo->CMDLEN,
          &command_mode);
  if (tpo->INPUTEND != 0) tpo->CMDLEN = 0;
  if (tpo->CMDLEN < 1 || tpo->CMDPOS < 1 || tpo->CMDPOS > tpo->CMDLEN) return;
  const auto span = static_cast<size_t>(tpo->CMDLEN - tpo->CMDPOS + 1);
  const std::string name(tpo->CMDRAW + tpo->CMDPOS - 1, span);
  const std::string upper(tpo->CMDLINE + tpo->CMDPOS - 1, span);
  tpo->CMDLEN = 0;
  const bool reading = *mode == 1;
  const bool checking = *mode == 2;
  const bool existed = checking && CFEXIST(name.c_str()) != 0;
  *handle = CFOPEN(name.c_str(), reading ? "rt" : checking ? "at" : "wt");
  // The name as upper-cased is a second try only for reading: in write mode it would create a
  // file other than the one named.
  if (!*handle && reading && upper != name) *handle = CFOPEN(upper.c_str(), "rt");
  if (*handle && checking && !existed) std::remove(name.c_str());
  if (!*handle) {
    setMessageText(tpo->MSGTEXT, name);
    showMessage(tpo, kCannotOpenMessage);
  }
}
