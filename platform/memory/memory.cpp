/*
 * Emulates a descriptor table of segments: a selector names a table entry, and the entry points at
 * a shared block of bytes or at a window whose address comes from a callback. Allocation finds
 * free entries first and builds the block after, so a full table returns 0 without touching
 * memory. Accesses go through span, which relies on live to refuse null or unused selectors and
 * then checks the limit itself. Blocks are reference counted, so bytes last as long as some
 * descriptor still holds them.
 */
#include "platform/memory/memory.h"

#include <algorithm>
#include <map>

namespace orvane::memory {

Memory::Memory() : table_(kDescriptors) {}

namespace {
// Blocks from this size on are placed; 1344 is 21 cache lines, so the first 64 placements
// are 64 distinct lines of a page, none of them next to the one before.
constexpr uint32_t kPlacedBytes = 4096;
constexpr uint32_t kPage = 4096;
constexpr uint32_t kPlacementStep = 1344;
}  // namespace

Memory::Block::Block(uint32_t size, uint8_t fill, uint32_t placement) : size_(size) {
  if (size < kPlacedBytes) {
    storage_.assign(size, fill);
    return;
  }
  storage_.assign(size + kPage, fill);
  const auto at = reinterpret_cast<uintptr_t>(storage_.data());
  // Picks the start so that the storage address plus start_ falls on the wanted place in a page.
  // With storage at page offset 16 and placement 1344, start_ is 1328. It stays below kPage, which
  // is why the storage is one page longer than the block.
  start_ = static_cast<uint32_t>((placement - at) & (kPage - 1));
}

std::shared_ptr<Memory::Block> Memory::newBlock(uint32_t size, uint8_t fill) {
  // Smaller blocks leave the counter alone. The fifth placed block gets 4 * 1344 = 5376, which
  // wraps to 1280.
  const uint32_t placement = size >= kPlacedBytes ? (placements_++ * kPlacementStep) % kPage : 0;
  return std::make_shared<Block>(size, fill, placement);
}

uint32_t Memory::findFree(uint32_t count) {
  auto runAt = [&](uint32_t first) {
    if (first + count > kDescriptors) return false;
    for (uint32_t i = first; i < first + count; ++i)
      if (table_[i].live) return false;
    return true;
  };
  // Going forward from next_ first delays the reuse of freed selectors below it, so a stale
  // selector tends to fault instead of reaching a new object. The scan from 1 is the fallback and
  // leaves next_ as it is; index 0 is the null selector and doubles as the failure result.
  if (runAt(next_)) {
    const uint32_t first = next_;
    next_ += count;
    return first;
  }
  for (uint32_t first = 1; first + count <= kDescriptors; ++first)
    if (runAt(first)) return first;
  return 0;
}

uint16_t Memory::allocate(uint32_t bytes, SegmentKind kind, uint8_t fill) {
  if (bytes > kSegmentBytes) return 0;
  const uint32_t index = findFree(1);
  if (index == 0) return 0;
  auto block = newBlock(bytes, fill);
  table_[index] = Descriptor{true, kind, std::move(block), {}, 0, bytes};
  return selectorOf(index);
}

void Memory::tile(uint32_t first, uint32_t count, const std::shared_ptr<Block>& block) {
  const uint32_t bytes = block->size();
  for (uint32_t k = 0; k < count; ++k) {
    // The count must match the block's size, or bytes - base would wrap. A block of two and a half
    // segments gets two full limits and one of half a segment.
    const uint32_t base = k * kSegmentBytes;
    table_[first + k] =
        Descriptor{true, SegmentKind::Data, block, {}, base, std::min(kSegmentBytes, bytes - base)};
  }
}

uint16_t Memory::allocateHuge(uint32_t bytes, uint8_t fill) {
  if (bytes <= kSegmentBytes) return allocate(bytes, SegmentKind::Data, fill);
  const uint32_t count = selectorsFor(bytes);
  const uint32_t first = findFree(count);
  if (first == 0) return 0;
  auto block = newBlock(bytes, fill);
  tile(first, count, block);
  return selectorOf(first);
}

bool Memory::resizeHuge(uint16_t first, uint32_t owned, uint32_t bytes, uint8_t fill) {
  const Descriptor& head = live(first, 0, 0);
  const uint32_t index = indexOf(first);
  const uint32_t count = selectorsFor(bytes);
  if (owned == 0 || index + std::max(owned, count) > kDescriptors) return false;
  // Growing from 1 to 3 selectors needs the next two entries free. The checks all come before the
  // first change, so a false return leaves the object as it was.
  for (uint32_t k = owned; k < count; ++k)
    if (table_[index + k].live) return false;
  auto block = newBlock(bytes, fill);
  // The copy must precede tile, which overwrites the entry that head refers to. An emptied object
  // has no block, so its bytes are all fill. Aliases made earlier keep the old block and no longer
  // share bytes with this object.
  if (head.block)
    std::copy_n(head.block->data(), std::min(head.block->size(), bytes), block->data());
  tile(index, count, block);
  for (uint32_t k = count; k < owned; ++k) table_[index + k] = Descriptor{};
  return true;
}

uint16_t Memory::reserve() {
  const uint32_t index = findFree(1);
  if (index == 0) return 0;
  table_[index] = Descriptor{true, SegmentKind::Data, nullptr, {}, 0, 0};
  return selectorOf(index);
}

uint16_t Memory::alias(uint16_t selector, SegmentKind kind) {
  const Descriptor& source = live(selector, 0, 0);
  const uint32_t index = findFree(1);
  if (index == 0) return 0;
  // Copies the block pointer, not the bytes: writes through either selector show in both, and
  // freeing one leaves the other usable.
  table_[index] = source;
  table_[index].kind = kind;
  return selectorOf(index);
}

void Memory::copyDescriptor(uint16_t source, uint16_t destination, SegmentKind kind) {
  const Descriptor copy = live(source, 0, 0);
  live(destination, 0, 0);
  table_[indexOf(destination)] = copy;
  table_[indexOf(destination)].kind = kind;
}

uint16_t Memory::mapWindow(WindowBase base, uint32_t limit) {
  const uint32_t index = findFree(1);
  if (index == 0) return 0;
  table_[index] = Descriptor{
      true, SegmentKind::Data, nullptr, std::move(base), 0, std::min(limit, kSegmentBytes)};
  return selectorOf(index);
}

void Memory::empty(uint16_t selector) {
  live(selector, 0, 0);
  // The entry stays live with limit 0, so findFree passes over it while an access of even one byte
  // faults.
  table_[indexOf(selector)] = Descriptor{true, SegmentKind::Data, nullptr, {}, 0, 0};
}

void Memory::free(uint16_t selector) {
  live(selector, 0, 0);
  // Releases this one entry; the other selectors of a huge object have to be freed separately.
  table_[indexOf(selector)] = Descriptor{};
}

bool Memory::isLive(uint16_t selector) const {
  const uint32_t index = indexOf(selector);
  return selector % kSelectorStep == 0 && index != 0 && index < kDescriptors && table_[index].live;
}

uint32_t Memory::limit(uint16_t selector) const {
  return live(selector, 0, 0).limit;
}

std::optional<uint32_t> Memory::segmentLimit(uint16_t selector) const {
  // Only selectors that an access would take: a limit for anything else would promise an
  // access that faults.
  if (!isLive(selector)) return std::nullopt;
  const uint32_t i = indexOf(selector);
  // The result is the last valid offset, 255 for a 256-byte segment, so an empty segment has no
  // value to give.
  if (table_[i].limit == 0) return std::nullopt;
  return table_[i].limit - 1;
}

SegmentKind Memory::kind(uint16_t selector) const {
  return live(selector, 0, 0).kind;
}

const Memory::Descriptor& Memory::live(uint16_t selector, uint32_t offset, uint32_t length) const {
  // The offset and length only fill in the fault report; bounds are left to the caller.
  if (selector == 0) throw ProtectionFault(selector, offset, length, "null selector");
  if (!isLive(selector)) throw ProtectionFault(selector, offset, length, "selector not in use");
  return table_[indexOf(selector)];
}

uint8_t* Memory::span(FarPtr p, uint32_t length) {
  const Descriptor& d = live(p.selector(), p.offset(), length);
  // The sum is taken in 64 bits because offset 16 plus length 0xFFFFFFF8 would wrap to 8 in 32. An
  // access that runs past this segment faults even where a huge object continues in the next
  // selector.
  if (static_cast<uint64_t>(p.offset()) + length > d.limit)
    throw ProtectionFault(p.selector(), p.offset(), length, "beyond the segment limit");
  if (d.window) return d.window() + p.offset();
  if (!d.block) return nullptr;  // only reached for a zero-length access to an empty selector
  return d.block->data() + d.base + p.offset();
}

std::span<uint8_t> Memory::segment(uint16_t selector) {
  const uint32_t size = live(selector, 0, 0).limit;
  return {span(FarPtr(selector, 0), size), size};
}

// Blocks several descriptors share (aliases, huge objects) are copied once and stay shared.
std::vector<Memory::Descriptor> Memory::withOwnBlocks(const std::vector<Descriptor>& table) {
  std::vector<Descriptor> copy = table;
  std::map<const Block*, std::shared_ptr<Block>> copied;
  for (Descriptor& d : copy) {
    if (!d.block) continue;
    // The first descriptor to show a block finds a null slot and makes the copy; later ones pick
    // up that same copy. Windows have no block, so only their callback is carried over, not the
    // memory behind it.
    std::shared_ptr<Block>& own = copied[d.block.get()];
    if (!own) own = std::make_shared<Block>(*d.block);
    d.block = own;
  }
  return copy;
}

Memory::Snapshot Memory::snapshot() const {
  Snapshot s;
  s.table_ = withOwnBlocks(table_);
  s.next_ = next_;
  return s;
}

void Memory::restore(const Snapshot& snapshot) {
  // Copying again keeps the snapshot untouched by later writes, so it can be restored more than
  // once. Pointers obtained from span before this do not refer to the restored blocks.
  table_ = withOwnBlocks(snapshot.table_);
  next_ = snapshot.next_;
}

}  // namespace orvane::memory
