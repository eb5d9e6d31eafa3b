// Identifiers, legal names, symbol look-up and printable names (see names.h).
#include "engine/core/names.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/model_tables.h"
#include "engine/core/name_hash.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"

namespace {

// Reads identifiers from text, resolves them to symbols, and builds printable names for variables
// and rows. Positions in text and table entries count from one, and stored names are 64 characters
// wide, upper case and blank padded. FNDSYM searches the symbol tables in a fixed order, and
// SETBYNAME builds on it to accept sets only. VARNAME and ROWNAME work the other way, from a
// number through the model tables to text, and write through NameWriter so that the result stays
// within the caller's buffer.
bool isLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Appends characters to a buffer while they fit its capacity.
struct NameWriter {
  // Belongs to the caller; no terminating zero is added, so the text ends at length.
  char *buffer;
  int32_t capacity;
  int32_t length = 0;
  void add(char c) {
    // Characters beyond the capacity are dropped silently, and length stops at the capacity.
    if (length < capacity) buffer[length++] = c;
  }
  void add(const char *text, int32_t n) {
    for (int32_t i = 0; i < n; ++i) add(text[i]);
  }
  void add(const std::string &text) { add(text.data(), static_cast<int32_t>(text.size())); }
};

// The next significant character after position p: blanks are skipped and a comment runs from
// the comment character to the next ";". Returns its position, or 0 when the text ends first.
int32_t nextSignificant(const char *text, int32_t p, int32_t end, char comment) {
  // The position passed in counts as already consumed, so 0 starts at the first character. With !
  // as the comment character, " !x; AB" gives 6: the comment ends at position 4 and the blank at 5
  // is skipped.
  for (++p; p <= end; ++p) {
    char c = text[p - 1];
    if (c == ' ') continue;
    if (c != comment) return p;
    while (p <= end && text[p - 1] != ';') ++p;
    // A comment that is not closed by the end takes the rest of the text with it.
    if (p > end) return 0;
  }
  return 0;
}

// "( " component names separated by ", " and ")" for member m of set g.
void writeMemberOfSet(const WORKAREA *work, const TPOTYPE *tpo, int32_t g, int32_t m,
                      NameWriter &out) {
  // A primitive set has dimension 0 but still has one component, the member's own name.
  const int32_t components = std::max(setDimension(work, tpo, g), 1);
  out.add("( ", 2);
  for (int32_t c = 1; c <= components; ++c) {
    if (c > 1) out.add(", ", 2);
    out.add(memberComponentName(work, tpo, g, m, c));
  }
  out.add(')');
}

// "_C" or "_R" with the number zero-padded to the width, cut at the capacity.
void writeGeneratedName(const TPOTYPE *tpo, const char *prefix, int32_t width, int32_t number,
                        NameWriter &out) {
  // The 16 spare bytes cover the two-character prefix, up to 11 characters of a 32-bit number and
  // the terminating zero, even when the width is 0.
  std::string text(static_cast<size_t>(std::max(width, 0)) + 16, '\0');
  NUMNAME(tpo, prefix, &width, &number, text.data());
  out.add(text.c_str(), static_cast<int32_t>(std::strlen(text.c_str())));
}

// Step 4 of MKNAME: a leading digit gets an underscore in front.
void prefixUnderscore(char *text, int32_t *length) {
  // A full 64-character name loses its last character to make room. A shorter one grows by one, so
  // the buffer needs space for it: 1AB becomes _1AB.
  if (*length == kNameLen) --*length;
  std::memmove(text + 1, text, static_cast<size_t>(*length));
  text[0] = '_';
  ++*length;
}

}  // namespace

void CPYNAME(const char *table, const int32_t *n, char *buffer, int32_t *length) {
  const char *entry = table + int64_t{*n - 1} * kNameLen;
  // Copies 64 characters however short the name is, so the buffer must hold that many.
  std::memcpy(buffer, entry, kNameLen);
  int32_t len = kNameLen;
  while (len > 0 && entry[len - 1] == ' ') --len;
  *length = len;
}

void GTATTR(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, char *buffer,
            const int32_t *buffer_length, int32_t *name_length) {
  *name_length = 0;
  const NAMETAB &table = tpo->ATTRNAMES;
  // The number must lie within both the attribute count and the name table, and its 64 characters
  // within the block, counted at four characters per word.
  if (*k < 1 || *k > tpo->NATTR || *k > table.COUNT || !isLiveBlock(tpo, table.NAMBLK) ||
      int64_t{*k} * kNameLen > blkWords(tpo, table.NAMBLK) * 4) {
    return;
  }
  char name[kNameLen];
  CPYNAME(blkBytes(work, tpo, table.NAMBLK), k, name, name_length);
  // The local copy lets the caller's buffer be shorter than 64. The returned length is that of the
  // full name: a 10-character name in an 8-character buffer gives 8 characters and length 10.
  std::memcpy(buffer, name, static_cast<size_t>(std::clamp(*buffer_length, 0, kNameLen)));
}

