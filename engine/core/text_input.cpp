// The model text as the compilers read it (see text_input.h).
#include "engine/core/text_input.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/c_support.h"
#include "engine/core/cfile.h"
#include "engine/core/file_table.h"
#include "engine/core/host_unit.h"
#include "engine/core/line_output.h"
#include "engine/core/model_text.h"
#include "engine/core/text_services.h"
#include "engine/core/workmem.h"

namespace {

constexpr int32_t kMarkerBytes = 4;
// Room FILBUF leaves at the end of the buffer, so that a marker and the characters queued behind
// it always fit after the last check for space.
constexpr int32_t kBufferSlack = 8;
constexpr int32_t kTraceSource = 6;
constexpr int32_t kTraceWidth = 80;
// The largest file an @FILE reference takes in: far more text than any model can hold, so a
// larger file is a mistake that would only fill the work memory.
constexpr std::uintmax_t kLargestIncludeFile = std::uintmax_t{256} << 20;
constexpr char kFileWord[] = "FILE(";
constexpr int32_t kFileWordLength = 5;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isQuote(char c) {
  return c == '\'' || c == '"';
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool inRowSyntax(const TPOTYPE *tpo) {
  return tpo->ROWSYNTAX == 1;
}

// The marker at position p (one-based, its first NUL) of a text of `end` characters: records its
// line number when asked and returns the position of its last byte.
int32_t stepOverMarker(TPOTYPE *tpo, const char *text, int32_t p, int32_t end,
                       int32_t record_line) {
  if (record_line >= 0 && p + 2 <= end) GETLNUM(text + p, &tpo->CMPLINE);
  return p + kMarkerBytes - 1;
}

void setMessageName(TPOTYPE *tpo, std::string_view name) {
  std::memset(tpo->MSGTEXT, ' ', sizeof tpo->MSGTEXT);
  std::memcpy(tpo->MSGTEXT, name.data(), std::min(name.size(), sizeof tpo->MSGTEXT));
}

// The state of one GETSRCCH call.
struct SourceCall {
  WORKAREA *work;
  TPOTYPE *tpo;
  const char *comment;
  int32_t text_block;
  int32_t *position;
  int32_t end;
  int32_t *pending;
  char *character;
  int32_t *status;
};

const char *modelText(const SourceCall &s) {
  return s.text_block != 0 ? blkBytes(s.work, s.tpo, s.text_block) : "";
}

// Returns `first` now and queues the rest for the following calls.
void deliver(SourceCall &s, char first, std::string_view queued = {}) {
  TPOTYPE *tpo = s.tpo;
  if (!queued.empty()) std::memcpy(tpo->SRCQUEUE, queued.data(), queued.size());
  tpo->SRCQUEUED = static_cast<int32_t>(queued.size());
  tpo->SRCQNEXT = 1;
  *s.character = first;
  *s.pending = tpo->SRCQUEUED;
}

void fail(SourceCall &s, int32_t status, std::string_view name) {
  *s.status = status;
  setMessageName(s.tpo, name);
}

// The last character of model line `line` (the last of the text for the last line).
int32_t lineEnd(const SourceCall &s, int32_t line) {
  if (line < 1 || line >= s.tpo->NLINES) return s.end;
  return std::min(modelLineStart(s.work, s.tpo, line + 1) - 1, s.end);
}

// Whether the "@" at *position of the model text starts a file reference.
bool startsReference(const SourceCall &s) {
  if (s.tpo->FILES.CURFILE != 0) return false;
  const char *text = modelText(s);
  const int32_t at = *s.position;
  if (at < 1 || at > s.end || text[at - 1] != '@') return false;
  if (at + kFileWordLength > lineEnd(s, s.tpo->SRCLINE)) return false;
  for (int32_t k = 0; k < kFileWordLength; ++k) {
    if (upper(text[at + k]) != kFileWord[k]) return false;
  }
  return true;
}

// Reads the name of the reference whose "@" is at *position: into name, with the position of
// the closing ")" in *close. False when the reference is malformed.
bool readReferenceName(const SourceCall &s, std::string &name, int32_t *close) {
  const char *text = modelText(s);
  const int32_t last = lineEnd(s, s.tpo->SRCLINE);
  int32_t p = *s.position + kFileWordLength + 1;
  while (p <= last && text[p - 1] == ' ') ++p;
  if (p <= last && isQuote(text[p - 1])) {
    const char quote = text[p - 1];
    int32_t q = p + 1;
    while (q <= last && text[q - 1] != quote) ++q;
    name.assign(text + p, static_cast<size_t>(std::min(q, last + 1) - p - 1));
    if (q + 1 > last || text[q] != ')') return false;
    *close = q + 1;
  } else {
    int32_t q = p;
    while (q <= last && text[q - 1] != ')') ++q;
    if (q > last) return false;
    name.assign(text + p - 1, static_cast<size_t>(q - p));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    *close = q;
  }
  return !name.empty() && name.size() <= static_cast<size_t>(kFileNameStored);
}

// Whether the named file is one that a reference may not read: a device, a pipe or a folder
// (which can block or never end) or a file beyond kLargestIncludeFile. A file that does not exist
// is left to the opening to report.
bool isUnreadableSource(const char *name) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(name, error);
  if (!std::filesystem::exists(status)) return false;
  if (!std::filesystem::is_regular_file(status)) return true;
  const std::uintmax_t size = std::filesystem::file_size(name, error);
  return error || size > kLargestIncludeFile;
}

// Opens (or takes up again) the file of the reference at *position and moves the position onto
// its ")". False with the status set when it cannot.
bool openReference(SourceCall &s) {
  std::string name;
  int32_t close = 0;
  if (!readReferenceName(s, name, &close)) {
    fail(s, kSourceBadReference, name);
    return false;
  }
  char full[kFileNameField];
  const int32_t capacity = kFileNameStored + 1;
  if (name.empty() || CFULLPATH(full, name.c_str(), &capacity) == nullptr) {
    fail(s, kSourceBadReference, name);
    return false;
  }
  if (isUnreadableSource(full)) {
    fail(s, kSourceReadError, name);
    return false;
  }
  const int32_t length = 0;
  int32_t entry = 0;
  int32_t status = 0;
  OPENDATAFILE(s.work, s.tpo, full, &length, &entry, &status);
  if (status == kDataFileTableFull) {
    fail(s, kSourceTableFull, name);
    return false;
  }
  if (status != kDataFileOpen) {
    fail(s, kSourceNoOpen, name);
    return false;
  }
  *s.position = close;
  return true;
}

enum class Step { kDelivered, kModel, kInclude, kEnd, kFailed };

// Reads the next part of the current include file's line into the line buffer. A part continues
// the line before it when that one was cut at the buffer's end (no line feed), so a long line
// keeps its tokens whole. kModel when the file has ended (it is closed).
Step readIncludeLine(SourceCall &s, int32_t e, bool *new_line) {
  TPOTYPE *tpo = s.tpo;
  FILEENTRY &f = tpo->FILES.ENTRY[e];
  const bool continues = f.LINELEN > 0 && tpo->FILELINE[f.LINELEN - 1] != '\n';
  std::FILE *file = unitFile(f.HANDLE);
  const int32_t capacity = kCmdWidth;
  if (CFGETLINE(tpo->FILELINE, &capacity, &file) == nullptr) {
    if (CFEOF(&file) == 0) {
      fail(s, kSourceReadError, std::string_view(f.NAME, std::strlen(f.NAME)));
      return Step::kFailed;
    }
    CLSFILE(tpo, &e);
    tpo->SRCBACK = 1;
    return Step::kModel;
  }
  const int32_t n = LENSTR(tpo->FILELINE);
  std::replace(tpo->FILELINE, tpo->FILELINE + n, '\t', ' ');
  f.LINELEN = n;
  f.LINEPOS = 1;
  if (!continues) *new_line = true;
  return Step::kInclude;
}

// Step 2: the next character of the current include file.
Step readInclude(SourceCall &s) {
  TPOTYPE *tpo = s.tpo;
  const int32_t e = tpo->FILES.CURFILE;
  bool new_line = false;
  bool skipped = false;
  const int32_t no_record = -1;
  for (;;) {
    FILEENTRY &f = tpo->FILES.ENTRY[e];
    if (f.LINELEN == 0 || f.LINEPOS > f.LINELEN) {
      const Step step = readIncludeLine(s, e, &new_line);
      if (step != Step::kInclude) return step;
      continue;
    }
    int32_t p = f.LINEPOS - 1;
    char c = ' ';
    NXTFILCH(tpo, s.comment, tpo->FILELINE, &p, &f.LINELEN, &no_record, &tpo->SRCCOMMENT, &c);
    if (p > f.LINEPOS) skipped = true;
    f.LINEPOS = p + 1;
    if (p > f.LINELEN) continue;
    if (c == tpo->DATAEND) {
      // The section ends: the rest of the line waits for the next reference to the file.
      tpo->FILES.CURFILE = 0;
      tpo->SRCBACK = 1;
      return Step::kModel;
    }
    if (skipped || new_line) {
      deliver(s, ' ', std::string_view(&c, 1));
    } else {
      deliver(s, c);
    }
    return Step::kDelivered;
  }
}

// Step 5: the next character of the model text, with a line marker before the first character
// of each line.
Step readModel(SourceCall &s) {
  TPOTYPE *tpo = s.tpo;
  const char *text = modelText(s);
  const int32_t no_blanks = 0;
  for (;;) {
    int32_t p = std::max(*s.position, 0);
    char c = ' ';
    NXTTXTCH(tpo, s.comment, &tpo->SRCQUOTE, text, &p, &s.end, &no_blanks, &c);
    const bool skipped = p > *s.position + 1 || tpo->SRCBACK != 0;
    *s.position = std::min(p, s.end + 1);
    if (p > s.end) return Step::kEnd;
    int32_t line = tpo->SRCLINE;
    while (line < tpo->NLINES && modelLineStart(s.work, tpo, line + 1) <= p) ++line;
    if (c == *s.comment && inRowSyntax(tpo)) {
      // In the row syntax a comment runs to the end of its line.
      tpo->SRCLINE = line;
      *s.position = lineEnd(s, line);
      continue;
    }
    tpo->SRCBACK = 0;
    if (line != tpo->SRCLINE) {
      tpo->SRCLINE = line;
      char marker[kSourceQueueCap] = {0, 0, '\0', ' ', c};
      PUTLNUM(&line, marker);
      deliver(s, '\0', std::string_view(marker, sizeof marker));
      return Step::kDelivered;
    }
    if (skipped) {
      deliver(s, ' ', std::string_view(&c, 1));
      return Step::kDelivered;
    }
    if (c == '@' && startsReference(s)) return openReference(s) ? Step::kInclude : Step::kFailed;
    deliver(s, c);
    return Step::kDelivered;
  }
}

// Clears the character source for a new reading of the model from its first line.
void startSource(TPOTYPE *tpo) {
  tpo->SRCQUEUED = 0;
  tpo->SRCQNEXT = 1;
  tpo->SRCQUOTE = '\0';
  tpo->SRCCOMMENT = 0;
  tpo->SRCLINE = 0;
  tpo->SRCBACK = 0;
  tpo->CMPLINE = 1;
  tpo->FILES.CURFILE = 0;
}

// The buffer as trace lines: NUL shows as "o", other control and 8-bit characters as "?".
void traceBuffer(TPOTYPE *tpo) {
  outputLine(tpo, tpo->OUTUNIT, " LEAVING FILBUF:");
  for (int32_t from = 0; from < tpo->CMPLEN; from += kTraceWidth) {
    std::string line = "   ";
    const int32_t to = std::min(from + kTraceWidth, tpo->CMPLEN);
    for (int32_t k = from; k < to; ++k) {
      const auto c = static_cast<unsigned char>(tpo->CMPBUF[k]);
      line += c == 0 ? 'o' : (c < ' ' || c >= 127) ? '?' : static_cast<char>(c);
    }
    outputLine(tpo, tpo->OUTUNIT, line);
  }
}

}  // namespace

