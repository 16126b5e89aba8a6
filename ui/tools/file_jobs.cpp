// The special jobs that carry a file the dialog reads itself.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/command_file_lines.h"
#include "common/model_numbers.h"
#include "common/printer_commands.h"
#include "ui/channel/raw_job_sender.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"
#include "ui/tools/device_sheet_state.h"
#include "ui/tools/file_dialogs.h"
#include "win/files.h"
#include "win/kernel_objects.h"
#include "win/spooler.h"
#include "win/user.h"

namespace cardprops {
namespace {

constexpr DWORD kChunkBytes = 4096;
// Far beyond any firmware image or print file; a larger file is refused before anything is sent.
constexpr DWORD kMostFileBytes = 256u << 20;

void Warn(UINT textId, UINT icon) { ShowMessage(kStringCaption, textId, MB_OK | icon); }

// Reads the whole file, with the message of the step that fails.
bool ReadWholeFile(const card::WideString& path, std::string* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Warn(text::kErrorOpeningFile, MB_ICONERROR | MB_SETFOREGROUND);
    return false;
  }
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  bool ok = size != INVALID_FILE_SIZE && high == 0;
  if (!ok) Warn(text::kNoFileSize, MB_ICONERROR);
  if (ok && size > kMostFileBytes) {
    Warn(text::kNoMemory, MB_ICONWARNING | MB_TOPMOST);
    ok = false;
  }
  if (ok) {
    bytes->assign(size, '\0');
    DWORD total = 0;
    while (ok && total < size) {
      DWORD got = 0;
      ok = ReadFile(file, bytes->data() + total, std::min(size - total, kChunkBytes), &got, nullptr) != FALSE && got > 0;
      total += got;
    }
    if (!ok) Warn(text::kErrorReadingFile, MB_ICONWARNING | MB_SETFOREGROUND);
  }
  CloseHandle(file);
  return ok;
}

// Offers the bytes again until the spooler has taken them all; false when a write fails or takes nothing.
bool WriteAll(HANDLE printer, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD taken = 0;
    DWORD offer = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kChunkBytes));
    if (!WritePrinter(printer, const_cast<char*>(bytes.data()), offer, &taken) || taken == 0) return false;
    bytes.remove_prefix(std::min<std::size_t>(taken, bytes.size()));
  }
  return true;
}

// Runs a special job on the printer named by the settings record; `write` writes its data.
template <typename Write>
bool RunJob(const WCHAR* documentName, Write write) {
  const PRINTER_INFO_2W* record = DeviceRecord();
  if (record == nullptr || record->pDevMode == nullptr) return false;
  const WCHAR* field = record->pDevMode->dmDeviceName;
  std::size_t length = 0;
  while (length < CCHDEVICENAME && field[length] != 0) ++length;
  card::WideString name(field, length);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
  card::WideString document(documentName);
  card::WideString datatype = WSTR("RAW");
  DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
  bool ok = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info)) != 0;
  if (ok) {
    StartPagePrinter(printer);
    ok = write(printer);
    EndPagePrinter(printer);
    EndDocPrinter(printer);
  }
  ClosePrinter(printer);
  return ok;
}

}  // namespace

bool FirmwareHeaderFits(const std::string& header) {
  if (header.size() < 14) return false;
  std::string type = header.substr(8, 6);
  type.resize(std::strlen(type.c_str()));
  return type.find(card::kTwoSidedModelNumber) != std::string::npos;
}

bool FirmwareJob(const card::WideString& path) {
  std::string image;
  if (!ReadWholeFile(path, &image)) return false;
  return RunJob(kFirmwareJob, [&](HANDLE printer) {
    auto size = static_cast<std::uint32_t>(image.size());
    std::string header = "\x1b" "DC ";
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<char>((size >> shift) & 0xFF));
    // The check byte of this form is always 0xFF: the printer does not check it.
    std::string trailer = {static_cast<char>(0xFF), card::kCr};
    return WriteAll(printer, header) && WriteAll(printer, image) && WriteAll(printer, trailer);
  });
}

bool RawFileJob(const card::WideString& path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  return RunJob(kSendFileJob, [&](HANDLE printer) { return WriteAll(printer, bytes); });
}

bool CommandFileJob(const card::WideString& path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  std::vector<std::string> commands;
  std::size_t tooLong = 0;
  if (!card::SplitCommandFile(bytes, &commands, &tooLong)) {
    Warn(text::kCommandLineTooLong, MB_ICONWARNING | MB_TOPMOST);
    return false;
  }
  return RunJob(kCommandFileJob, [&](HANDLE printer) {
    for (const std::string& command : commands) {
      DWORD taken = 0;
      if (!WritePrinter(printer, const_cast<char*>(command.data()), static_cast<DWORD>(command.size()), &taken) ||
          taken != command.size()) {
        Warn(text::kErrorWritingPrinter, MB_ICONWARNING | MB_TOPMOST);
        return false;
      }
    }
    return true;
  });
}

}  // namespace cardprops