void NUMNAME(const TPOTYPE *, const char *prefix, const int32_t *width, const int32_t *number,
             char *buffer) {
  std::string digits = std::to_string(*number);
  std::string text(prefix);
  // The width includes the prefix: _C with width 7 and number 12 gives _C00012. A number too long
  // for the width is written in full, so the buffer must allow for that and the terminating zero.
  int64_t zeros = int64_t{*width} - static_cast<int64_t>(text.size() + digits.size());
  if (zeros > 0) text.append(static_cast<size_t>(zeros), '0');
  text += digits;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

void GETIDN(const WORKAREA *, const TPOTYPE *tpo, const char *text, int32_t *position,
            const int32_t *end, char *name, int32_t *length) {
  *length = 0;
  int32_t p = nextSignificant(text, std::max(*position, 0), *end, tpo->COMMENTCHAR);
  // On this return and the next, the length is 0 and position and name are untouched, so the
  // caller can try to read something else at the same place.
  if (p == 0) return;
  char first = upper(text[p - 1]);
  // An identifier may begin with a digit only in scan mode 1.
  if (!(isLetter(first) || first == '_' || (isDigit(first) && tpo->SCANMODE == 1))) return;
  int32_t n = 0;
  int32_t last = p;
  // Stops after 64 characters. Position then marks the 64th, so a following call starts within the
  // rest of a longer word.
  for (int32_t q = p; q <= *end && n < kNameLen; ++q) {
    char c = upper(text[q - 1]);
    if (!(isLetter(c) || isDigit(c) || c == '_')) break;
    name[n++] = c;
    last = q;
  }
  std::memset(name + n, ' ', static_cast<size_t>(kNameLen - n));
  *length = n;
  *position = last;
}

// Makes a legal name in place. On return, unchanged is -1 if no rule altered the text and 0 if one
// did; removing leading blanks and converting to upper case do not count, so "  cost" becomes COST
// with -1.
void MKNAME(char *text, int32_t *length, const int32_t *flags, int32_t *unchanged) {
  *unchanged = -1;
  if (*length <= 0) return;
  int32_t lead = 0;
  while (lead < *length && text[lead] == ' ') ++lead;
  // An all-blank text is left as it is and reported as unchanged.
  if (lead == *length) return;
  if (lead > 0) {
    std::memmove(text, text + lead, static_cast<size_t>(*length - lead));
    std::memset(text + *length - lead, ' ', static_cast<size_t>(lead));
    *length -= lead;
  }
  if (*length > kNameLen) {
    *length = kNameLen;
    *unchanged = 0;
  }
  // Comes after the cut to 64 characters, which prefixUnderscore relies on to keep the result
  // within that length.
  if ((*flags & 1) != 0 && isDigit(text[0])) {
    prefixUnderscore(text, length);
    *unchanged = 0;
  }
  for (int32_t i = 0; i < *length; ++i) {
    text[i] = upper(text[i]);
    if (!(isLetter(text[i]) || isDigit(text[i]))) {
      text[i] = '_';
      *unchanged = 0;
    }
  }
}

void LISTFIND(const char *name, const char *list, const int32_t *count, const int32_t *width,
              int32_t *entry) {
  // Searches from the end, so the last of several equal entries is the one found.
  for (int32_t k = *count; k >= 1; --k) {
    const char *e = list + int64_t{k - 1} * *width;
    bool same = true;
    for (int32_t i = 0; i < *width; ++i) {
      // A blank at the same place in both ends the comparison, so characters after it are ignored.
      if (name[i] == ' ' && e[i] == ' ') break;
      if (name[i] != e[i]) {
        same = false;
        break;
      }
    }
    if (same) {
      *entry = k;
      return;
    }
  }
  *entry = *count + 1;
}

void FNDSYM(const WORKAREA *work, const TPOTYPE *tpo, const char *name, int32_t *kind,
            int32_t *index) {
  // The name ends at a blank, a zero byte or 64 characters. It is not converted to upper case
  // here, so it must arrive in the stored form.
  int32_t length = 0;
  while (length < kNameLen && name[length] != ' ' && name[length] != '\0') ++length;
  *kind = kSymNone;
  *index = 0;
  auto hashed = [&](const NAMETAB &table, int32_t k) {
    if (table.COUNT < 1) return false;
    int32_t found = findName(work, tpo, table, name, length);
    // findName returns a negative slot number or 0 for an absent name, so only a positive result
    // is an entry.
    if (found <= 0) return false;
    *kind = k;
    *index = found;
    return true;
  };
  // The set names are kept in separate fields of the state, so they are gathered into a temporary
  // record for findName.
  NAMETAB sets{tpo->SETNAMBLK, tpo->NSETS, tpo->SETCAP, tpo->SETSLOTBLK, tpo->SETNSLOT};
  if (hashed(sets, kSymSet)) return;
  if (tpo->NDECL > 0 && tpo->DECLBLK != 0) {
    char padded[kNameLen];
    // LISTFIND compares fixed-width entries, so a name that ends in a zero byte must first be
    // padded with blanks.
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name, static_cast<size_t>(length));
    int32_t width = kNameLen;
    int32_t found = 0;
    LISTFIND(padded, blkBytes(work, tpo, tpo->DECLBLK), &tpo->NDECL, &width, &found);
    if (found <= tpo->NDECL) {
      *kind = kSymDeclared;
      *index = found;
      return;
    }
  }
  // The first table that holds the name decides: an attribute hides a scalar of the same name, and
  // a set or declared name hides both.
  if (hashed(tpo->ATTRNAMES, kSymAttribute) || hashed(tpo->SCLNAMES, kSymScalar) ||
      hashed(tpo->ROWNAMES, kSymRowName) || hashed(tpo->SUBNAMES, kSymSubmodel) ||
      hashed(tpo->SOSNAMES, kSymSosCard) || hashed(tpo->DSTNAMES, kSymDistribution) ||
      hashed(tpo->BNDNAMES, kSymBinding)) {
    return;
  }
}

