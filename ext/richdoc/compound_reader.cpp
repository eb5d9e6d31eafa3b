// Reading one stream of a compound file's root storage (compound_file.h, layout in
// compound_layout.h). Nothing the file declares is trusted: every table is read only after its
// size has been found within the file, every sector number is checked against both the file and
// the allocation table, and a chain that visits more sectors than there are has a loop.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ext/richdoc/compound_file.h"
#include "ext/richdoc/compound_layout.h"

namespace richdoc {
namespace {

using namespace layout;

Status damaged(std::string detail) {
  return Status::failure(StatusCode::kDamaged, std::move(detail));
}

class CompoundReader {
 public:
  explicit CompoundReader(std::string_view file)
      : file_(file), num_sectors_((file.size() - kHeaderSize) / kSectorSize) {}

  Status readTables();
  Status readStream(std::string_view name, std::string *data);

 private:
  Status checkHeader() const;
  Status readFat();
  Status collectFatSectors(std::vector<uint32_t> *fat_sectors) const;
  Status readChain(uint32_t first, uint64_t size, std::string *data) const;
  Status readWholeChain(uint32_t first, std::string *data) const;
  Status readMiniChain(uint32_t first, uint64_t size, std::string *data);
  Status readMiniTables();
  Status findRootChild(std::string_view name, size_t *entry) const;

  void appendSector(uint32_t sector, std::string *data) const;
  bool isSectorInFile(uint32_t sector) const { return sector < num_sectors_; }
  bool isChainSector(uint32_t sector) const {
    return isSectorInFile(sector) && sector < fat_.size();
  }
  std::string_view entry(size_t index) const {
    return std::string_view(directory_).substr(index * kEntrySize, kEntrySize);
  }
  size_t numEntries() const { return directory_.size() / kEntrySize; }
  uint64_t entrySize(size_t index) const {
    // Version 3 files use the low half only; some writers leave the high half unset.
    return readU32(entry(index), kAtSize);
  }

