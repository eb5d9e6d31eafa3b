// The workbook file as a ZIP package: every entry read into memory in its stored order, and the
// whole package written back to a temporary file beside the original that then replaces it, so
// a failed save never leaves a half-written workbook. This is the only file that uses libzip.
#ifndef EXT_SHEETLINK_ZIP_PACKAGE_H
#define EXT_SHEETLINK_ZIP_PACKAGE_H

#include <string>
#include <vector>

namespace sheetlink {

struct ZipEntry {
  std::string name;
  std::string data;
};

// Reads every entry of the package at `path`. Returns false (and why) when the file is missing
// or not a ZIP package.
bool readZipPackage(const std::string &path, std::vector<ZipEntry> *entries, std::string *why);

// Writes `entries` in their order as the package at `path`, through a temporary file in the same
// folder and a rename; the file keeps its permission bits. Returns false (and why) when any step
// fails, and then the file at `path` is as it was.
bool writeZipPackage(const std::string &path, const std::vector<ZipEntry> &entries,
                     std::string *why);

}  // namespace sheetlink

#endif
