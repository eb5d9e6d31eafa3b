// Lines, fields and numbers of MPS files: the file block that reads the file in large pieces and
// hands out one line at a time, the two field readers (fixed columns and free tokens), the
// number reader and the section keywords. Both passes of the reader use these, so a file is cut
// into fields the same way when it is counted and when it is loaded.
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "io/mpsread_int.h"

namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether c is one of `comment_marks` (a loop, not strchr: it runs on every line of the file).
bool is_comment_mark(char c, const char *comment_marks) {
  for (const char *mark = comment_marks; *mark; ++mark)
    if (c == *mark) return true;
  return false;
}

// A line is a comment when its first character is one of `comment_marks`.
bool is_blank_or_comment(const char *begin, const char *end, const char *comment_marks = "*") {
  if (begin == end || is_comment_mark(*begin, comment_marks)) return true;
  for (const char *p = begin; p < end; ++p)
    if (!is_white(*p)) return false;
  return true;
}

// Fills the block with more of the file after moving the unread rest to its start.
int refill(MpsFileBlock *block) {
  int64_t rest = block->num_bytes - block->next;
  std::memmove(block->data, block->data + block->next, static_cast<size_t>(rest));
  block->num_bytes = rest;
  block->next = 0;
  size_t got =
      std::fread(block->data + rest, 1, static_cast<size_t>(kMpsBlockBytes - rest), block->file);
  if (got == 0) {
    if (std::ferror(block->file)) return ZKERR_CANNOT_OPEN_FILE;
    block->file_done = true;
  }
  // One test of the new bytes spares each line its own (fill_line).
  if (!block->may_hold_nul && std::memchr(block->data + rest, '\0', got))
    block->may_hold_nul = true;
  block->num_bytes += static_cast<int64_t>(got);
  return ZKERR_NO_ERROR;
}

// Takes the next line of the file, whatever it holds: [*begin, block->newline). At the end of
// the file the newline is null. A line that does not fit the block is an error: it is returned
// as far as the block holds it.
int take_line(MpsFileBlock *block, const char **begin, bool *too_long) {
  *too_long = false;
  for (;;) {
    char *from = block->data + block->next;
    int64_t left = block->num_bytes - block->next;
    auto *newline = static_cast<char *>(std::memchr(from, '\n', static_cast<size_t>(left)));
    if (!newline && block->file_done && left > 0) {
      // A last line without a newline is read as if it had one.
      newline = block->data + block->num_bytes;
      *newline = '\n';
    }
    if (newline) {
      block->previous_begin = block->line_begin;
      block->line_begin = block->next;
      block->newline = newline;
      block->next =
          newline == block->data + block->num_bytes ? block->num_bytes : newline - block->data + 1;
      *begin = from;
      return ZKERR_NO_ERROR;
    }
    if (block->file_done) {
      block->newline = nullptr;
      return ZKERR_NO_ERROR;
    }
    if (left == kMpsBlockBytes) {
      *too_long = true;
      *begin = from;
      block->newline = from + left;
      return ZKERR_NO_ERROR;
    }
    int rc = refill(block);
    if (rc != ZKERR_NO_ERROR) return rc;
  }
}

// Copies a line that is neither blank nor a comment into the line record. A line longer than
// 255 characters is refused unless the rest is white space: cutting it could change a name or a
// number without a word. A line is searched for a NUL byte only when its block may hold one.
int fill_line(MpsLine *line, const char *begin, const char *end, int64_t number,
              bool may_hold_nul) {
  int64_t length = end - begin;
  int rc = ZKERR_NO_ERROR;
  if (length > kMpsLineChars) {
    if (!is_blank_or_comment(begin + kMpsLineChars, end)) rc = ZKERR_MPS_FILE_ERROR;
    length = kMpsLineChars;
  }
  std::memcpy(line->text, begin, static_cast<size_t>(length));
  line->text[length] = '\0';
  line->start = begin;
  line->length = static_cast<int>(length);
  line->number = number;
  // A NUL byte would end a name or a number early without a word.
  if (may_hold_nul && std::memchr(begin, '\0', static_cast<size_t>(length)))
    rc = ZKERR_MPS_FILE_ERROR;
  return rc;
}

void clear_fields(MpsLine *line) {
  for (char *&slot : line->fields) slot = nullptr;
  line->num_fields = 0;
}

// The bytes of an 8-byte word that hold its first `n` characters (n from 0 to 8), in the
// machine's byte order.
constexpr uint64_t first_bytes_mask(int n) {
  if (n <= 0) return 0;
  if (n >= 8) return ~uint64_t{0};
  const uint64_t low_bits = (uint64_t{1} << (8 * n)) - 1;
  return std::endian::native == std::endian::little ? low_bits : ~(~uint64_t{0} >> (8 * n));
}