int32_t SETBYNAME(const WORKAREA *work, const TPOTYPE *tpo, const char *name, char *identifier,
                  int32_t *length) {
  int32_t n = 0;
  for (; n < kNameLen && name[n] != '\0'; ++n) {
    const char c = upper(name[n]);
    if (!(isLetter(c) || isDigit(c) || c == '_')) break;
    identifier[n] = c;
  }
  // With a full 64-character name this is the 65th character, so identifier needs room for 65.
  identifier[n] = '\0';
  *length = n;
  if (n == 0) return 0;
  int32_t kind = kSymNone;
  int32_t index = 0;
  FNDSYM(work, tpo, identifier, &kind, &index);
  // A name of another kind gives 0 too, but identifier and length are still filled in.
  return (kind == kSymSet) ? index : 0;
}

void VARNAME(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *j, char *buffer,
             int32_t *length) {
  // On entry length is the buffer's capacity; on return it is the number of characters written, or
  // 0 if the variable belongs to nothing.
  int32_t capacity = std::max(*length, 0);
  std::memset(buffer, ' ', static_cast<size_t>(capacity));
  NameWriter out{buffer, capacity};
  if (*j > tpo->NVARS) {
    writeGeneratedName(tpo, "_C", tpo->VARNAMEW, *j - tpo->NVARS, out);
  } else if (*j >= 1 && *j <= tpo->SCLNAMES.COUNT) {
    // The scalars are the first variables, so the variable number is also the entry in their name
    // table.
    out.add(nameTableEntry(work, tpo, tpo->SCLNAMES, *j));
  } else if (int32_t g = setOfVariable(work, tpo, *j); g != 0) {
    int32_t attrs = setAttributes(work, tpo, g);
    // Variables run attribute by attribute within each member. With first variable 5 and 3
    // attributes, variable 9 has offset 4: the remainder 1 picks the second attribute and the
    // quotient 1 the second member.
    int32_t offset = *j - setFirstVariable(work, tpo, g);
    int32_t attribute = setFirstAttribute(work, tpo, g) + offset % attrs;
    out.add(nameTableEntry(work, tpo, tpo->ATTRNAMES, attribute));
    writeMemberOfSet(work, tpo, g, offset / attrs + 1, out);
  }
  *length = out.length;
}

void ROWNAME(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *i, char *buffer,
             int32_t *length) {
  int32_t capacity = std::max(*length, 0);
  if (*i <= 0) {
    *length = 0;
    return;
  }
  std::memset(buffer, ' ', static_cast<size_t>(capacity));
  NameWriter out{buffer, capacity};
  int32_t name_no = (*i <= tpo->NROWS) ? blockIntAt(work, tpo, tpo->ROWIBLK[kRowNameNo], *i) : 0;
  if (*i > tpo->NROWS) {
    // Rows above NROWS are numbered from 1 again: with NROWS 10, row 12 is generated name 2.
    writeGeneratedName(tpo, "_R", tpo->ROWNAMEW, *i - tpo->NROWS, out);
  } else if (name_no > 0) {
    out.add(nameTableEntry(work, tpo, tpo->ROWNAMES, name_no));
    // The tuple block holds at t the count n, then n set numbers, then n member numbers. With t =
    // 5 and n = 2, the sets are at 6 and 7 and the members at 8 and 9. A t of 0 means the row name
    // has no index part.
    int32_t t = blockIntAt(work, tpo, tpo->ROWIBLK[kRowTuple], *i);
    int32_t n = (t > 0) ? blockIntAt(work, tpo, tpo->ROWTUPBLK, t) : 0;
    if (n > 0) {
      out.add("( ", 2);
      for (int32_t k = 1; k <= n; ++k) {
        if (k > 1) out.add(", ", 2);
        int32_t set = blockIntAt(work, tpo, tpo->ROWTUPBLK, int64_t{t} + k);
        int32_t member = blockIntAt(work, tpo, tpo->ROWTUPBLK, int64_t{t} + n + k);
        out.add(primitiveMemberName(work, tpo, set, member));
      }
      out.add(')');
    }
  } else {
    // A row without a name is shown by its number.
    out.add(std::to_string(*i));
  }
  *length = out.length;
}