void GETSRCCH(WORKAREA *work, TPOTYPE *tpo, const char *comment, const int32_t *text_block,
              int32_t *position, const int32_t *end, int32_t *pending, char *character,
              int32_t *at_end, int32_t *status) {
  SourceCall s{work, tpo, comment, *text_block, position, *end, pending, character, status};
  *pending = 0;
  *at_end = 0;
  *status = kSourceOk;
  *character = ' ';
  if (tpo->SRCQNEXT <= tpo->SRCQUEUED) {
    const char c = tpo->SRCQUEUE[tpo->SRCQNEXT - 1];
    ++tpo->SRCQNEXT;
    *pending = tpo->SRCQUEUED - tpo->SRCQNEXT + 1;
    *character = c;
    if (*pending > 0 || c != '@' || !startsReference(s)) return;
    if (!openReference(s)) return;
  }
  Step step = tpo->FILES.CURFILE != 0 ? Step::kInclude : Step::kModel;
  while (step == Step::kInclude || step == Step::kModel) {
    step = step == Step::kInclude ? readInclude(s) : readModel(s);
  }
  if (step == Step::kEnd) *at_end = -1;
}

void FILBUF(WORKAREA *work, TPOTYPE *tpo, const int32_t *text_block, int32_t *position,
            const int32_t *end, int32_t *status) {
  *status = kSourceOk;
  if (tpo->CMPLEN <= 0) startSource(tpo);
  const int32_t fill = std::clamp(tpo->CMPLEN, 0, kFilBufCap);
  const int32_t consumed = std::clamp(tpo->CMPREADPOS, 0, fill);
  const int32_t left = std::min(fill - consumed, kFilBufCap - kMarkerBytes);
  char *buffer = tpo->CMPBUF;
  std::memmove(buffer + kMarkerBytes, buffer + consumed, static_cast<size_t>(left));
  buffer[0] = '\0';
  PUTLNUM(&tpo->CMPLINE, buffer + 1);
  buffer[3] = '\0';
  tpo->CMPREADPOS = 0;
  tpo->CMPLEN = kMarkerBytes + left;
  const int32_t limit = std::min(tpo->FILBUFCAP, kFilBufCap) - kBufferSlack;
  const char comment = tpo->COMMENTCHAR;
  int32_t pending = 0;
  while (tpo->CMPLEN < kFilBufCap && (tpo->CMPLEN < limit || pending > 0)) {
    char c = ' ';
    int32_t at_end = 0;
    GETSRCCH(work, tpo, &comment, text_block, position, end, &pending, &c, &at_end, status);
    if (*status > 0 || at_end != 0) break;
    buffer[tpo->CMPLEN++] = c;
  }
  if (tpo->TRACELVL >= kTraceSource) traceBuffer(tpo);
}