// Fixed-format data fields: (first column, width), counted from 0. Each field is followed by at
// least one ignored column, where its NUL goes. The blank test of a field reads the 16 bytes from
// its first column as two words and keeps the bytes of its width (is_blank_field).
struct FixedField {
  int begin;
  int width;
  uint64_t first_word = first_bytes_mask(width);
  uint64_t second_word = first_bytes_mask(width - 8);
};
constexpr FixedField kFixedFields[kMpsFieldSlots] = {{1, 2},   {4, 8},  {14, 8},
                                                     {24, 12}, {39, 8}, {49, 12}};
constexpr bool fields_fit_word_test() {
  for (const FixedField &f : kFixedFields)
    if (f.width > 16 || f.begin + 16 > kMpsFixedColumns) return false;
  return true;
}
// The line is padded to kMpsFixedColumns before its fields are tested, so every byte read is set.
static_assert(fields_fit_word_test(), "is_blank_field reads 16 bytes of each field");
constexpr int kFixedKeywordEnd = 22;  // a header's keyword field is the line cut after column 22
constexpr int kFixedNameBegin = 14;   // a header's name field: columns 15-22

bool all_blank(const char *p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != ' ') return false;
  return true;
}

// all_blank for a data field, two words at a time instead of a character at a time: the
// fixed-format split tests six fields of every line, most of them blank or led by blanks, and
// the character loop was a fifth of the instructions of a transport LP's read.
bool is_blank_field(const char *w, const FixedField &f) {
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  uint64_t first, second;
  std::memcpy(&first, w + f.begin, sizeof first);
  std::memcpy(&second, w + f.begin + sizeof first, sizeof second);
  return ((first ^ kBlanks) & f.first_word) == 0 && ((second ^ kBlanks) & f.second_word) == 0;
}

// Splits the line into at most five tokens at blanks and tabs, up to a token that starts a
// comment ($ or !). Returns the number of tokens kept.
int free_tokens(MpsLine *line, char *tokens[5]) {
  std::memcpy(line->work, line->text, static_cast<size_t>(line->length) + 1);
  char *p = line->work;
  int count = 0;
  while (count < 5) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p || *p == '$' || *p == '!') break;
    tokens[count++] = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (*p) *p++ = '\0';
  }
  return count;
}

void place(MpsLine *line, char *const tokens[], int count, const int slots[]) {
  for (int i = 0; i < count; ++i) line->fields[slots[i]] = tokens[i];
}

bool is_bound_kind(const char *token, const char *const kinds[], int n) {
  for (int i = 0; i < n; ++i)
    if (std::strncmp(token, kinds[i], 2) == 0) return true;
  return false;
}

// Maps a free-format data line's tokens onto the slots of its section.
int map_free_data(MpsLine *line, char *tokens[5], int count, int state) {
  static constexpr int kInOrder[] = {0, 1, 2, 3, 4};
  static constexpr int kFrom1[] = {1, 2, 3, 4, 5};
  static constexpr int kFrom2[] = {2, 3, 4, 5};
  static constexpr int kMarker3[] = {1, 2, 4};
  static constexpr int kMarker4[] = {0, 1, 2, 4};
  static constexpr int kBound3[] = {0, 2, 3};
  static constexpr int kBound2[] = {0, 2};
  static const char *const kValueKinds[] = {"UP", "LO", "FX", "UI", "LI", "SC"};
  static const char *const kFlagKinds[] = {"BV", "PL", "MI", "FR"};
  switch (state) {
    case kMpsObjSense:
      if (count < 1) return ZKERR_MPS_FILE_ERROR;
      line->fields[1] = tokens[0];
      return ZKERR_NO_ERROR;
    case kMpsRows:
      place(line, tokens, count, kInOrder);
      return ZKERR_NO_ERROR;
    case kMpsColumns:
      if (count == 5) {
        place(line, tokens, count, kFrom1);
      } else if (count == 3) {
        place(line, tokens, count, std::strcmp(tokens[1], "'MARKER'") == 0 ? kMarker3 : kFrom1);
      } else if (count == 4 && std::strcmp(tokens[2], "'MARKER'") == 0) {
        place(line, tokens, count, kMarker4);
      } else {
        return ZKERR_MPS_FILE_ERROR;
      }
      return ZKERR_NO_ERROR;
    case kMpsRhs:
    case kMpsRanges:
      if (count < 2) return ZKERR_MPS_FILE_ERROR;
      place(line, tokens, count, count % 2 == 0 ? kFrom2 : kFrom1);
      return ZKERR_NO_ERROR;
    case kMpsBounds:
      if (count == 3 && is_bound_kind(tokens[0], kValueKinds, 6))
        place(line, tokens, count, kBound3);
      else if (count == 2 && is_bound_kind(tokens[0], kFlagKinds, 4))
        place(line, tokens, count, kBound2);
      else
        place(line, tokens, count, kInOrder);
      return ZKERR_NO_ERROR;
    case kMpsQuadratic:
      if (count > 3) return ZKERR_MPS_FILE_ERROR;
      place(line, tokens, count, count == 3 ? kFrom1 : kInOrder);
      return ZKERR_NO_ERROR;
    case kMpsCone:
      if (count > 1) return ZKERR_MPS_FILE_ERROR;
      place(line, tokens, count, kInOrder);
      return ZKERR_NO_ERROR;
    default:  // before and after NAME: no data line is allowed
      return ZKERR_MPS_FILE_ERROR;
  }
}

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E' ||
         c == 'd' || c == 'D';
}

