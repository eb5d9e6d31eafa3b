// The chunked line reader of the TIME and STOCH files and their pre-scans.
#include "stochastic/smps_lines.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "zunka.h"

namespace {

// The first line feed in [from, chunk->filled), or null.
const char *find_line_feed(const LineChunk *chunk, size_t from) {
  if (from >= chunk->filled) return nullptr;
  const void *found = std::memchr(chunk->buffer.data() + from, '\n', chunk->filled - from);
  return static_cast<const char *>(found);
}

// At the end of the file the last line needs no line feed: one is appended after the unread
// rest of the chunk.
const char *append_final_line_feed(LineChunk *chunk) {
  if (!chunk->at_end || chunk->next_offset >= chunk->filled) return nullptr;
  chunk->buffer[chunk->filled] = '\n';
  chunk->buffer[chunk->filled + 1] = '\0';
  return chunk->buffer.data() + chunk->filled++;
}

// The unfinished line moves to the start of the chunk and the file fills the rest.
void refill(FILE *file, LineChunk *chunk) {
  const size_t tail = chunk->filled - std::min(chunk->next_offset, chunk->filled);
  std::memmove(chunk->buffer.data(), chunk->buffer.data() + chunk->filled - tail, tail);
  size_t read = 0;
  if (tail < kLineChunkSize && !chunk->at_end) {
    read = std::fread(chunk->buffer.data() + tail, 1, kLineChunkSize - tail, file);
    if (read < kLineChunkSize - tail) chunk->at_end = true;
  }
  chunk->filled = tail + read;
  chunk->buffer[chunk->filled] = '\0';
  chunk->next_offset = 0;
}

// The end of the next line, refilling the chunk when needed; null at the end of the file.
const char *next_line_end(FILE *file, LineChunk *chunk) {
  if (chunk->line_end) {
    if (const char *end = find_line_feed(chunk, chunk->next_offset)) return end;
    if (const char *end = append_final_line_feed(chunk)) return end;
  }
  refill(file, chunk);
  if (const char *end = find_line_feed(chunk, 0)) return end;
  return append_final_line_feed(chunk);
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool holds_data(const LineReader &reader) {
  if (reader.length == 0 || reader.start[0] == '*') return false;
  return !std::all_of(reader.start, reader.start + reader.length, is_blank);
}

size_t content_length(const LineReader &reader) {
  size_t n = reader.length;
  if (n > 0 && reader.start[n - 1] == '\r') --n;
  return n;
}

void copy_line(LineReader *reader) {
  const size_t n = content_length(*reader);
  reader->too_long = n > static_cast<size_t>(kLineMaxLength);
  const size_t kept = std::min(n, static_cast<size_t>(kLineMaxLength));
  std::memcpy(reader->line, reader->start, kept);
  reader->line[kept] = '\0';
}

int split(LineReader *reader, int most) {
  std::fill(std::begin(reader->fields), std::end(reader->fields), nullptr);
  reader->count = 0;
  char *p = reader->line;
  while (reader->count < most) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if (!*p) break;
    reader->fields[reader->count++] = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r') ++p;
    if (*p) *p++ = '\0';
  }
  return 0;
}

void rewind_lines(FILE *file, LineChunk *chunk) {
  std::rewind(file);
  chunk->line_number = 0;
  chunk->line_end = nullptr;
  chunk->filled = 0;
  chunk->next_offset = 0;
  chunk->line_offset = 0;
  chunk->at_end = false;
}

bool begins_with(const char *field, const char *word, size_t n) {
  return std::strncmp(field, word, n) == 0;
}

enum class TimeSection { kNone, kRows, kCols, kPeriods, kStocPars, kEnd };

// The section a pre-scanned line opens, or `current` when it opens none.
TimeSection keyword_section(const LineReader &reader, TimeSection current) {
  const char *f = reader.fields[0];
  if (reader.start[0] == ' ' || !f) return current;
  if (begins_with(f, "ROWS", 4)) return TimeSection::kRows;
  if (begins_with(f, "COLS", 4) || begins_with(f, "COLUMNS", 7)) return TimeSection::kCols;
  if (begins_with(f, "PERIODS", 7)) return TimeSection::kPeriods;
  if (begins_with(f, "SP", 2) || begins_with(f, "SV", 2)) return TimeSection::kStocPars;
  if (begins_with(f, "ENDATA", 6)) return TimeSection::kEnd;
  return current;
}

}  // namespace

