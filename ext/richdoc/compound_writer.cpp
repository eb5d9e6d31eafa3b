// Writing a compound file whose root storage holds a list of streams (compound_file.h, layout in
// compound_layout.h). The sectors follow the header in this order: the allocation table, the
// DIFAT sectors (only past 109 table sectors), the directory, the mini allocation table, the mini
// stream, then the streams of 4096 bytes or more. The root's children hang in a balanced tree
// whose deepest level is red and the rest black, which keeps every red-black rule.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ext/richdoc/compound_file.h"
#include "ext/richdoc/compound_layout.h"

namespace richdoc {
namespace {

using namespace layout;

// Checks a list of named streams and lays it out as one compound file in memory. writeCompoundFile
// has checkStreams refuse bad lists first, since the later steps narrow sizes to 32 bits and copy
// names unchecked. planSectors then fixes the sector of everything before a byte is written, and
// the CompoundWriter methods share that plan. write() sizes the file once with zeros, and the
// other methods fill in fields at computed offsets, so they rely on that size and on the zeros
// between the fields.
size_t sectorsFor(uint64_t bytes, size_t sector_size) {
  return static_cast<size_t>((bytes + sector_size - 1) / sector_size);
}

// Only printable ASCII passes, so writeEntry can widen each byte to one 16-bit unit. The length
// has to be refused here because writeEntry copies the name with no bound of its own.
bool isStreamName(std::string_view name) {
  if (name.empty() || name.size() > kMaxStreamNameLength) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<uint8_t>(c);
    return byte < 0x20 || byte > 0x7E || c == '/' || c == '\\' || c == ':' || c == '!';
  });
}

// The tree's order: shorter names first, then character by character without case.
bool comesBefore(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t k = 0; k < a.size(); ++k) {
    const uint16_t x = foldCase(static_cast<uint8_t>(a[k]));
    const uint16_t y = foldCase(static_cast<uint8_t>(b[k]));
    if (x != y) return x < y;
  }
  // Names equal but for case, such as "Data" and "DATA", come before each other in neither order,
  // which std::sort needs and checkStreams uses to find duplicates.
  return false;
}

// The unit of start depends on in_mini_stream. An empty stream takes no sector: it keeps
// kEndOfChain, which the writing methods test before they use start.
struct Placement {
  uint32_t start = kEndOfChain;
  bool in_mini_stream = false;
};

// Where everything goes, in sectors (mini sectors for the mini stream's streams).
struct Plan {
  std::vector<Placement> streams;
  size_t num_mini_sectors = 0;
  size_t num_mini_fat = 0;
  size_t num_mini_stream = 0;
  size_t num_directory = 0;
  size_t num_fat = 0;
  size_t num_difat = 0;
  size_t num_total = 0;
  uint32_t first_directory = 0;
  uint32_t first_mini_fat = 0;
  uint32_t first_mini_stream = 0;
};

Plan planSectors(const std::vector<NamedStream> &streams) {
  Plan plan;
  size_t num_large = 0;
  for (const NamedStream &stream : streams) {
    Placement placement;
    placement.in_mini_stream = stream.data.size() < kMiniStreamCutoff;
    if (placement.in_mini_stream && !stream.data.empty()) {
      placement.start = static_cast<uint32_t>(plan.num_mini_sectors);
      plan.num_mini_sectors += sectorsFor(stream.data.size(), kMiniSectorSize);
    } else if (!placement.in_mini_stream) {
      placement.start = static_cast<uint32_t>(num_large);  // made absolute below
      num_large += sectorsFor(stream.data.size(), kSectorSize);
    }
    plan.streams.push_back(placement);
  }
  plan.num_mini_fat = sectorsFor(plan.num_mini_sectors * 4, kSectorSize);
  plan.num_mini_stream = sectorsFor(plan.num_mini_sectors * kMiniSectorSize, kSectorSize);
  plan.num_directory = sectorsFor(streams.size() + 1, kEntriesPerDirectorySector);
  const size_t num_data = plan.num_directory + plan.num_mini_fat + plan.num_mini_stream + num_large;
  // The allocation table covers its own sectors and the DIFAT's: grow both until they suffice.
  do {
    // Each round counts the table sectors of the last one. With 128 data sectors the totals go
    // 128, 129, 130 while the table grows from 1 sector to 2, and the loop ends when the total
    // used already includes the final counts.
    plan.num_total = num_data + plan.num_fat + plan.num_difat;
    plan.num_fat = sectorsFor(plan.num_total, kEntriesPerSector);
    plan.num_difat = plan.num_fat > kHeaderDifatEntries
                         ? sectorsFor(plan.num_fat - kHeaderDifatEntries, kDifatEntriesPerSector)
                         : 0;
  } while (plan.num_total != num_data + plan.num_fat + plan.num_difat);
  // Streams of 100 and 5000 bytes need 2 mini sectors and 10 sectors. With one sector each for the
  // table, directory, mini table and mini stream, the directory is sector 1, the mini table 2, the
  // mini stream 3, and the large stream fills 4 to 13.
  plan.first_directory = static_cast<uint32_t>(plan.num_fat + plan.num_difat);
  plan.first_mini_fat = static_cast<uint32_t>(plan.first_directory + plan.num_directory);
  plan.first_mini_stream = static_cast<uint32_t>(plan.first_mini_fat + plan.num_mini_fat);
  const uint32_t first_large = static_cast<uint32_t>(plan.first_mini_stream + plan.num_mini_stream);
  for (Placement &placement : plan.streams)
    if (!placement.in_mini_stream && placement.start != kEndOfChain) placement.start += first_large;
  return plan;
}