// Whether a number that does not fit a double is too large (rather than too small): the
// decimal exponent of its leading digit is positive.
bool is_overflow(const char *first, const char *last) {
  const char *p = first;
  if (p < last && *p == '-') ++p;
  int64_t magnitude = 0;
  bool seen_digit = false;
  bool after_point = false;
  for (; p < last && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      after_point = true;
    } else if (*p != '0' || seen_digit) {
      if (!seen_digit) seen_digit = true;
      if (!after_point) ++magnitude;
    } else if (after_point) {
      --magnitude;
    }
  }
  if (p < last) magnitude += std::strtoll(p + 1, nullptr, 10);
  return magnitude > 0;
}

// A plain decimal, [-]digits or [-]digits.digits with at most 15 digits, read without
// from_chars: its digits as an integer are exact in a double (below 2^53), and so is the power of
// ten it is divided by, so the one division rounds correctly and gives the double from_chars
// gives. Most numbers of a file are of this kind, and from_chars's general path cost as much as
// the rest of the line's reading. Returns false for anything else, left to from_chars.
bool read_plain_decimal(const char *first, const char *last, double *value) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kMostDigits = 15;
  const char *p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  const char *digits_begin = p;
  uint64_t digits = 0;
  int count = 0;
  int fraction = -1;  // digits after the point; -1 before a point
  for (; p < last; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (++count > kMostDigits) return false;
      digits = digits * 10 + static_cast<uint64_t>(*p - '0');
      if (fraction >= 0) ++fraction;
    } else if (*p == '.' && fraction < 0 && p > digits_begin) {
      fraction = 0;
    } else {
      return false;
    }
  }
  if (count == 0 || fraction == 0) return false;
  double magnitude = static_cast<double>(digits);
  if (fraction > 0) magnitude /= kPowersOfTen[fraction];
  *value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

void mpsread_log(const MpsLog &log, const char *text) {
  if (log.routine) log.routine(log.handle, text, log.user_data);
}

int mpsread_block_open(MpsFileBlock *block, std::FILE *file) {
  *block = MpsFileBlock{};
  block->file = file;
  void *data = nullptr;
  int rc = mem_new_mapped(&data, kMpsBlockBytes + 1);
  block->data = static_cast<char *>(data);
  return rc;
}

void mpsread_block_close(MpsFileBlock *block) {
  mem_release_mapped(block->data);
  block->data = nullptr;
}

int mpsread_block_rewind(MpsFileBlock *block) {
  std::clearerr(block->file);
  if (std::fseek(block->file, 0, SEEK_SET) != 0) return ZKERR_CANNOT_OPEN_FILE;
  std::FILE *file = block->file;
  char *data = block->data;
  *block = MpsFileBlock{};
  block->file = file;
  block->data = data;
  return ZKERR_NO_ERROR;
}

int mpsread_next_line(MpsFileBlock *block, MpsLine *line) {
  return mpsread_next_text_line(block, line, "*");
}

int mpsread_next_text_line(MpsFileBlock *block, MpsLine *line, const char *comment_marks) {
  for (;;) {
    const char *begin = nullptr;
    bool too_long = false;
    int rc = take_line(block, &begin, &too_long);
    if (rc != ZKERR_NO_ERROR || !block->newline) return rc;
    ++block->line_number;
    const char *end = block->newline;
    if (too_long) {
      fill_line(line, begin, end, block->line_number, block->may_hold_nul);
      return ZKERR_MPS_FILE_ERROR;
    }
    // A carriage return before the newline (files made on Windows) is not part of the line.
    if (end > begin && end[-1] == '\r') --end;
    if (is_blank_or_comment(begin, end, comment_marks)) continue;
    return fill_line(line, begin, end, block->line_number, block->may_hold_nul);
  }
}