int spexio_read_line(FILE *file, LineChunk *chunk, LineReader *reader) {
  for (;;) {
    const char *end = next_line_end(file, chunk);
    chunk->line_end = end;
    if (!end) return 0;
    const size_t end_offset = static_cast<size_t>(end - chunk->buffer.data());
    chunk->line_offset = chunk->next_offset;
    chunk->next_offset = end_offset + 1;
    reader->start = chunk->buffer.data() + chunk->line_offset;
    reader->length = end_offset - chunk->line_offset;
    copy_line(reader);
    ++chunk->line_number;
    if (holds_data(*reader)) return 0;
  }
}

int spexio_split_fields(LineReader *reader) {
  return split(reader, 3);
}

int spexio_split_six_fields(LineReader *reader) {
  return split(reader, 6);
}

int spexio_section_keyword(FILE *file, LineChunk *chunk, LineReader *reader, TimeCounts *counts) {
  *counts = TimeCounts{};
  TimeSection section = TimeSection::kNone;
  for (;;) {
    spexio_read_line(file, chunk, reader);
    if (!chunk->line_end) break;
    spexio_split_fields(reader);
    // A line that holds data but no field (it begins with a NUL byte) counts nothing here; the
    // main pass refuses it.
    if (reader->count == 0) continue;
    section = keyword_section(*reader, section);
    switch (section) {
      case TimeSection::kRows:
      case TimeSection::kCols:
        if (!counts->explicit_form) return ZKERR_STOC_TIME_ERROR;
        if (reader->count >= 2) ++(section == TimeSection::kRows ? counts->rows : counts->cols);
        break;
      case TimeSection::kPeriods:
        if (std::strcmp(reader->fields[0], "PERIODS") != 0)
          ++counts->periods;
        else if (reader->count >= 2 && begins_with(reader->fields[1], "EXPLICIT", 8))
          counts->explicit_form = 1;
        break;
      case TimeSection::kStocPars:
        if (reader->count >= 2) ++counts->stoc_pars;
        break;
      default:
        break;
    }
  }
  rewind_lines(file, chunk);
  return 0;
}

int spexio_prescan_stoch(FILE *file, LineChunk *chunk, LineReader *reader, StochCounts *counts) {
  *counts = StochCounts{};
  for (;;) {
    spexio_read_line(file, chunk, reader);
    if (!chunk->line_end) break;
    spexio_split_fields(reader);
    // A line that holds data but no field (it begins with a NUL byte) counts nothing here; the
    // main pass refuses it.
    const char *f = reader->fields[0];
    if (!f) continue;
    if (std::strcmp(f, "SC") == 0) ++counts->scenarios;
    if (!std::strcmp(f, "JG") || !std::strcmp(f, "JL") || !std::strcmp(f, "G") ||
        !std::strcmp(f, "L"))
      ++counts->chance;
  }
  rewind_lines(file, chunk);
  return 0;
}

std::string spexio_line_text(const LineReader &reader) {
  if (!reader.start) return std::string();
  const size_t n = std::min(content_length(reader), static_cast<size_t>(kLineMaxLength));
  return std::string(reader.start, n);
}

void spexio_split_path(const char *path, std::string *folder, std::string *file) {
  const std::string text(path);
  const size_t cut = text.find_last_of("/\\");
  if (cut == std::string::npos) {
    *folder = "./";
    *file = text;
    return;
  }
  *folder = text.substr(0, cut);
  std::replace(folder->begin(), folder->end(), '\\', '/');
  *file = text.substr(cut + 1);
}

double spexio_number(const char *field) {
  if (!field) return 0.0;
  const char *p = field;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The sign is read here, so a second one does not fit.
  if (*p == '+' || *p == '-') return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(p, p + std::strlen(p), value);
  if (result.ec != std::errc()) return 0.0;
  return negative ? -value : value;
}