  std::string_view file_;
  size_t num_sectors_;  // whole sectors only: a truncated last sector is not read
  std::vector<uint32_t> fat_;
  std::string directory_;
  bool mini_tables_read_ = false;
  std::vector<uint32_t> mini_fat_;
  std::string mini_stream_;
};

Status CompoundReader::checkHeader() const {
  const uint16_t major = readU16(file_, kAtMajorVersion);
  const uint16_t shift = readU16(file_, kAtSectorShift);
  if (major == 4 || shift == 12)
    return Status::failure(StatusCode::kUnsupported, "sectors of 4096 bytes");
  if (major != kMajorVersion || shift != kSectorShift) return damaged("unknown version or sectors");
  if (readU16(file_, kAtByteOrder) != kByteOrderMark) return damaged("wrong byte order mark");
  if (readU16(file_, kAtMiniSectorShift) != kMiniSectorShift) return damaged("wrong mini sectors");
  if (readU32(file_, kAtMiniStreamCutoff) != kMiniStreamCutoff)
    return damaged("wrong mini stream cutoff");
  return Status{};
}

void CompoundReader::appendSector(uint32_t sector, std::string *data) const {
  data->append(file_.substr(kHeaderSize + size_t{sector} * kSectorSize, kSectorSize));
}

// The numbers of the allocation-table sectors: the header's 109, then those of the DIFAT chain.
// Only as many DIFAT sectors are read as the declared count of table sectors needs, so a loop in
// the DIFAT chain cannot make the walk endless.
Status CompoundReader::collectFatSectors(std::vector<uint32_t> *fat_sectors) const {
  const uint32_t num_fat = readU32(file_, kAtNumFatSectors);
  if (num_fat == 0) return damaged("no allocation table");
  if (num_fat > num_sectors_) return damaged("an allocation table larger than the file");
  for (size_t k = 0; k < kHeaderDifatEntries && fat_sectors->size() < num_fat; ++k)
    fat_sectors->push_back(readU32(file_, kAtHeaderDifat + 4 * k));
  uint32_t difat = readU32(file_, kAtFirstDifatSector);
  while (fat_sectors->size() < num_fat) {
    if (!isSectorInFile(difat)) return damaged("a short allocation-table list");
    std::string sector;
    appendSector(difat, &sector);
    for (size_t k = 0; k < kDifatEntriesPerSector && fat_sectors->size() < num_fat; ++k)
      fat_sectors->push_back(readU32(sector, 4 * k));
    difat = readU32(sector, 4 * kDifatEntriesPerSector);
  }
  return Status{};
}

Status CompoundReader::readFat() {
  std::vector<uint32_t> fat_sectors;
  Status status = collectFatSectors(&fat_sectors);
  if (!status.ok()) return status;
  fat_.reserve(fat_sectors.size() * kEntriesPerSector);
  std::string sector;
  for (uint32_t fat_sector : fat_sectors) {
    if (!isSectorInFile(fat_sector)) return damaged("an allocation-table sector outside the file");
    sector.clear();
    appendSector(fat_sector, &sector);
    for (size_t k = 0; k < kEntriesPerSector; ++k) fat_.push_back(readU32(sector, 4 * k));
  }
  return Status{};
}

// The first `size` bytes of the chain that starts at `first`.
Status CompoundReader::readChain(uint32_t first, uint64_t size, std::string *data) const {
  if (size > uint64_t{num_sectors_} * kSectorSize) return damaged("a size larger than the file");
  const size_t needed = static_cast<size_t>((size + kSectorSize - 1) / kSectorSize);
  data->reserve(needed * kSectorSize);
  std::vector<bool> seen(needed ? fat_.size() : 0, false);
  uint32_t sector = first;
  for (size_t k = 0; k < needed; ++k) {
    if (!isChainSector(sector)) return damaged("a chain shorter than its size");
    if (seen[sector]) return damaged("a loop in the allocation table");
    seen[sector] = true;
    appendSector(sector, data);
    sector = fat_[sector];
  }
  data->resize(static_cast<size_t>(size));
  return Status{};
}

// The whole chain from `first` to its end (for the tables, whose size is the chain's).
Status CompoundReader::readWholeChain(uint32_t first, std::string *data) const {
  size_t length = 0;
  for (uint32_t sector = first; sector != kEndOfChain; sector = fat_[sector]) {
    if (!isChainSector(sector)) return damaged("a chain leaves the allocation table");
    if (++length > num_sectors_) return damaged("a loop in the allocation table");
  }
  return readChain(first, uint64_t{length} * kSectorSize, data);
}

Status CompoundReader::readTables() {
  Status status = checkHeader();
  if (status.ok()) status = readFat();
  if (status.ok()) status = readWholeChain(readU32(file_, kAtFirstDirectorySector), &directory_);
  if (!status.ok()) return status;
  if (numEntries() == 0 || static_cast<uint8_t>(entry(0)[kAtType]) != kRoot)
    return damaged("no root storage");
  return Status{};
}

Status CompoundReader::readMiniTables() {
  if (mini_tables_read_) return Status{};
  std::string table;
  const uint32_t first_mini_fat = readU32(file_, kAtFirstMiniFatSector);
  Status status = Status{};
  if (first_mini_fat != kEndOfChain) status = readWholeChain(first_mini_fat, &table);
  if (status.ok())
    status = readChain(readU32(entry(0), kAtStartSector), entrySize(0), &mini_stream_);
  if (!status.ok()) return status;
  mini_fat_.reserve(table.size() / 4);
  for (size_t at = 0; at < table.size(); at += 4) mini_fat_.push_back(readU32(table, at));
  mini_tables_read_ = true;
  return Status{};
}

Status CompoundReader::readMiniChain(uint32_t first, uint64_t size, std::string *data) {
  Status status = readMiniTables();
  if (!status.ok()) return status;
  const size_t num_mini_sectors = mini_stream_.size() / kMiniSectorSize;
  const size_t needed = static_cast<size_t>((size + kMiniSectorSize - 1) / kMiniSectorSize);
  if (needed > num_mini_sectors) return damaged("a size larger than the mini stream");
  data->reserve(needed * kMiniSectorSize);
  std::vector<bool> seen(needed ? num_mini_sectors : 0, false);
  uint32_t sector = first;
  for (size_t k = 0; k < needed; ++k) {
    if (sector >= num_mini_sectors || sector >= mini_fat_.size())
      return damaged("a mini chain shorter than its size");
    if (seen[sector]) return damaged("a loop in the mini allocation table");
    seen[sector] = true;
    data->append(mini_stream_, size_t{sector} * kMiniSectorSize, kMiniSectorSize);
    sector = mini_fat_[sector];
  }
  data->resize(static_cast<size_t>(size));
  return Status{};
}

bool hasName(std::string_view entry, std::string_view name) {
  // The length is the file's claim: past the name field it would lead the comparison out of the
  // entry.
  const uint16_t length = readU16(entry, kAtNameLength);
  if (length > kNameBytes || length != 2 * (name.size() + 1)) return false;
  for (size_t k = 0; k < name.size(); ++k) {
    const uint16_t unit = readU16(entry, 2 * k);
    if (foldCase(unit) != foldCase(static_cast<uint8_t>(name[k]))) return false;
  }
  return true;
}

// Walks the whole tree of the root's children (not relying on its order, which careless writers
// get wrong) without entering any storage; an entry met twice is a loop.
Status CompoundReader::findRootChild(std::string_view name, size_t *found) const {
  std::vector<bool> seen(numEntries(), false);
  std::vector<uint32_t> pending = {readU32(entry(0), kAtChild)};
  while (!pending.empty()) {
    const uint32_t index = pending.back();
    pending.pop_back();
    if (index == kNoStream) continue;
    if (index >= numEntries()) return damaged("a directory link outside the directory");
    if (seen[index]) return damaged("a loop in the directory");
    seen[index] = true;
    const std::string_view child = entry(index);
    const uint8_t type = static_cast<uint8_t>(child[kAtType]);
    if (type != kStream && type != kStorage) return damaged("a directory link to a free entry");
    if (type == kStream && hasName(child, name)) {
      *found = index;
      return Status{};
    }
    pending.push_back(readU32(child, kAtLeft));
    pending.push_back(readU32(child, kAtRight));
  }
  return Status::failure(StatusCode::kNoSuchStream, "no stream " + std::string(name));
}

Status CompoundReader::readStream(std::string_view name, std::string *data) {
  size_t index = 0;
  Status status = findRootChild(name, &index);
  if (!status.ok()) return status;
  const uint32_t first = readU32(entry(index), kAtStartSector);
  const uint64_t size = entrySize(index);
  if (size < kMiniStreamCutoff) return readMiniChain(first, size, data);
  return readChain(first, size, data);
}

}  // namespace

bool hasCompoundSignature(std::string_view head) {
  return head.substr(0, kSignatureSize) == std::string_view(kSignature, kSignatureSize);
}

Status readRootStream(std::string_view file, std::string_view name, std::string *data) {
  data->clear();
  if (!hasCompoundSignature(file))
    return Status::failure(StatusCode::kNotCompoundFile, "not a compound file");
  if (file.size() < kHeaderSize) return damaged("a file shorter than its header");
  CompoundReader reader(file);
  Status status = reader.readTables();
  if (status.ok()) status = reader.readStream(name, data);
  if (!status.ok()) data->clear();
  return status;
}

}  // namespace richdoc