int mpsread_fixed_fields(MpsLine *line) {
  char *w = line->work;
  int length = line->length;
  std::memcpy(w, line->text, static_cast<size_t>(length));
  if (length < kMpsFixedColumns) {
    std::memset(w + length, ' ', static_cast<size_t>(kMpsFixedColumns - length));
    length = kMpsFixedColumns;
  }
  w[length] = '\0';
  clear_fields(line);
  line->is_header = !is_white(line->text[0]);
  if (line->is_header) {
    std::memcpy(line->header_name, w + kFixedNameBegin, 8);
    line->header_name[8] = '\0';
    w[kFixedKeywordEnd] = '\0';
    line->fields[0] = w;
    line->num_fields = 1;
    if (!all_blank(line->header_name, 8)) {
      line->fields[2] = line->header_name;
      line->num_fields = 2;
    }
    return ZKERR_NO_ERROR;
  }
  // Every field is tested before any NUL goes in: a word read right after a byte was stored into
  // it waits for the store (the NUL after field k lies in the words of field k), which made these
  // tests a third of the read's time.
  bool blank[kMpsFieldSlots];
  for (int k = 0; k < kMpsFieldSlots; ++k) blank[k] = is_blank_field(w, kFixedFields[k]);
  for (int k = 0; k < kMpsFieldSlots; ++k) {
    const FixedField &f = kFixedFields[k];
    w[f.begin + f.width] = '\0';
    if (blank[k]) continue;
    line->fields[k] = w + f.begin;
    ++line->num_fields;
  }
  return ZKERR_NO_ERROR;
}

int mpsread_free_fields(MpsLine *line, int state) {
  char *tokens[5] = {};
  int count = free_tokens(line, tokens);
  clear_fields(line);
  line->num_fields = count;
  line->is_header = is_letter(line->text[0]);
  if (!line->is_header) return map_free_data(line, tokens, count, state);
  if (state == kMpsBeforeName) {
    // The NAME line: its second token is the title, in the slot of a fixed header's name.
    line->fields[0] = tokens[0];
    if (count > 1) line->fields[2] = tokens[1];
    return ZKERR_NO_ERROR;
  }
  for (int i = 0; i < count; ++i) line->fields[i] = tokens[i];
  return ZKERR_NO_ERROR;
}

bool mpsread_number(const char *field, double *value) {
  const char *first = field;
  while (*first == ' ') ++first;
  const char *last = first;
  bool fortran_exponent = false;
  for (; *last; ++last) {
    if (!is_number_char(*last) || last - first == kMpsLineChars) return false;
    fortran_exponent = fortran_exponent || *last == 'd' || *last == 'D';
  }
  // from_chars reads an exponent after e or E only: a D exponent is read from a copy with e.
  char text[kMpsLineChars + 1];
  if (fortran_exponent) {
    int n = 0;
    for (const char *p = first; p < last; ++p) text[n++] = (*p == 'd' || *p == 'D') ? 'e' : *p;
    first = text;
    last = text + n;
  }
  if (first < last && *first == '+') {
    ++first;  // from_chars takes no plus sign
    if (first < last && *first == '-') return false;
  }
  if (first == last || *first == '+') return false;
  if (read_plain_decimal(first, last, value)) return true;
  double parsed = 0.0;
  auto [end, error] = std::from_chars(first, last, parsed);
  if (end != last) return false;
  if (error == std::errc::result_out_of_range) {
    if (is_overflow(first, last)) return false;
    parsed = *first == '-' ? -0.0 : 0.0;
  } else if (error != std::errc()) {
    return false;
  }
  *value = parsed;
  return true;
}

MpsSection mpsread_section(const char *keyword) {
  struct Keyword {
    const char *text;
    int length;
    MpsSection section;
  };
  static constexpr Keyword kKeywords[] = {
      {"NAME", 4, MpsSection::kName},
      {"OBJSENSE", 8, MpsSection::kObjSense},
      {"ROWS", 4, MpsSection::kRows},
      {"COLUMNS", 7, MpsSection::kColumns},
      {"RHS", 3, MpsSection::kRhs},
      {"RANGES", 6, MpsSection::kRanges},
      {"BOUNDS", 6, MpsSection::kBounds},
      {"ENDATA", 6, MpsSection::kEndData},
      {"QSECTION", 8, MpsSection::kQuadratic},
      {"QMATRIX", 7, MpsSection::kQuadratic},
      {"QUADS", 5, MpsSection::kQuadratic},
      {"QUADOBJ", 7, MpsSection::kQuadratic},
      {"CSECTION", 8, MpsSection::kCone},
  };
  if (!keyword) return MpsSection::kNone;
  for (const Keyword &k : kKeywords)
    if (std::strncmp(keyword, k.text, static_cast<size_t>(k.length)) == 0) return k.section;
  return MpsSection::kNone;
}

int mpsread_compare_names(const char *a, const char *b) {
  if (!a || !b) return -1;
  int c = std::strcmp(a, b);  // strcmp compares as unsigned characters
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int mpsread_compare_prefix(const char *a, const char *b, int n) {
  if (!a || !b) return -1;
  if (n <= 0) return 0;
  int c = std::strncmp(a, b, static_cast<size_t>(n));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