// Keeps a reference to the streams and a pointer to the file, so both must outlive it. Index k
// means the same stream in streams_ and plan_.streams, and that stream is entry k + 1 in the
// directory.
class CompoundWriter {
 public:
  CompoundWriter(const std::vector<NamedStream> &streams, std::string *file)
      : streams_(streams), plan_(planSectors(streams)), file_(file) {}
  void write();

 private:
  std::vector<uint32_t> allocationTable() const;
  std::vector<uint32_t> miniAllocationTable() const;
  void writeHeader();
  void writeTable(const std::vector<uint32_t> &entries, uint32_t first_sector);
  void writeDifat();
  void writeDirectory();
  void writeEntry(size_t index, std::string_view name, uint8_t type, uint32_t start, uint64_t size);
  uint32_t hangTree(const std::vector<size_t> &order, size_t begin, size_t end, int depth,
                    int deepest);
  void writeStreams();

  size_t sectorOffset(size_t sector) const { return kHeaderSize + sector * kSectorSize; }
  size_t entryOffset(size_t index) const {
    return sectorOffset(plan_.first_directory) + index * kEntrySize;
  }

  const std::vector<NamedStream> &streams_;
  Plan plan_;
  std::string *file_;
};

// Each entry names the sector after its own: first 4 and length 3 give 5, 6 and kEndOfChain in
// entries 4 to 6. A length of 0 changes nothing.
void chain(std::vector<uint32_t> *table, size_t first, size_t length) {
  for (size_t k = 0; k < length; ++k)
    (*table)[first + k] = k + 1 < length ? static_cast<uint32_t>(first + k + 1) : kEndOfChain;
}

std::vector<uint32_t> CompoundWriter::allocationTable() const {
  std::vector<uint32_t> table(plan_.num_fat * kEntriesPerSector, kFreeSector);
  // The table's own sectors come first in the file and carry a marker instead of a chain, because
  // readers find them through the header and DIFAT lists.
  std::fill_n(table.begin(), plan_.num_fat, kFatSector);
  std::fill_n(table.begin() + plan_.num_fat, plan_.num_difat, kDifatSector);
  chain(&table, plan_.first_directory, plan_.num_directory);
  chain(&table, plan_.first_mini_fat, plan_.num_mini_fat);
  chain(&table, plan_.first_mini_stream, plan_.num_mini_stream);
  for (size_t k = 0; k < streams_.size(); ++k)
    if (!plan_.streams[k].in_mini_stream && plan_.streams[k].start != kEndOfChain)
      chain(&table, plan_.streams[k].start, sectorsFor(streams_[k].data.size(), kSectorSize));
  return table;
}

// Numbered in mini sectors from the start of the mini stream, not in file sectors. When no stream
// uses a mini sector the table is empty and writeTable writes nothing for it.
std::vector<uint32_t> CompoundWriter::miniAllocationTable() const {
  std::vector<uint32_t> table(plan_.num_mini_fat * kEntriesPerSector, kFreeSector);
  for (size_t k = 0; k < streams_.size(); ++k)
    if (plan_.streams[k].in_mini_stream && plan_.streams[k].start != kEndOfChain)
      chain(&table, plan_.streams[k].start, sectorsFor(streams_[k].data.size(), kMiniSectorSize));
  return table;
}

