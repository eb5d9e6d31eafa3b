// The model outline and the object view (see model_outline.h).
#include "engine/core/model_outline.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/line_output.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"

namespace {

constexpr int32_t kTextLimit = 253;  // a derived set's text is cut before passing it

// One of the two lists: its per-object integer blocks (kind, level, [line,] text end), its text
// block, count and capacities.
struct ObjectList {
  int32_t *blocks;  // one-based: 1 kind, 2 level, then the line (outline only), then the end
  int32_t per_object;
  int32_t *text_block;
  int32_t *count;
  int32_t *capacity;
  int32_t *text_capacity;

  // The text ends are the last per-object block: number 4 in the outline, 3 in the object view.
  int32_t endBlock() const { return blocks[per_object]; }
};

// Only pointers into the state record are collected, so a change made through the returned list
// reaches tpo directly and the list itself owns nothing. The text block's number follows the
// per-object blocks, here in entry 5.
ObjectList outline(TPOTYPE *tpo) {
  return {tpo->OUTLBLK, 4, &tpo->OUTLBLK[5], &tpo->NOUTLINE, &tpo->OUTLCAP, &tpo->OUTLTXTCAP};
}

ObjectList objectView(TPOTYPE *tpo) {
  return {tpo->OBJVBLK, 3, &tpo->OBJVBLK[4], &tpo->NOBJVIEW, &tpo->OBJVCAP, &tpo->OBJVTXTCAP};
}

// Object 0 counts as ending at 0, so the first object's text starts at offset 0 without a special
// case.
int32_t textEnd(const WORKAREA *work, const TPOTYPE *tpo, const ObjectList &list, int32_t k) {
  return k < 1 ? 0 : getBlkInt(work, tpo, list.endBlock(), k);
}

// Makes room for one more object and n more characters. 0 or 1 (no memory).
int32_t makeRoom(WORKAREA *work, TPOTYPE *tpo, const ObjectList &list, int32_t n) {
  // The capacity goes from 0 to 64 to 192 and so on. It is raised only after all per-object blocks
  // have been granted; if one fails, the old capacity stays valid for every block and a later call
  // asks for the same size again.
  if (*list.count + 1 > *list.capacity) {
    const int32_t grown = 2 * *list.capacity + 64;
    for (int32_t b = 1; b <= list.per_object; ++b) {
      if (setBlock(work, tpo, kTypeInt, grown, &list.blocks[b]) != kBlkGranted) return 1;
    }
    *list.capacity = grown;
  }
  const int32_t used = textEnd(work, tpo, list, *list.count);
  // The test for block 0 matters when the first text is empty: 0 + 0 characters do not exceed
  // capacity 0, yet addObject needs a block to address. With 100 characters used and 20 to add,
  // the new size is 200 + 40 + 1024 = 1264.
  if (used + n > *list.text_capacity || *list.text_block == 0) {
    const int32_t grown = 2 * used + 2 * n + 1024;
    if (setBlock(work, tpo, kTypeChar, grown, list.text_block) != kBlkGranted) return 1;
    *list.text_capacity = grown;
  }
  return 0;
}

void traceLevel(TPOTYPE *tpo, const char *what, int32_t level, std::string_view text) {
  if (tpo->TRACELVL < 1) return;
  outputLine(tpo, tpo->OUTUNIT,
             std::string(what) + " " + std::to_string(level) + " " + std::to_string(tpo->CMPLINE) +
                 " " + std::string(text));
}

// Appends one object; the line is written only to the outline.
int32_t addObject(WORKAREA *work, TPOTYPE *tpo, const ObjectList &list, int32_t kind, int32_t level,
                  std::string_view text) {
  const int32_t n = static_cast<int32_t>(text.size());
  // Room is made before the count is raised, so a failure leaves the list as it was.
  if (makeRoom(work, tpo, list, n) != 0) return 1;
  const int32_t k = ++*list.count;
  const int32_t start = textEnd(work, tpo, list, k - 1);
  // The block is looked up after makeRoom, which passes its number to setBlock by pointer and may
  // therefore have changed it.
  std::memcpy(blkBytes(work, tpo, *list.text_block) + start, text.data(), text.size());
  putBlkInt(work, tpo, list.blocks[1], k, kind);
  putBlkInt(work, tpo, list.blocks[2], k, std::max(level, 0));
  if (list.per_object == 4) putBlkInt(work, tpo, list.blocks[3], k, tpo->CMPLINE);
  putBlkInt(work, tpo, list.endBlock(), k, start + n);
  // This holds for both lists: after a complete BLDOBJVIEW the value is 16 when the model has
  // scalar variables and otherwise 17, the kinds of the last level-1 headings.
  if (level == 1) tpo->OUTLCUR = kind;
  return 0;
}

void release(TPOTYPE *tpo, const ObjectList &list) {
  for (int32_t b = 1; b <= list.per_object; ++b) RLSBLK(tpo, &list.blocks[b]);
  RLSBLK(tpo, list.text_block);
  *list.count = *list.capacity = *list.text_capacity = 0;
}

void trim(WORKAREA *work, TPOTYPE *tpo, const ObjectList &list) {
  // An empty list keeps its blocks and capacities. After a trim the list is full, so the next
  // object makes it grow again: 10 objects give capacity 10, then 84.
  if (*list.count < 1) return;
  for (int32_t b = 1; b <= list.per_object; ++b)
    setBlock(work, tpo, kTypeInt, *list.count, &list.blocks[b]);
  *list.capacity = *list.count;
  // At least one character is kept, so the text block survives even when all texts are empty.
  const int32_t used = std::max(textEnd(work, tpo, list, *list.count), 1);
  setBlock(work, tpo, kTypeChar, used, list.text_block);
  *list.text_capacity = used;
}

// Object k of a list (kind, level, text cut to 255 characters and a NUL); false outside 1..count.
bool getObject(WORKAREA *work, TPOTYPE *tpo, const ObjectList &list, int32_t k, int32_t *kind,
               int32_t *level, char *text) {
  // The results are set before the range test, so a caller with a bad k gets an empty text and -1
  // for kind and level. The buffer must hold kOutlineTextMax characters and the NUL.
  text[0] = '\0';
  *kind = *level = -1;
  if (k < 1 || k > *list.count) return false;
  // Positions are one-based here. With text ends 5 and 12, object 2 starts at 6, ends at 12 and
  // has 7 characters.
  const int32_t start = textEnd(work, tpo, list, k - 1) + 1;
  const int32_t last = std::min(start + kOutlineTextMax - 1, textEnd(work, tpo, list, k));
  const int32_t n = std::max(last - start + 1, 0);
  std::memcpy(text, blkBytes(work, tpo, *list.text_block) + start - 1, static_cast<size_t>(n));
  text[n] = '\0';
  *kind = getBlkInt(work, tpo, list.blocks[1], k);
  *level = getBlkInt(work, tpo, list.blocks[2], k);
  return true;
}

// The object-view text of set g: its name and, for a derived set, "( " and its primitive parents
// separated by ", " and ")", cut before a parent that would pass 253 characters.
std::string setText(const WORKAREA *work, const TPOTYPE *tpo, int32_t g) {
  std::string text = setName(work, tpo, g);
  const int32_t dimension = setDimension(work, tpo, g);
  // A primitive set has dimension 0 and shows its bare name.
  if (dimension < 1) return text;
  text += "( ";
  for (int32_t c = 1; c <= dimension; ++c) {
    const std::string parent = setName(work, tpo, setParent(work, tpo, g, c));
    const size_t extra = parent.size() + (c > 1 ? 2 : 0);
    // The extra two characters are the separator. At 250 characters a further parent of 5 would
    // give 257, so the text is returned without it and without the closing bracket. The bracket is
    // not counted, so a complete text can reach 254 characters.
    if (text.size() + extra > static_cast<size_t>(kTextLimit)) return text;
    if (c > 1) text += ", ";
    text += parent;
  }
  return text + ")";
}

int32_t addViewObject(WORKAREA *work, TPOTYPE *tpo, int32_t kind, int32_t level,
                      std::string_view text) {
  return addObject(work, tpo, objectView(tpo), kind, level, text);
}

int32_t addViewSets(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->NSETS < 1) return 0;
  // The level gives the nesting: heading 1, sets 2, attributes 3. Each set is followed at once by
  // its attributes, because the flat list expresses ownership by order alone.
  if (addViewObject(work, tpo, 1, 1, "SETS:") != 0) return 1;
  for (int32_t g = 1; g <= tpo->NSETS; ++g) {
    if (addViewObject(work, tpo, 6, 2, setText(work, tpo, g)) != 0) return 1;
    const int32_t first = setFirstAttribute(work, tpo, g);
    for (int32_t a = first; a < first + setAttributes(work, tpo, g); ++a) {
      if (addViewObject(work, tpo, 7, 3, nameTableEntry(work, tpo, tpo->ATTRNAMES, a)) != 0) {
        return 1;
      }
    }
  }
  return 0;
}

