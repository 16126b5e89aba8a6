#include "monitor/command_class.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cardmonitor {
namespace {

constexpr char kEsc = '\x1b';

// Commands are a few bytes long: a byte loop beats a library call for each of these short marks.
bool MarkAt(std::string_view text, std::size_t at, std::string_view mark) {
  if (text.size() - at < mark.size()) return false;
  for (std::size_t i = 0; i < mark.size(); ++i) {
    if (text[at + i] != mark[i]) return false;
  }
  return true;
}


// The marks of the classes, found anywhere in a command. The classes rank in the order of their values: the
// lowest class that has a mark wins.
struct ClassMark {
  std::string_view mark;
  CommandClass commandClass;
};
constexpr ClassMark kClassMarks[] = {
    {"\x1bI", kClassICommand},     // and a CR after it
    {"\x1b&E*\r", kClassEncode},   {"\x1b&R\r", kClassAmpersandR}, {"\x1bM ", kClassMCommand},
    {"\x1bm ", kClassMCommand},    {"\x1bMF\r", kClassCardMove},   {"\x1bMO\r", kClassCardMove},
    {"\x1bMI\r", kClassCardMove},
};
static_assert(kClassICommand < kClassEncode && kClassEncode < kClassAmpersandR &&
              kClassAmpersandR < kClassMCommand && kClassMCommand < kClassCardMove && kClassCardMove < 32);

// Printing (IS, I, IH, IV), encoding and the moves that take a card put one in the printer; it leaves with
// MO, a drop (MC) or a reset, which drops it too. Leaving marks are whole commands, taking ones beginnings.
struct EffectMark {
  std::string_view mark;
  bool wholeCommand;
  CardEffect effect;
};
constexpr EffectMark kEffectMarks[] = {
    {"\x1bMO\r", true, CardEffect::Closes},   {"\x1bMC\r", true, CardEffect::Closes},
    {"\x1bR\r", true, CardEffect::Closes},    {"\x1bRESET\r", true, CardEffect::Closes},
    {"\x1bI", false, CardEffect::Opens},      {"\x1b&E*\r", false, CardEffect::Opens},
    {"\x1bMF\r", false, CardEffect::Opens},   {"\x1bMI\r", false, CardEffect::Opens},
};

// For each byte that follows an ESC, the rows of a mark table (a bit each, in table order) whose mark goes on
// with that byte: at an ESC only those few are compared.
using MarkRows = std::array<std::uint8_t, 256>;
template <class Mark, std::size_t N>
constexpr MarkRows RowsBySecondByte(const Mark (&marks)[N]) {
  static_assert(N <= 8);
  MarkRows rows{};
  for (std::size_t i = 0; i < N; ++i) rows[static_cast<unsigned char>(marks[i].mark[1])] |= 1u << i;
  return rows;
}
constexpr MarkRows kClassRows = RowsBySecondByte(kClassMarks);
constexpr MarkRows kEffectRows = RowsBySecondByte(kEffectMarks);

// The rows whose mark may start at text[at].
unsigned RowsAt(const MarkRows& rows, std::string_view text, std::size_t at) {
  if (text[at] != kEsc || at + 1 >= text.size()) return 0;
  return rows[static_cast<unsigned char>(text[at + 1])];
}

// Whether a CR stands at or after `from`; a complete command ends with one, so its last byte mostly tells.
bool CrFrom(std::string_view command, std::size_t from) {
  if (command.size() > from && command.back() == '\r') return true;
  return command.find('\r', from) != std::string_view::npos;
}

}  // namespace

CommandEnd FindCommandEnd(const BYTE* bytes, DWORD length, bool vector) {
  // Noted in locals and handed back whole: the caller reads the look at once, which separate stores of its
  // parts would hold up.
  bool laterEsc = false, anyG = false;
  DWORD i = 1;
#if defined(__SSE2__)
  if (vector) {
    std::uint32_t escapes = 0, gs = 0, cr = 0;
    for (; i + 16 <= length; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      const auto at = [&block](char c) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
      };
      cr = at('\r');
      const std::uint32_t before = cr == 0 ? 0xFFFFu : (cr & (0 - cr)) - 1;
      escapes |= at(kEsc) & before;
      gs |= at('G') & before;
      if (cr != 0) break;
    }
    laterEsc = escapes != 0;
    anyG = gs != 0;
    if (cr != 0) return {i + static_cast<DWORD>(std::countr_zero(cr)), {laterEsc, anyG}};
  }
#else
  (void)vector;
#endif
  for (; i < length; ++i) {  // the bytes left over, or all of them
    const BYTE b = bytes[i];
    if (b == '\r') break;
    laterEsc |= b == kEsc;
    anyG |= b == 'G';
  }
  return {i, {laterEsc, anyG}};
}

CommandEnd FindCommandEnd(const BYTE* bytes, DWORD length) {
  return FindCommandEnd(bytes, length, true);  // byte by byte where the compiler has no SSE2
}

CommandLook LookAt(std::string_view command) {
  return {command.find(kEsc, 1) != std::string_view::npos, command.find('G') != std::string_view::npos};
}

CommandClass ClassifyCommand(std::string_view command) { return ClassifyCommand(command, LookAt(command)); }

CommandClass ClassifyCommand(std::string_view command, CommandLook look) {
  // Every mark starts with an ESC, so each ESC of the command is looked at once for all of them.
  std::uint32_t found = 0;  // bit per class
  if (command.empty()) return kClassGeneric;
  const auto next = [&](std::size_t from) { return look.laterEsc ? command.find(kEsc, from) : std::string_view::npos; };
  for (std::size_t k = command[0] == kEsc ? 0 : next(1); k != std::string_view::npos; k = next(k + 1)) {
    for (unsigned rows = RowsAt(kClassRows, command, k); rows != 0; rows &= rows - 1) {
      const ClassMark& m = kClassMarks[std::countr_zero(rows)];
      if (!MarkAt(command, k, m.mark)) continue;
      // An I command needs a CR after its mark.
      if (m.commandClass == kClassICommand && !CrFrom(command, k + 2)) continue;
      found |= 1u << m.commandClass;
    }
  }
  return found == 0 ? kClassGeneric : static_cast<CommandClass>(std::countr_zero(found));
}

bool CommandSetsRawData(std::string_view command) { return CommandSetsRawData(command, LookAt(command)); }

bool CommandSetsRawData(std::string_view command, CommandLook look) {
  return look.anyG && command.find("G 0 0 10") != std::string_view::npos;
}

CardEffect CardEffectOf(std::string_view command) {
  if (command.empty()) return CardEffect::None;
  for (unsigned rows = RowsAt(kEffectRows, command, 0); rows != 0; rows &= rows - 1) {
    const EffectMark& m = kEffectMarks[std::countr_zero(rows)];
    if (m.wholeCommand && command.size() != m.mark.size()) continue;
    if (MarkAt(command, 0, m.mark)) return m.effect;
  }
  return CardEffect::None;
}

}  // namespace cardmonitor
