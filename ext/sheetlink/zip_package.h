// The workbook file as a ZIP package, held open for reading one entry at a time: only the parts
// the link needs are ever inflated, in bounded chunks, and only after the sizes the package
// declares for them have been found sane. A rewrite copies every other entry through as it is
// stored, never inflated, into a file that replaces the workbook only when the whole package has
// been written (platform/atomic_file.h), so a failed save never leaves a half-written workbook.
// This is the only file that uses libzip.
#ifndef EXT_SHEETLINK_ZIP_PACKAGE_H
#define EXT_SHEETLINK_ZIP_PACKAGE_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

struct zip;

namespace sheetlink {

// The largest part the link inflates: far above any sheet a workbook application writes, far
// below what would exhaust the memory of the process.
constexpr uint64_t kMaxPartSize = uint64_t{256} << 20;
// Deflate turns at most 1032 bytes into one (a run of 258-byte matches coded in two bits each); a
// part that claims more per stored byte is damaged or hostile.
constexpr uint64_t kMaxDeflateRatio = 1032;

class ZipPackage {
 public:
  // Opens the package at `path`; nullptr (and why) when the file is missing or not a ZIP package.
  static std::unique_ptr<ZipPackage> open(const std::string &path, std::string *why);
  ~ZipPackage();
  ZipPackage(const ZipPackage &) = delete;
  ZipPackage &operator=(const ZipPackage &) = delete;

  bool has(const std::string &name) const;
  // Checks the sizes the package declares for the entry `name` (missing entries pass): at most
  // kMaxPartSize inflated, no more stored bytes than the file holds, no more inflated bytes than
  // stored ones can give. False (and why) when they fail.
  bool checkSizes(const std::string &name, std::string *why) const;
  // Reads the entry `name` whole into `data` after checkSizes; a missing entry reads as empty.
  // False (and why) when the sizes fail or the entry is damaged.
  bool read(const std::string &name, std::string *data, std::string *why) const;

  // Writes the package again at its path, entries in their order: those of `replaced` with their
  // new data, those in `dropped` left out, every other one copied as it is stored. The file keeps
  // its permission bits, and the package then reads the new file. False (and why) when any step
  // fails, and then the file is as it was.
  bool rewrite(const std::map<std::string, std::string> &replaced,
               const std::set<std::string> &dropped, std::string *why);

 private:
  ZipPackage() = default;
  bool openArchive(std::string *why);
  // The inflated size the entry declares (0 for a missing entry), when it passes checkSizes.
  bool declaredSize(const std::string &name, uint64_t *size, std::string *why) const;

  std::string path_;
  zip *archive_ = nullptr;
  uint64_t file_size_ = 0;
};

}  // namespace sheetlink

#endif
