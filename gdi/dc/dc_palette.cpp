// A device context's logical palette after it was made: the colours DIBs of palette indices
// take from it, and the changes AnimatePalette, SetPaletteEntries and ResizePalette make.
#include <algorithm>

#include "gdi/dc/device_context.h"
#include "gdi/dib.h"
#include "gdi/text.h"

namespace orvane::gdi {

namespace {

// Looks up colours in the context's palette and changes that palette by replacement. The selected
// object is const and shared, so changePalette and resizePalette copy it, edit the copy and put
// that in state_.palette. While realized_ points at the selected palette, systemIndex_ maps its
// entries to device entries, so both methods move realized_ along to the copy. They return the new
// object, or an empty reference when no palette object is selected.
constexpr uint8_t kPcReserved = 0x01;

// GDI's default palette, the static colours every device context starts with.
constexpr PaletteEntry kDefaultPalette[] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

const PaletteObject* paletteOf(const ObjectRef& ref) {
  return ref ? std::get_if<PaletteObject>(&*ref) : nullptr;
}

}  // namespace

driver::RGBQUAD DeviceContext::paletteColor(uint16_t index) const {
  const PaletteObject* palette = paletteOf(state_.palette);
  // Black is the fallback for an empty palette and for an index past the 20 default colours: index
  // 19 is white, 20 is black. In a palette with entries, an index past the end takes entry 0
  // instead.
  PaletteEntry e = kDefaultPalette[0];
  if (palette && !palette->entries.empty())
    e = index < palette->entries.size() ? palette->entries[index] : palette->entries[0];
  else if (!palette && index < std::size(kDefaultPalette))
    e = kDefaultPalette[index];
  return {e.blue, e.green, e.red, 0};
}

driver::RGBQUAD DeviceContext::rgbOf(uint32_t color) const {
  if ((color & 0xFF000000u) == kPaletteIndexFlag) return paletteColor(static_cast<uint16_t>(color));
  // The colour holds red in its low byte, while RGBQUAD starts with blue: 0x00FF8000 gives blue
  // 255, green 128, red 0.
  return {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
          static_cast<uint8_t>(color), 0};
}

ObjectRef DeviceContext::changePalette(uint16_t start, const std::vector<PaletteEntry>& entries,
                                       bool animate) {
  const PaletteObject* old = paletteOf(state_.palette);
  if (!old) return {};
  PaletteObject changed = *old;
  std::vector<std::pair<size_t, PaletteEntry>> hardware;
  // Entries past the palette's end are dropped: with 256 entries and start 250, the first 6 of 10
  // are used.
  for (size_t k = 0; k < entries.size() && start + k < changed.entries.size(); ++k) {
    PaletteEntry& e = changed.entries[start + k];
    // AnimatePalette touches only the entries made PC_RESERVED, and keeps their flags.
    if (animate && !(e.flags & kPcReserved)) continue;
    const uint8_t flags = e.flags;
    e = entries[k];
    if (animate) {
      e.flags = flags;
      // The size check matters after resizePalette has grown a realized palette: the added entries
      // have no system index yet.
      if (realized_ == old && start + k < systemIndex_.size()) hardware.push_back({start + k, e});
    }
  }
  auto ref = std::make_shared<const GdiObject>(std::move(changed));
  // Compared before state_.palette is replaced, since that can free the old object.
  const bool wasRealized = realized_ == old;
  state_.palette = ref;
  if (wasRealized) realized_ = &std::get<PaletteObject>(*ref);
  for (const auto& [i, e] : hardware) {
    const uint8_t bytes[4] = {e.red, e.green, e.blue, 0};
    const api::FarPtr record = placeBytes(s_, bytes, sizeof bytes);
    s_.call(ordinal::kSetPalette, {uint16_t{systemIndex_[i]}, uint16_t{1}, record});
    s_.machine().kernel().GlobalFree(record.selector());
    setGdiPaletteEntries(s_, systemIndex_[i], {{e.red, e.green, e.blue}});
  }
  return ref;
}

ObjectRef DeviceContext::resizePalette(uint16_t entries) {
  const PaletteObject* old = paletteOf(state_.palette);
  if (!old) return {};
  PaletteObject changed = *old;
  // New entries are black; the realized part keeps what it had until realized again.
  changed.entries.resize(entries, PaletteEntry{0, 0, 0, 0});
  auto ref = std::make_shared<const GdiObject>(std::move(changed));
  if (realized_ == old) {
    realized_ = &std::get<PaletteObject>(*ref);
    // Only shrinking touches the map; after growth it stays shorter than the palette.
    if (systemIndex_.size() > entries) systemIndex_.resize(entries);
  }
  state_.palette = ref;
  return ref;
}

}  // namespace orvane::gdi
