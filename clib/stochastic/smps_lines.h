// The line layer of the TIME and STOCH readers: a text file read in large chunks, each data line
// copied out into a LineReader (comment and blank lines skipped but counted) and split into
// fields in place, and the two pre-scans that count what the main passes will store.
#ifndef STOCHASTIC_SMPS_LINES_H
#define STOCHASTIC_SMPS_LINES_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Characters read into one chunk; a line longer than this fits in no chunk.
constexpr size_t kLineChunkSize = 262144;
// Characters of a line the reader keeps; a longer data line is marked `too_long`.
constexpr int kLineMaxLength = 255;

// The chunk state of one open file; a zeroed state (the constructor's) reads from the start.
struct LineChunk {
  // The chunk, with room for a line feed appended at the end of the file and the terminator.
  std::vector<char> buffer = std::vector<char>(kLineChunkSize + 2);
  const char *line_end = nullptr;  // the line feed of the current line; null: refill or the end
  size_t filled = 0;
  size_t next_offset = 0;  // first character after the current line's line feed
  size_t line_offset = 0;  // first character of the current line
  int line_number = 0;     // lines read since the start, comment and blank lines included
  bool at_end = false;     // the file has no more characters to read into a chunk
};

// The current line: its copy split into fields.
struct LineReader {
  char line[kLineMaxLength + 1] = {};
  const char *start = nullptr;  // the line in the chunk
  size_t length = 0;            // its length there, without the line feed
  bool too_long = false;        // the line holds more than kLineMaxLength characters
  char *fields[6] = {};
  int count = 0;
};

// What the TIME pre-scan counts.
struct TimeCounts {
  int rows = 0;
  int cols = 0;
  int periods = 0;
  int explicit_form = 0;
  int stoc_pars = 0;
};

// What the STOCH pre-scan counts.
struct StochCounts {
  int scenarios = 0;
  int chance = 0;
};

// Reads the next data line into `reader`; afterwards a null chunk->line_end means that the file
// had no further data line. Returns 0.
int spexio_read_line(FILE *file, LineChunk *chunk, LineReader *reader);
// Split `line` into at most three (six) fields at runs of blanks and tabs.
int spexio_split_fields(LineReader *reader);
int spexio_split_six_fields(LineReader *reader);
// The TIME pre-scan of the whole file (keywords only on lines that do not begin with a blank),
// then a rewind. Returns 0, or 2302 for a ROWS or COLUMNS section without EXPLICIT periods.
int spexio_section_keyword(FILE *file, LineChunk *chunk, LineReader *reader, TimeCounts *counts);
// The STOCH pre-scan: the SC lines and the JG, JL, G and L lines; then a rewind. Returns 0.
int spexio_prescan_stoch(FILE *file, LineChunk *chunk, LineReader *reader, StochCounts *counts);

// The current line's text as the chunk holds it, without its line feed and a carriage return
// before it, cut at kLineMaxLength characters: what a file error records.
std::string spexio_line_text(const LineReader &reader);

// A field as a number, as decimal text converts without the locale: leading white space and
// sign, digits with a point and an exponent, up to the first character that does not fit; 0
// for a field that does not begin with a number.
double spexio_number(const char *field);

// One open TIME or STOCH file with its chunk and line; the file is closed with the record.
struct LineFile {
  FILE *file = nullptr;
  LineChunk chunk;
  LineReader reader;
  LineFile() = default;
  LineFile(const LineFile &) = delete;
  LineFile &operator=(const LineFile &) = delete;
  ~LineFile() {
    if (file) std::fclose(file);
  }
  // Whether the last spexio_read_line found a data line.
  bool has_line() const { return chunk.line_end != nullptr; }
};

// Splits a file path at its last slash or backslash: the folder (backslashes turned into
// slashes; "./" when the path names none) and the file name, neither cut nor recased.
void spexio_split_path(const char *path, std::string *folder, std::string *file);

#endif