void NXTTXTCH(TPOTYPE *tpo, const char *comment, char *quote, const char *text, int32_t *position,
              const int32_t *end, const int32_t *blank_counts, char *character) {
  int32_t p = std::max(*position, 0) + 1;
  while (p <= *end) {
    const char c = text[p - 1];
    if (isBlank(c)) {
      if (*blank_counts != 0) break;
      ++p;
      continue;
    }
    if (c == *comment && *quote == '\0' && !inRowSyntax(tpo)) {
      while (p <= *end && text[p - 1] != ';') ++p;
      ++p;
      continue;
    }
    if (isQuote(c)) {
      if (*quote == '\0') {
        *quote = c;
      } else if (*quote == c) {
        *quote = '\0';
      }
    }
    break;
  }
  if (p > *end) {
    *position = *end + 1;
    *character = ' ';
  } else {
    *position = p;
    *character = isBlank(text[p - 1]) ? ' ' : text[p - 1];
  }
  if (tpo->TRACELVL >= kTraceSource) {
    const char shown[2] = {*character, '\0'};
    const int32_t one = 1;
    const int32_t no_line_end = 0;
    OUTTXT(tpo, &tpo->OUTUNIT, shown, &one, &no_line_end);
  }
}

void NXTFILCH(TPOTYPE *tpo, const char *comment, const char *line, int32_t *position,
              const int32_t *length, const int32_t *record_line, int32_t *comment_open,
              char *character) {
  int32_t p = std::max(*position, 0) + 1;
  while (p <= *length) {
    if (*comment_open != 0) {
      while (p <= *length && line[p - 1] != ';') ++p;
      if (p > *length) break;
      *comment_open = 0;
      ++p;
      continue;
    }
    const char c = line[p - 1];
    if (c == '\0') {
      p = stepOverMarker(tpo, line, p, *length, *record_line) + 1;
    } else if (isBlank(c)) {
      ++p;
    } else if (c == *comment) {
      if (inRowSyntax(tpo)) break;
      *comment_open = 1;
      ++p;
    } else {
      *position = p;
      *character = c;
      return;
    }
  }
  *position = *length + 1;
  *character = ' ';
}