void CompoundWriter::writeHeader() {
  file_->replace(0, kSignatureSize, kSignature, kSignatureSize);
  writeU16(file_, kAtMinorVersion, kMinorVersion);
  writeU16(file_, kAtMajorVersion, kMajorVersion);
  writeU16(file_, kAtByteOrder, kByteOrderMark);
  writeU16(file_, kAtSectorShift, kSectorShift);
  writeU16(file_, kAtMiniSectorShift, kMiniSectorShift);
  writeU32(file_, kAtNumFatSectors, static_cast<uint32_t>(plan_.num_fat));
  writeU32(file_, kAtFirstDirectorySector, plan_.first_directory);
  writeU32(file_, kAtMiniStreamCutoff, kMiniStreamCutoff);
  // With a count of 0, first_mini_fat names some other area's sector, so the chain is written as
  // ended.
  writeU32(file_, kAtFirstMiniFatSector, plan_.num_mini_fat ? plan_.first_mini_fat : kEndOfChain);
  writeU32(file_, kAtNumMiniFatSectors, static_cast<uint32_t>(plan_.num_mini_fat));
  writeU32(file_, kAtFirstDifatSector,
           plan_.num_difat ? static_cast<uint32_t>(plan_.num_fat) : kEndOfChain);
  writeU32(file_, kAtNumDifatSectors, static_cast<uint32_t>(plan_.num_difat));
  // Table sector k is file sector k, so the list is simply 0, 1, 2 and so on, with the slots left
  // over marked free.
  for (size_t k = 0; k < kHeaderDifatEntries; ++k)
    writeU32(file_, kAtHeaderDifat + 4 * k,
             k < plan_.num_fat ? static_cast<uint32_t>(k) : kFreeSector);
}

void CompoundWriter::writeTable(const std::vector<uint32_t> &entries, uint32_t first_sector) {
  for (size_t k = 0; k < entries.size(); ++k)
    writeU32(file_, sectorOffset(first_sector) + 4 * k, entries[k]);
}

// The table sectors past the header's 109, 127 to a DIFAT sector, each sector ending with the
// number of the next.
void CompoundWriter::writeDifat() {
  for (size_t d = 0; d < plan_.num_difat; ++d) {
    const size_t at = sectorOffset(plan_.num_fat + d);
    for (size_t k = 0; k < kDifatEntriesPerSector; ++k) {
      // Slot 0 of DIFAT sector 0 names table sector 109, and slot 0 of sector 1 names 109 + 127 =
      // 236.
      const size_t fat_sector = kHeaderDifatEntries + d * kDifatEntriesPerSector + k;
      writeU32(file_, at + 4 * k,
               fat_sector < plan_.num_fat ? static_cast<uint32_t>(fat_sector) : kFreeSector);
    }
    const bool last = d + 1 == plan_.num_difat;
    writeU32(file_, at + 4 * kDifatEntriesPerSector,
             last ? kEndOfChain : static_cast<uint32_t>(plan_.num_fat + d + 1));
  }
}

void CompoundWriter::writeEntry(size_t index, std::string_view name, uint8_t type, uint32_t start,
                                uint64_t size) {
  const size_t at = entryOffset(index);
  for (size_t k = 0; k < name.size(); ++k)
    writeU16(file_, at + 2 * k, static_cast<uint8_t>(name[k]));
  // The length is in bytes and counts the closing zero, which the zero-filled file already holds:
  // "Contents" gives 2 * 9 = 18.
  writeU16(file_, at + kAtNameLength, static_cast<uint16_t>(2 * (name.size() + 1)));
  (*file_)[at + kAtType] = static_cast<char>(type);
  (*file_)[at + kAtColour] = static_cast<char>(kBlack);
  writeU32(file_, at + kAtStartSector, start);
  writeU32(file_, at + kAtSize, static_cast<uint32_t>(size));
}

// Hangs the streams order[begin, end) (sorted) as a balanced subtree: its middle one is the
// subtree's root. Entry k + 1 of the directory is stream k. Returns the subtree root's entry.
uint32_t CompoundWriter::hangTree(const std::vector<size_t> &order, size_t begin, size_t end,
                                  int depth, int deepest) {
  if (begin == end) return kNoStream;
  const size_t middle = begin + (end - begin) / 2;
  const size_t at = entryOffset(order[middle] + 1);
  writeU32(file_, at + kAtLeft, hangTree(order, begin, middle, depth + 1, deepest));
  writeU32(file_, at + kAtRight, hangTree(order, middle + 1, end, depth + 1, deepest));
  // writeEntry leaves the entry black, so it must run before this. The depth test keeps a lone
  // stream, which is root and deepest level at once, black.
  if (depth == deepest && depth > 0) (*file_)[at + kAtColour] = static_cast<char>(kRed);
  return static_cast<uint32_t>(order[middle] + 1);
}

