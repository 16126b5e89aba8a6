/*
 * Gives the settings record a by-name view in text form. One list describes each field by name,
 * offset, size, kind and permitted range, and reading and writing both work from that description
 * instead of knowing the members. The list is built on first use and then stays unchanged. A
 * caller finds a field by name or walks the whole list, then passes it to ReadField or WriteField
 * with a record.
 */
#include "settings_fields.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "text_encoding.h"
#include "common/wide_string.h"

namespace card {
namespace {

constexpr std::size_t kPrivate = 0;

// Offsets count from the start of the part that holds the field: the public DEVMODE when the
// second member is true, otherwise CardSettings. The lambdas below fill in false, and the size
// that goes with the kind. Names are kept as views, so they must be literals or other static text.
std::vector<SettingsField> BuildFields() {
  std::vector<SettingsField> f;
  auto word = [&](std::string_view name, std::size_t offset, long lo, long hi) {
    f.push_back({name, false, offset, 2, FieldKind::Word, lo, hi});
  };
  auto dword = [&](std::string_view name, std::size_t offset, long lo, long hi) {
    f.push_back({name, false, offset, 4, FieldKind::Dword, lo, hi});
  };
  auto text = [&](std::string_view name, std::size_t offset, std::size_t size) {
    f.push_back({name, false, offset, size, FieldKind::Text, 0, 0});
  };
  auto wide = [&](std::string_view name, std::size_t offset, std::size_t size) {
    f.push_back({name, false, offset, size, FieldKind::WideText, 0, 0});
  };
  // The only two public fields. They are signed in DEVMODE, hence Short.
  f.push_back({"dmOrientation", true, offsetof(DEVMODEW, dmOrientation), 2, FieldKind::Short, 1, 2});
  f.push_back({"dmCopies", true, offsetof(DEVMODEW, dmCopies), 2, FieldKind::Short, 1, 32767});

  word("signature", offsetof(CardSettings, signature), 0, 0xFFFF);
  word("rotate180", offsetof(CardSettings, rotate180), 0, 3);
  word("printBothSides", offsetof(CardSettings, printBothSides), 0, 1);
  word("ribbonType", offsetof(CardSettings, ribbonType), 0, 15);
  word("monoRibbonKind", offsetof(CardSettings, monoRibbonKind), 0, 3);
  word("panelPlan", offsetof(CardSettings, panelPlan), 0, 3);
  word("blackBitmap", offsetof(CardSettings, blackBitmap), 0, 1);
  word("monoConversion", offsetof(CardSettings, monoConversion), 0, 3);
  word("blackPanel", offsetof(CardSettings, blackPanel), 0, 3);
  word("printingMode", offsetof(CardSettings, printingMode), 0, 2);
  word("manualRibbon", offsetof(CardSettings, manualRibbon), 0, 10);
  word("modelClass", offsetof(CardSettings, modelClass), 0, 5);
  word("uncompressedData", offsetof(CardSettings, uncompressedData), 0, 0xFFFF);

  // Members of nested structures need the sum of both offsets, since a field's offset counts from
  // CardSettings itself.
  const std::size_t enc = offsetof(CardSettings, encoder);
  word("encoder.present", enc + offsetof(EncoderSettings, present), 0, 1);
  word("encoder.macroProcessing", enc + offsetof(EncoderSettings, macroProcessing), 0, 1);
  text("encoder.startOfData", enc + offsetof(EncoderSettings, startOfData), kSentinelBytes);
  text("encoder.endOfData", enc + offsetof(EncoderSettings, endOfData), kSentinelBytes);
  word("encoder.coercivity", enc + offsetof(EncoderSettings, coercivity), 0, 2);
  word("encoder.position", enc + offsetof(EncoderSettings, position), 0, 1);
  word("encoder.type", enc + offsetof(EncoderSettings, type), 0, 2);
  word("encoder.currentTrack", enc + offsetof(EncoderSettings, currentTrack), 0, 2);
  static constexpr std::string_view kTrackNames[3][7] = {
      {"encoder.track1.mode", "encoder.track1.density", "encoder.track1.startChar", "encoder.track1.stopChar",
       "encoder.track1.startPosition", "encoder.track1.charParity", "encoder.track1.lrcParity"},
      {"encoder.track2.mode", "encoder.track2.density", "encoder.track2.startChar", "encoder.track2.stopChar",
       "encoder.track2.startPosition", "encoder.track2.charParity", "encoder.track2.lrcParity"},
      {"encoder.track3.mode", "encoder.track3.density", "encoder.track3.startChar", "encoder.track3.stopChar",
       "encoder.track3.startPosition", "encoder.track3.charParity", "encoder.track3.lrcParity"}};
  for (std::size_t t = 0; t < 3; ++t) {
    // Track t starts t whole TrackSettings after the first, so t = 2 gives the third track, whose
    // names are in kTrackNames[2].
    const std::size_t track = enc + offsetof(EncoderSettings, track) + t * sizeof(TrackSettings);
    word(kTrackNames[t][0], track + offsetof(TrackSettings, mode), 0, 7);
    word(kTrackNames[t][1], track + offsetof(TrackSettings, density), 0, 1);
    word(kTrackNames[t][2], track + offsetof(TrackSettings, startChar), 0, 255);
    word(kTrackNames[t][3], track + offsetof(TrackSettings, stopChar), 0, 255);
    word(kTrackNames[t][4], track + offsetof(TrackSettings, startPosition), 0, 0xFFFF);
    word(kTrackNames[t][5], track + offsetof(TrackSettings, charParity), 0, 2);
    word(kTrackNames[t][6], track + offsetof(TrackSettings, lrcParity), 0, 2);
  }

  static constexpr std::string_view kOverlayNames[2][7] = {
      {"frontOverlay.type", "frontOverlay.rotate180", "frontOverlay.left", "frontOverlay.top", "frontOverlay.right",
       "frontOverlay.bottom", "frontOverlay.bitmapPath"},
      {"backOverlay.type", "backOverlay.rotate180", "backOverlay.left", "backOverlay.top", "backOverlay.right",
       "backOverlay.bottom", "backOverlay.bitmapPath"}};
  const std::size_t overlays[2] = {offsetof(CardSettings, frontOverlay), offsetof(CardSettings, backOverlay)};
  for (std::size_t i = 0; i < 2; ++i) {
    // Both areas have the same layout, so only the base offset and the row of names differ.
    const std::size_t o = overlays[i];
    word(kOverlayNames[i][0], o + offsetof(OverlayArea, type), 0, 7);
    word(kOverlayNames[i][1], o + offsetof(OverlayArea, rotate180), 0, 1);
    dword(kOverlayNames[i][2], o + offsetof(OverlayArea, left), 0, 1024);
    dword(kOverlayNames[i][3], o + offsetof(OverlayArea, top), 0, 639);
    dword(kOverlayNames[i][4], o + offsetof(OverlayArea, right), 0, 1024);
    dword(kOverlayNames[i][5], o + offsetof(OverlayArea, bottom), 0, 639);
    // The size is in bytes, not characters; the readers and writers of wide text halve it.
    wide(kOverlayNames[i][6], o + offsetof(OverlayArea, bitmapPath), sizeof(OverlayArea::bitmapPath));
  }

  word("hologramEnabled", offsetof(CardSettings, hologramEnabled), 0, 1);
  word("hologramCopies", offsetof(CardSettings, hologramCopies), 0, 1500);
  const std::size_t holo = offsetof(CardSettings, hologramOverlay);
  word("hologramOverlay.type", holo + offsetof(HologramArea, type), 0, 3);
  word("hologramOverlay.rotate180", holo + offsetof(HologramArea, rotate180), 0, 1);
  dword("hologramOverlay.left", holo + offsetof(HologramArea, left), 0, 1024);
  dword("hologramOverlay.top", holo + offsetof(HologramArea, top), 0, 639);
  dword("hologramOverlay.right", holo + offsetof(HologramArea, right), 0, 1024);
  dword("hologramOverlay.bottom", holo + offsetof(HologramArea, bottom), 0, 639);
  wide("hologramOverlay.bitmapPath", holo + offsetof(HologramArea, bitmapPath), sizeof(HologramArea::bitmapPath));

  static constexpr std::string_view kHeadNames[] = {
      "head.overlayContrast",  "head.resinContrast",     "head.hologramContrast", "head.yellowIntensity",
      "head.magentaIntensity", "head.cyanIntensity",     "head.dyeBlackIntensity", "head.yellowContrast",
      "head.magentaContrast",  "head.cyanContrast",      "head.dyeBlackContrast"};
  // The offset comes from the position in kHeadNames, not from offsetof: i = 3, yellowIntensity,
  // is 6 bytes into `head`. The names must therefore keep the order of the structure's two-byte
  // members.
  for (std::size_t i = 0; i < std::size(kHeadNames); ++i)
    word(kHeadNames[i], offsetof(CardSettings, head) + 2 * i, 0, 10);

  static constexpr std::string_view kColorNames[] = {
      "colorCorrection.blackIntensity", "colorCorrection.redIntensity",  "colorCorrection.greenIntensity",
      "colorCorrection.blueIntensity",  "colorCorrection.blackContrast", "colorCorrection.redContrast",
      "colorCorrection.greenContrast",  "colorCorrection.blueContrast"};
  // Placed by position as well: i = 4, blackContrast, is at byte 8. These are the private fields
  // that may be negative, so they are Short rather than Word.
  for (std::size_t i = 0; i < std::size(kColorNames); ++i)
    f.push_back({kColorNames[i], false, offsetof(CardSettings, colorCorrection) + 2 * i, 2, FieldKind::Short,
                 -100, 100});
  (void)kPrivate;
  return f;
}

// The static is initialised once, even with several threads. As the vector never changes
// afterwards, pointers and spans into it remain valid.
const std::vector<SettingsField>& Fields() {
  static const std::vector<SettingsField> fields = BuildFields();
  return fields;
}

// The one place that turns a field into an address. The field must come from this list, as its
// offset is not checked against the record.
const BYTE* FieldBytes(const CardDevmode& record, const SettingsField& field) {
  const BYTE* base = field.publicPart ? reinterpret_cast<const BYTE*>(&record.dm)
                                      : reinterpret_cast<const BYTE*>(&record.settings);
  return base + field.offset;
}

}  // namespace

std::span<const SettingsField> AllSettingsFields() { return Fields(); }

// The comparison is exact, including upper and lower case. An unknown name gives null, which the
// caller must test before using the field.
const SettingsField* FindSettingsField(std::string_view name) {
  for (const SettingsField& field : Fields())
    if (field.name == name) return &field;
  return nullptr;
}

std::string ReadField(const CardDevmode& record, const SettingsField& field) {
  // Numbers are copied out with memcpy because the address is a plain byte pointer; this needs no
  // alignment and no cast to another type.
  const BYTE* p = FieldBytes(record, field);
  switch (field.kind) {
    case FieldKind::Word: {
      WORD v;
      std::memcpy(&v, p, 2);
      return std::to_string(v);
    }
    case FieldKind::Short: {
      SHORT v;
      std::memcpy(&v, p, 2);
      return std::to_string(v);
    }
    case FieldKind::Dword: {
      DWORD v;
      std::memcpy(&v, p, 4);
      return std::to_string(v);
    }
    // The scan ends at the field's size, so text that fills the field without a zero does not run
    // into the next member.
    case FieldKind::Text: {
      std::size_t n = 0;
      while (n < field.size && p[n] != 0) ++n;
      return std::string(reinterpret_cast<const char*>(p), n);
    }
    case FieldKind::WideText: {
      card::WideString wide;
      const std::size_t units = field.size / 2;
      // Stops at the first zero or after size / 2 units, whichever comes first.
      for (std::size_t i = 0; i < units; ++i) {
        WCHAR c;
        std::memcpy(&c, p + 2 * i, 2);
        if (c == 0) break;
        wide.push_back(c);
      }
      return Utf16ToUtf8(wide);
    }
  }
  return {};
}

// Each kind checks its text completely before touching the record, so a failed write leaves the
// old value in place. `error` may be null and is set only on failure.
bool WriteField(CardDevmode& record, const SettingsField& field, std::string_view text, std::string* error) {
  BYTE* p = const_cast<BYTE*>(FieldBytes(record, field));
  auto fail = [&](std::string reason) {
    if (error) *error = std::string(field.name) + ": " + reason;
    return false;
  };
  switch (field.kind) {
    case FieldKind::Word:
    case FieldKind::Short:
    case FieldKind::Dword: {
      long value = 0;
      // from_chars takes no leading space or plus sign and stops at the first character it cannot
      // use. Comparing `end` with the end of the text therefore turns down "12x", which would
      // otherwise be read as 12.
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return fail(std::string("'").append(text).append("' is not a whole number"));
      // Both limits are permitted values. This check must come before the casts below, which would
      // otherwise cut a large number down to a different one.
      if (value < field.minimum || value > field.maximum)
        return fail(std::to_string(value) + " is outside " + std::to_string(field.minimum) + ".." +
                    std::to_string(field.maximum));
      if (field.kind == FieldKind::Dword) {
        DWORD v = static_cast<DWORD>(value);
        std::memcpy(p, &v, 4);
      } else {
        // Serves Short too: -100 becomes 65436, the same two bytes as the signed value, and
        // ReadField gets -100 back by copying them into a SHORT.
        WORD v = static_cast<WORD>(value);
        std::memcpy(p, &v, 2);
      }
      return true;
    }
    case FieldKind::Text: {
      // A text as long as the field is refused, because the last byte is kept for the terminating
      // zero.
      if (text.size() >= field.size)
        return fail("longer than " + std::to_string(field.size - 1) + " characters");
      // A zero inside the text is refused because ReadField would stop there and lose the rest.
      for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || c == 0) return fail("only ASCII characters are allowed");
      // Clearing the whole field first supplies the terminator and removes the tail of a longer
      // old value.
      std::memset(p, 0, field.size);
      std::memcpy(p, text.data(), text.size());
      return true;
    }
    case FieldKind::WideText: {
      card::WideString wide;
      if (!Utf8ToUtf16(text, &wide)) return fail("not valid UTF-8");
      // Counts UTF-16 units and keeps one for the zero. A character outside the basic plane takes
      // two units, so fewer of those fit.
      if (wide.size() >= field.size / 2)
        return fail("longer than " + std::to_string(field.size / 2 - 1) + " characters");
      std::memset(p, 0, field.size);
      std::memcpy(p, wide.data(), wide.size() * 2);
      return true;
    }
  }
  // Reached only by a field whose kind has no case above; the record is unchanged.
  return fail("unknown field kind");
}

}  // namespace card
