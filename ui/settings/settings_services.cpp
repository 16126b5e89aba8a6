/*
 * Answers the print system's questions about the driver: what settings a document starts with, how
 * large a record is, what the printer can do and whether its data file opens.
 * DocumentPropertiesWithoutSheet checks the caller's buffers, lets DocumentProperties fill the
 * record, then may correct its ribbon and encoder from the printer and write them back.
 * State().sharedSettings links the calls: once it is filled, a call with an input record takes the
 * private settings from there instead of from the spooler.
 */
#include "ui/settings/settings_services.h"

#include <algorithm>
#include <cstring>

#include "common/card_settings.h"
#include "common/ribbon_tables.h"
#include "common/settings_defaults.h"
#include "ui/channel/printer_channel.h"
#include "ui/message_box.h"
#include "ui/process_state.h"
#include "ui/settings/printer_records.h"
#include "ui/settings/ribbon_detection.h"
#include "win/debug_output.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/kernel_objects.h"
#include "win/last_error.h"
#include "win/strings.h"
#include "win/user.h"
#include "common/wide_string.h"

namespace cardprops {

namespace {

inline constexpr DWORD kDefaultFields = 0x07805F03;

// A field is there only when dmSize covers its last byte: dmOrientation is 2 bytes at offset 76,
// so dmSize must be at least 78.
bool Has(const DEVMODEW& record, std::size_t offset, std::size_t size) { return record.dmSize >= offset + size; }

// The record's orientation when it holds the field (a short record stops before it), else 0.
SHORT OrientationOf(const DEVMODEW* record) {
  if (record == nullptr || !Has(*record, offsetof(DEVMODEW, dmOrientation), sizeof(SHORT))) return 0;
  return record->dmOrientation;
}

void FillSharedFrom(const card::CardSettings& settings) {
  if (!SharedSettingsFilled()) State().sharedSettings = settings;
}

std::size_t WriteText(void* output, UINT id) {
  card::WideString text = LoadText(id, 31);
  if (output != nullptr) std::memcpy(output, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return text.size();
}

void WritePoint(void* output, LONG x, LONG y) {
  if (output == nullptr) return;
  POINT point{x, y};
  std::memcpy(output, &point, sizeof(point));
}

void WriteWord(void* output, WORD value) {
  if (output != nullptr) std::memcpy(output, &value, sizeof(value));
}

// An input record of a size the driver does not know at all.
bool ForeignRecordSize(const DEVMODEW& record) {
  // One matching size is enough to be accepted, so a record with the driver's public size passes
  // whatever its dmDriverExtra is.
  return record.dmSize != card::kPublicSize && record.dmDriverExtra != card::kPrivateSize &&
         record.dmSize != card::kRecordSize;
}

}  // namespace

// Mode 0 only asks for the size. Otherwise the record is the input's public part with the shared
// settings when both exist, else the printer's stored record with a few input fields laid over it.
LONG DocumentProperties(HWND window, HANDLE printer, DEVMODEW* output, DEVMODEW* input, DWORD mode) {
  if (mode == 0) return static_cast<LONG>(card::kRecordSize);
  if ((mode & DM_IN_PROMPT) != 0) {
    MessageBoxW(window, LoadText(text::kDocumentPropertiesText).c_str(),
                LoadText(text::kDocumentPropertiesCaption).c_str(), MB_OK);
  }
  if ((mode & DM_OUT_BUFFER) == 0 || output == nullptr) return 1;
  auto* out = reinterpret_cast<card::CardDevmode*>(output);
  if (SharedSettingsFilled() && input != nullptr) {
    // The input's public part (as much of it as it has) with the process's settings behind it.
    card::CardDevmode merged = CompleteRecord(*input, State().sharedSettings);
    merged.settings = State().sharedSettings;
    *out = merged;
    return 1;
  }
  // Taken before the stored record is copied out: callers often pass one buffer as both input and output.
  DEVMODEW fromInput{};
  bool takeInput = (mode & DM_IN_BUFFER) != 0 && input != nullptr;
  // The copy starts zeroed and takes no more than dmSize bytes, so the Has tests below still see
  // how short the input was.
  if (takeInput) std::memcpy(&fromInput, input, std::min<std::size_t>(input->dmSize, sizeof(DEVMODEW)));
  StoredPrinter stored;
  // When this fails, output keeps what the caller had in it, apart from the input fields copied
  // below.
  if (ReadStoredPrinter(printer, &stored)) {
    card::CardSettings& settings = stored.record.settings;
    // A non-zero manualRibbon decides the ribbon type, in the copy and in the shared settings,
    // even when those were filled before.
    if (settings.manualRibbon != 0) {
      settings.ribbonType = card::RibbonTypeOfManual(settings.manualRibbon);
      State().sharedSettings.ribbonType = settings.ribbonType;
    }
    *out = stored.record;
    FillSharedFrom(settings);
  }
  if (takeInput) {
    const DEVMODEW& in = fromInput;
    if (Has(in, offsetof(DEVMODEW, dmOrientation), sizeof(SHORT))) out->dm.dmOrientation = in.dmOrientation;
    if (Has(in, offsetof(DEVMODEW, dmCopies), sizeof(SHORT))) out->dm.dmCopies = in.dmCopies;
    if (Has(in, offsetof(DEVMODEW, dmPaperWidth), sizeof(SHORT)) && (in.dmFields & DM_PAPERSIZE) != 0) {
      out->dm.dmPaperWidth = in.dmPaperWidth;
      out->dm.dmPaperLength = in.dmPaperLength;
    }
  }
  return 1;
}

LONG DocumentPropertiesWithoutSheet(DOCUMENTPROPERTYHEADER* header) {
  if (header->hPrinter != nullptr) SetChannelPrinter(header->hPrinter);
  // Read before cbOut is overwritten with the size of a full record, which the caller gets back on
  // every path.
  DWORD room = header->cbOut;
  header->cbOut = card::kRecordSize;
  if (header->fMode == 0 || header->pdmOut == nullptr) return static_cast<LONG>(card::kRecordSize);
  if (header->pdmIn != nullptr && ForeignRecordSize(*header->pdmIn)) return -1;
  DWORD mode = header->fMode;
  if ((mode & (DM_OUT_BUFFER | DM_OUT_DEFAULT)) == 0 || (mode & DM_NOPERMISSION) != 0) return 1;
  // A whole record is written: an output buffer the caller says is smaller is refused, not overrun (a size of
  // 0 says nothing, and the size the caller was told is assumed).
  if ((mode & DM_OUT_BUFFER) != 0 && room != 0 && room < card::kRecordSize) return -1;

  // Noted first, because the call below may itself fill the shared settings and the first use
  // could then not be told from later ones.
  bool wasFilled = SharedSettingsFilled();
  DocumentProperties(nullptr, header->hPrinter, header->pdmOut, header->pdmIn, mode);

  card::WideString printerName = header->pszPrinterName == nullptr ? WSTR("") : header->pszPrinterName;
  RibbonAnswers answers;
  bool changed = false;
  auto* out = reinterpret_cast<card::CardDevmode*>(header->pdmOut);
  // Read after the call, so a manualRibbon just loaded from the stored record counts.
  bool manual = State().sharedSettings.manualRibbon != 0;
  // The printer is asked only when the settings were not filled before and there is no manual
  // ribbon. With a manual ribbon nothing is sent and the encoder counts as present. In the
  // remaining case changed stays false and the record goes back as it is.
  if (!wasFilled && !manual) {
    QueryRibbonAndEncoder(printerName, &answers);
    changed = answers.answered;
  } else if (manual) {
    answers.encoderPresent = true;
    changed = out->settings.encoder.present != 1;
  }
  // Corrections are made for a plain output request only; a mode with a further bit, such as
  // DM_IN_BUFFER, stops here.
  if (mode != DM_OUT_BUFFER) return 1;
  WORD encoder = answers.encoderPresent ? 1 : 0;
  // Example: ribbon 15 and no encoder found, against a record with ribbon 15 and encoder 0, needs
  // no write.
  if ((answers.detectedRibbon == out->settings.ribbonType && encoder == out->settings.encoder.present) || !changed) {
    return 1;
  }
  // With a manual ribbon detectedRibbon still has its initial 15, as the printer was not asked, so
  // it must not replace the type.
  if (!manual) out->settings.ribbonType = answers.detectedRibbon;
  out->settings.encoder.present = encoder;
  StoredPrinter stored;
  if (ReadStoredPrinter(header->hPrinter, &stored)) {
    // Starts from the stored record, not the caller's buffer, so only ribbon and encoder change in
    // what the printer keeps.
    card::CardDevmode record = stored.record;
    if (!manual) {
      record.settings.ribbonType = answers.detectedRibbon;
      State().sharedSettings.ribbonType = answers.detectedRibbon;
    }
    record.settings.encoder.present = encoder;
    State().sharedSettings.encoder.present = encoder;
    WriteStoredRecord(header->hPrinter, stored, record);
  }
  return 1;
}

LONG AdvancedDocumentProperties(HWND window) {
  MessageBoxW(window, LoadText(text::kAdvancedText).c_str(), LoadText(text::kAdvancedCaption).c_str(), MB_OK);
  return static_cast<LONG>(card::kPrivateSize);
}

BOOL PrinterPropertiesMessage(HWND window) {
  MessageBoxW(window, LoadText(text::kPrinterPropertiesText).c_str(), LoadText(text::kPrinterPropertiesCaption).c_str(),
              MB_OK);
  return TRUE;
}

// needed brings the buffer size in and, when that is too small or output is null, takes the
// required size out. Modes other than CDM_DRIVER_DEFAULT return 2 and touch nothing.
BOOL ConvertDevMode(LPWSTR printerName, DEVMODEW* output, LONG* needed, DWORD mode) {
  if (needed == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (mode != CDM_DRIVER_DEFAULT) return 2;
  if (output == nullptr || *needed < static_cast<LONG>(card::kRecordSize)) {
    *needed = static_cast<LONG>(card::kRecordSize);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  HANDLE printer = nullptr;
  DriverPaths paths;
  if (printerName != nullptr && OpenPrinterW(printerName, &printer, nullptr)) {
    ReadDriverPaths(printer, &paths);
    ClosePrinter(printer);
  }
  // A printer that does not open leaves dataFile empty; the call then returns TRUE with output
  // unchanged.
  if (paths.dataFile.empty()) return TRUE;
  HANDLE file = CreateFileW(paths.dataFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TRUE;
  if (GetFileSize(file, nullptr) != INVALID_FILE_SIZE) {
    auto* out = reinterpret_cast<card::CardDevmode*>(output);
    out->dm = card::DefaultPublicDevmode();
    DWORD read = 0;
    ReadFile(file, &out->settings, card::kPrivateSize, &read, nullptr);
  }
  CloseHandle(file);
  return TRUE;
}

// With a null output only the return value is given, so a caller can ask for the number of entries
// first and fetch them with a second call.
DWORD DeviceCapabilities(WORD capability, void* output, const DEVMODEW* record) {
  switch (capability) {
    case DC_FIELDS: return kDefaultFields;
    case DC_PAPERS: WriteWord(output, 258); return 1;
    case DC_PAPERSIZE:
      // Sizes are in tenths of a millimetre: 541 by 866 is 54.1 by 86.6 mm. A missing or short
      // record gives orientation 0 and so the portrait size.
      if (OrientationOf(record) == DMORIENT_LANDSCAPE) {
        WritePoint(output, 866, 541);
      } else {
        WritePoint(output, 541, 866);
      }
      return 1;
    case DC_MINEXTENT: WritePoint(output, 1, 1); return 0;
    case DC_MAXEXTENT:
      if (record != nullptr) {
        if (OrientationOf(record) == DMORIENT_PORTRAIT) {
          WritePoint(output, 541, 866);
        } else {
          WritePoint(output, 866, 541);
        }
      }
      return 0;
    case DC_BINS: WriteWord(output, 256); return 1;
    case DC_DUPLEX: return 1;
    case DC_SIZE: return card::kPublicSize;
    case DC_EXTRA: return card::kPrivateSize;
    case DC_VERSION: return 0x0401;
    case DC_DRIVER: return 1;
    case DC_BINNAMES: WriteText(output, text::kBinName); return 1;
    case DC_ENUMRESOLUTIONS:
      if (output != nullptr) {
        LONG pair[2] = {300, 300};
        std::memcpy(output, pair, sizeof(pair));
      }
      return 1;
    case DC_FILEDEPENDENCIES: return 0;
    case DC_TRUETYPE: return 1;
    case DC_PAPERNAMES: WriteText(output, text::kPaperName); return 1;
    // Degrees by which landscape is turned from portrait.
    case DC_ORIENTATION: return 90;
    case DC_COPIES: return 999;
    case DC_BINADJUST: return 0;
    case DC_MEDIAREADY: WriteText(output, text::kPaperName); return 1;
    case DC_STAPLE: return 0;
    case DC_COLORDEVICE: return 1;
    default: return GDI_ERROR;  // DC_EMF_COMPLIANT to DC_PRINTERMEM, DC_PRINTRATEPPM and every unknown question
  }
}

// On initialisation, tests that the driver's data file can be opened, without reading it. FALSE
// means the driver information or the file could not be had; a printer that does not open still
// gives TRUE.
BOOL PrinterEvent(LPWSTR printerName, INT event) {
  if (event != PRINTER_EVENT_INITIALIZE) return TRUE;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (printerName == nullptr || !OpenPrinterW(printerName, &printer, &defaults)) return TRUE;
  DriverPaths paths;
  bool haveDriver = ReadDriverPaths(printer, &paths);
  ClosePrinter(printer);
  if (haveDriver) OutputDebugStringA("Get Default file name OK\r\n");
  HANDLE file = haveDriver ? CreateFileW(paths.dataFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr)
                           : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    OutputDebugStringA("Default file Open fail\r\n");
    return FALSE;
  }
  CloseHandle(file);
  return TRUE;
}

}  // namespace cardprops