void CompoundWriter::writeDirectory() {
  const size_t num_entries = plan_.num_directory * kEntriesPerDirectorySector;
  // Covers the unused entries of the last sector too; a link left at zero would name entry 0, the
  // root.
  for (size_t index = 0; index < num_entries; ++index)
    for (size_t field : {kAtLeft, kAtRight, kAtChild})
      writeU32(file_, entryOffset(index) + field, kNoStream);
  const uint64_t mini_stream_size = uint64_t{plan_.num_mini_sectors} * kMiniSectorSize;
  writeEntry(0, "Root Entry", kRoot, plan_.num_mini_stream ? plan_.first_mini_stream : kEndOfChain,
             mini_stream_size);
  std::vector<size_t> order(streams_.size());
  for (size_t k = 0; k < order.size(); ++k) {
    order[k] = k;
    writeEntry(k + 1, streams_[k].name, kStream, plan_.streams[k].start, streams_[k].data.size());
  }
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return comesBefore(streams_[a].name, streams_[b].name); });
  // A tree with levels 0 to d holds up to 2^(d+1) - 1 streams: 3 fit with deepest 1, 4 need 2.
  // Halving fills all levels above the deepest, so colouring only that one red leaves equal black
  // counts on every path.
  int deepest = 0;
  while ((size_t{2} << deepest) - 1 < order.size()) ++deepest;
  writeU32(file_, entryOffset(0) + kAtChild, hangTree(order, 0, order.size(), 0, deepest));
}

void CompoundWriter::writeStreams() {
  for (size_t k = 0; k < streams_.size(); ++k) {
    const Placement &placement = plan_.streams[k];
    if (placement.start == kEndOfChain) continue;
    const size_t at = placement.in_mini_stream ? sectorOffset(plan_.first_mini_stream) +
                                                     placement.start * kMiniSectorSize
                                               : sectorOffset(placement.start);
    // Replaces as many bytes as it inserts, so the file keeps its size and offsets; the rest of
    // the last sector stays zero.
    file_->replace(at, streams_[k].data.size(), streams_[k].data);
  }
}

void CompoundWriter::write() {
  file_->assign(kHeaderSize + plan_.num_total * kSectorSize, '\0');
  writeHeader();
  writeTable(allocationTable(), 0);
  writeDifat();
  writeDirectory();
  writeTable(miniAllocationTable(), plan_.first_mini_fat);
  writeStreams();
}

Status checkStreams(const std::vector<NamedStream> &streams) {
  // Sector numbers are 32 bits, and sizes stay below 2^31 in files of 512-byte sectors.
  uint64_t total = 0;
  // The extra sector per stream covers the padding that rounding its size up to whole sectors
  // adds.
  for (const NamedStream &stream : streams) total += stream.data.size() + kSectorSize;
  if (total >= (uint64_t{1} << 31) || streams.size() >= (size_t{1} << 24))
    return Status::failure(StatusCode::kTooLarge, "streams too large for a compound file");
  std::vector<std::string_view> names;
  for (const NamedStream &stream : streams) {
    if (!isStreamName(stream.name))
      return Status::failure(StatusCode::kBadStreamName, "no stream can be named " + stream.name);
    names.push_back(stream.name);
  }
  std::sort(names.begin(), names.end(), comesBefore);
  // After sorting no name follows a later one, so a pair where the first does not come before the
  // second is equal but for case.
  const auto same = std::adjacent_find(names.begin(), names.end(),
                                       [](auto a, auto b) { return !comesBefore(a, b); });
  if (same != names.end())
    return Status::failure(StatusCode::kBadStreamName, "two streams named " + std::string(*same));
  return Status{};
}

}  // namespace

Status writeCompoundFile(const std::vector<NamedStream> &streams, std::string *file) {
  // Cleared before the check, so a refused list leaves the file empty.
  file->clear();
  Status status = checkStreams(streams);
  if (!status.ok()) return status;
  CompoundWriter(streams, file).write();
  return Status{};
}

}  // namespace richdoc
