// Laying out spooler records in the caller's buffer: the record first, then the texts and the device
// mode it points to, as the spooler hands them out. A first pass without a buffer measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace spooler {

class Packer {
 public:
  // base may be null: then only the size is counted.
  Packer(BYTE* base, std::size_t fixedSize) : base_(base), offset_(fixedSize) {}
  LPWSTR Text(const std::u16string& text);  // null for an empty optional text is the caller's choice
  BYTE* Bytes(const void* data, std::size_t size, std::size_t align);
  std::size_t size() const { return offset_; }

 private:
  BYTE* base_;
  std::size_t offset_;
};

std::u16string Wide(const std::string& utf8);
std::string Narrow(const WCHAR* text);  // null gives ""

}  // namespace spooler