int32_t addViewRows(WORKAREA *work, TPOTYPE *tpo) {
  // This heading appears even for a model without rows, unlike those of sets and scalars.
  if (addViewObject(work, tpo, 17, 1, "ROWS:") != 0) return 1;
  for (int32_t r = 1; r <= tpo->ROWNAMES.COUNT; ++r) {
    if (addViewObject(work, tpo, 12, 2, nameTableEntry(work, tpo, tpo->ROWNAMES, r)) != 0) {
      return 1;
    }
  }
  bool header = false;
  for (int32_t i = 1; i <= tpo->NROWS; ++i) {
    // Rows with a name number are already listed by the loop above. blockIntAt gives 0 for an
    // entry it cannot read, so such a row counts as unnamed and is shown by its number.
    if (blockIntAt(work, tpo, tpo->ROWIBLK[kRowNameNo], i) != 0) continue;
    // The heading is added just before the first unnamed row, so a model whose rows are all named
    // has none.
    if (!header && addViewObject(work, tpo, 13, 2, "<UNNAMED ROWS>") != 0) return 1;
    header = true;
    if (addViewObject(work, tpo, 12, 3, std::to_string(i)) != 0) return 1;
  }
  return 0;
}

int32_t addViewScalars(WORKAREA *work, TPOTYPE *tpo) {
  if (tpo->SCLNAMES.COUNT < 1) return 0;
  if (addViewObject(work, tpo, 16, 1, "SCALARS:") != 0) return 1;
  for (int32_t j = 1; j <= tpo->SCLNAMES.COUNT; ++j) {
    if (addViewObject(work, tpo, 10, 2, nameTableEntry(work, tpo, tpo->SCLNAMES, j)) != 0) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

int32_t GETOUTLOBJCOUNT(const TPOTYPE *tpo) {
  return tpo->NOUTLINE;
}

void GETOUTLOBJ(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *kind, int32_t *level,
                int32_t *line, char *text) {
  // getObject checks *k first; the line block is read only when the object exists.
  const ObjectList list = outline(tpo);
  *line = getObject(work, tpo, list, *k, kind, level, text)
              ? getBlkInt(work, tpo, list.blocks[3], *k)
              : -1;
}

int32_t GETOBJVWCOUNT(const TPOTYPE *tpo) {
  return tpo->NOBJVIEW;
}

void GETOBJVWOBJ(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, int32_t *kind, int32_t *level,
                 char *text) {
  getObject(work, tpo, objectView(tpo), *k, kind, level, text);
}

void DELETEOUTLINE(WORKAREA *, TPOTYPE *tpo) {
  release(tpo, outline(tpo));
  tpo->OUTLCUR = -1;
}

void NEWOUTLINEOBJ(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind, const int32_t *level,
                   const char *text, const int32_t *n, int32_t *status) {
  // The text is taken by length and needs no NUL; a negative length counts as empty.
  const std::string_view item(text, static_cast<size_t>(std::max(*n, 0)));
  if (*level < 0)
    traceLevel(tpo, " >>>>>> NEGATIVE OUTLINE LEVEL: LEVEL, LINE, SYMBOL:", *level, item);
  // An empty outline counts as level 0, so a first object at level 1 is no jump. Going from 1 to 3
  // is traced, going back from 3 to 1 is not. The trace is only a report: the object is added in
  // either case.
  const int32_t previous =
      tpo->NOUTLINE > 0 ? getBlkInt(work, tpo, tpo->OUTLBLK[2], tpo->NOUTLINE) : 0;
  if (*level > previous + 1) {
    traceLevel(tpo, " >>>>>> OUTLINE LEVEL JUMP >1: LEVEL, LINE, SYMBOL:", *level, item);
  }
  *status = addObject(work, tpo, outline(tpo), *kind, *level, item);
}

void ADDOBJTOOUTLINE(WORKAREA *work, TPOTYPE *tpo, const char *text, const int32_t *n,
                     int32_t *status) {
  // Only the last object can be extended, because its text ends where the used text ends: moving
  // its end entry, say from 40 to 48, is enough and no other object shifts.
  const ObjectList list = outline(tpo);
  const int32_t k = tpo->NOUTLINE;
  const int32_t count = std::max(*n, 0);
  *status = 1;
  if (k < 1) return;
  const int32_t end = textEnd(work, tpo, list, k);
  // Only the text may have to grow here, as no object is added. An existing object implies a text
  // block, since makeRoom created one for it.
  if (end + count > tpo->OUTLTXTCAP) {
    const int32_t grown = 2 * end + 2 * count + 1024;
    if (setBlock(work, tpo, kTypeChar, grown, list.text_block) != kBlkGranted) return;
    tpo->OUTLTXTCAP = grown;
  }
  std::memcpy(blkBytes(work, tpo, *list.text_block) + end, text, static_cast<size_t>(count));
  putBlkInt(work, tpo, list.endBlock(), k, end + count);
  *status = 0;
}

void TRIMOUTLINE(WORKAREA *work, TPOTYPE *tpo) {
  trim(work, tpo, outline(tpo));
}

void ADDOBJVIEWOBJ(WORKAREA *work, TPOTYPE *tpo, const int32_t *kind, const int32_t *level,
                   const char *text, const int32_t *n, int32_t *status) {
  *status = addViewObject(work, tpo, *kind, *level,
                          std::string_view(text, static_cast<size_t>(std::max(*n, 0))));
}

void DELOBJVIEW(WORKAREA *, TPOTYPE *tpo) {
  release(tpo, objectView(tpo));
}

void TRIMOBJVIEW(WORKAREA *work, TPOTYPE *tpo) {
  trim(work, tpo, objectView(tpo));
}

void BLDOBJVIEW(WORKAREA *work, TPOTYPE *tpo, int32_t *status) {
  // The old view goes first, so a rebuild replaces the objects instead of appending to them.
  DELOBJVIEW(work, tpo);
  std::string model = "MODEL";
  // A title T gives "MODEL T:", no title gives "MODEL:".
  if (tpo->TITLELEN > 0) model += " " + blockText(work, tpo, tpo->TITLEBLK, 1, tpo->TITLELEN);
  *status = 1;
  // The calls run from left to right and fix the order of the view; the first failure stops the
  // rest.
  if (addViewObject(work, tpo, 0, 0, model + ":") != 0 || addViewSets(work, tpo) != 0 ||
      addViewRows(work, tpo) != 0 || addViewScalars(work, tpo) != 0) {
    return;
  }
  *status = 0;
}
