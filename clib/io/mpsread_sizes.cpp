// The MPS reader's counting pass: one quick read of the whole file, with the same line and field
// rules as the loading pass, that estimates rows, columns, nonzeros and the extension sections'
// sizes, so that the name tables (whose bucket count is fixed when they are made) and the arrays
// start near their final size. It also finds every error of line shape (field counts, over-long
// lines) before anything is loaded.
#include <cstdio>
#include <cstring>

#include "io/mpsread_int.h"

namespace {

struct Counter {
  MpsSizes *sizes;
  int state = kMpsBeforeName;
  int open_sets = 0;
  char last_column[kMpsLineChars + 1] = "";
};

// Moves the counting state at a header line. Returns false at ENDATA.
bool count_header(Counter *c, const char *keyword) {
  if (std::strncmp(keyword, "ENDATA", 5) == 0) return false;
  switch (mpsread_section(keyword)) {
    case MpsSection::kName:
      c->state = kMpsAfterName;
      break;
    case MpsSection::kObjSense:
      c->state = kMpsObjSense;
      break;
    case MpsSection::kRows:
      c->state = kMpsRows;
      break;
    case MpsSection::kColumns:
      c->state = kMpsColumns;
      break;
    case MpsSection::kRhs:
      c->state = kMpsRhs;
      break;
    case MpsSection::kRanges:
      c->state = kMpsRanges;
      break;
    case MpsSection::kBounds:
      c->state = kMpsBounds;
      break;
    case MpsSection::kQuadratic:
      c->state = kMpsQuadratic;
      break;
    case MpsSection::kCone:
      c->state = kMpsCone;
      ++c->sizes->cones;
      break;
    default:
      break;
  }
  return true;
}

// A COLUMNS line: a marker opens or closes a set; an entry line counts its entries and, when
// its column name is new, a column. Returns 0 or 2003 (a set closed that was never opened).
int count_columns_line(Counter *c, const MpsLine &line) {
  const char *const *f = line.fields;
  if (mpsread_is_marker(f[2])) {
    if (f[4] && std::strcmp(f[4], "'SOSORG'") == 0) {
      ++c->sizes->sets;
      ++c->open_sets;
    } else if (f[4] && std::strcmp(f[4], "'SOSEND'") == 0) {
      if (c->open_sets == 0) return ZKERR_MPS_FILE_ERROR;
      --c->open_sets;
    }
    return ZKERR_NO_ERROR;
  }
  if (f[1] && !hashtabl_same_name(f[1], c->last_column)) {
    ++c->sizes->columns;
    c->sizes->set_members += c->open_sets;
    std::strcpy(c->last_column, f[1]);
  }
  // Every entry counts, so a file with two entries a line is not underestimated by half.
  c->sizes->nonzeros += (f[2] != nullptr) + (f[4] != nullptr);
  return ZKERR_NO_ERROR;
}

int count_data_line(Counter *c, const MpsLine &line) {
  switch (c->state) {
    case kMpsRows:
      ++c->sizes->rows;
      break;
    case kMpsColumns:
      return count_columns_line(c, line);
    case kMpsQuadratic:
      if (line.num_fields >= 2) ++c->sizes->quadratic_lines;
      break;
    case kMpsCone:
      if (line.num_fields == 1) ++c->sizes->cone_members;
      break;
    default:
      break;
  }
  return ZKERR_NO_ERROR;
}

void report_error(const MpsLog &log, const MpsLine &line, int code) {
  char text[2 * kMpsLineChars];
  std::snprintf(text, sizeof text, "\nZKIgetMPSsizes: Error %d occured.", code);
  mpsread_log(log, text);
  std::snprintf(text, sizeof text, "\nZKIgetMPSsizes: line %lld: '%s'",
                static_cast<long long>(line.number), line.text);
  mpsread_log(log, text);
}

}  // namespace

int ZKIgetMPSsizes(MpsFileBlock *block, MpsLine *line, int fixed, MpsSizes *sizes,
                   const MpsLog &log) {
  *sizes = MpsSizes{};
  Counter counter{sizes};
  for (;;) {
    int rc = mpsread_next_line(block, line);
    if (rc == ZKERR_NO_ERROR && !block->newline) break;
    if (rc == ZKERR_NO_ERROR)
      rc = fixed ? mpsread_fixed_fields(line) : mpsread_free_fields(line, counter.state);
    if (rc == ZKERR_NO_ERROR) {
      if (line->is_header) {
        if (!count_header(&counter, line->fields[0])) break;
        continue;
      }
      rc = count_data_line(&counter, *line);
    }
    if (rc == ZKERR_CANNOT_OPEN_FILE) return rc;
    if (rc != ZKERR_NO_ERROR) {
      report_error(log, *line, ZKERR_MPS_FILE_ERROR);
      return ZKERR_MPS_FILE_ERROR;
    }
  }
  return mpsread_block_rewind(block);
}