void SKPTOKEN(WORKAREA *, TPOTYPE *tpo, const char *comment, const char *text, int32_t *position,
              const int32_t *end, const int32_t *record_line, int32_t *result) {
  int32_t p = std::max(*position, 0) + 1;
  while (p <= *end) {
    const char c = text[p - 1];
    if (c == ' ') {
      *position = p;
      *result = 0;
      return;
    }
    if (c == '\0') {
      p = stepOverMarker(tpo, text, p, *end, *record_line);
    } else if (c == *comment && !inRowSyntax(tpo)) {
      while (p <= *end && text[p - 1] != ';') ++p;
    }
    ++p;
  }
  *position = *end + 1;
  *result = 1;
}

void NXTBUFCH(TPOTYPE *tpo, const char *text, int32_t *position, const int32_t *end,
              const int32_t *record_line, char *character) {
  int32_t p = std::max(*position, 0) + 1;
  while (p <= *end && text[p - 1] == '\0') {
    p = stepOverMarker(tpo, text, p, *end, *record_line) + 1;
  }
  if (p > *end) {
    *position = *end + 1;
    *character = '\0';
    return;
  }
  *position = p;
  *character = text[p - 1];
}

void GETLNUM(const char *bytes, int32_t *number) {
  const auto low = static_cast<unsigned char>(bytes[0]);
  const auto high = static_cast<unsigned char>(bytes[1]);
  *number = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
  if (*number <= 0) *number += 65536;
}

void PUTLNUM(const int32_t *number, char *bytes) {
  bytes[0] = static_cast<char>(*number & 0xFF);
  bytes[1] = static_cast<char>((*number >> 8) & 0xFF);
}

void MKNAME8(const char *prefix, const int32_t *prefix_length, const int32_t *number, char *name) {
  constexpr int32_t kWidth = 8;
  const int32_t kept = std::clamp(*prefix_length, 0, kWidth);
  std::memset(name, '0', kWidth);
  std::memcpy(name, prefix, static_cast<size_t>(kept));
  int64_t value = *number < 0 ? -int64_t{*number} : int64_t{*number};
  int32_t p = kWidth;
  do {
    name[p - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
    --p;
  } while (value > 0 && p >= 1);
}
