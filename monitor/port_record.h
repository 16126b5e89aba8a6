// The record the monitor keeps for each open port, and the parser state inside it.
#pragma once

#include <cstddef>

#include "win/monitor.h"
#include "win/types.h"

namespace cardmonitor {

// PortRecord::flags
inline constexpr DWORD kJobActive = 0x1;    // a print job holds the port
inline constexpr DWORD kPortStarted = 0x40; // a job has started here once; WritePort passes nothing before

// StreamState::dataMode
inline constexpr DWORD kCommandMode = 0;
inline constexpr DWORD kColourData = 1;
inline constexpr DWORD kMonoData = 2;
// A command too long for the carry or the command buffer, passed through unchanged up to its CR.
inline constexpr DWORD kOverlongCommand = 3;

// PortRecord::portKind, from the port name (capital letters, as the port monitor names the ports)
inline constexpr BYTE kOtherPort = 0;
inline constexpr BYTE kUsbPort = 1;   // "USB..."
inline constexpr BYTE kFilePort = 2;  // "FILE..."

// PortRecord::blockType
inline constexpr DWORD kColourBlock = 1;
inline constexpr DWORD kMonoBlock = 2;

// Classes of passed commands; each has its own wait before the printer is asked.
enum CommandClass : DWORD {
  kClassNone = 0,  // nothing passed since the port opened or since a cancel flush
  kClassGeneric = 1,
  kClassDataBlock = 2,
  kClassICommand = 3,
  kClassEncode = 4,
  kClassAmpersandR = 5,
  kClassMCommand = 6,
  kClassCardMove = 7,
};

inline constexpr DWORD kCarrySize = 64;
// At most this much of an offered buffer is looked at per call; the spooler offers the rest again.
inline constexpr DWORD kMaxBytesPerWrite = 4096;
inline constexpr DWORD kColourDots = 1024 * 640;     // compressed colour block, in dots
inline constexpr DWORD kColourRawBytes = 1024 * 432; // uncompressed colour block, in bytes
inline constexpr DWORD kMonoBytes = 1024 * 640 / 8;  // monochrome block, in data bytes

struct StreamState {
  DWORD dataMode;
  DWORD colourCount;
  DWORD monoCount;
  DWORD literalPending;
  DWORD splitPending;
  DWORD lastClass;
  DWORD inFlight;
  DWORD carryLength;
  BYTE carry[kCarrySize];
};
static_assert(sizeof(StreamState) == 8 * 4 + 64);
static_assert(offsetof(StreamState, dataMode) == 0);
static_assert(offsetof(StreamState, colourCount) == 4);
static_assert(offsetof(StreamState, monoCount) == 8);
static_assert(offsetof(StreamState, literalPending) == 12);
static_assert(offsetof(StreamState, splitPending) == 16);
static_assert(offsetof(StreamState, lastClass) == 20);
static_assert(offsetof(StreamState, inFlight) == 24);
static_assert(offsetof(StreamState, carryLength) == 28);
static_assert(offsetof(StreamState, carry) == 32);

struct PortRecord {
  PortRecord* next;
  LPWSTR portName;  // characters stored right behind the record
  DWORD flags;
  LPWSTR printerName;  // owned copy
  DWORD jobId;
  volatile LONG jobBusy;  // written only with InterlockedExchange
  BOOL jobAborted;
  HANDLE lowerPort;
  HANDLE printer;
  BOOL writeHold;
  BOOL jobDataSeen;
  StreamState stream;
  HANDLE lowRibbonAlert;
  BOOL uncountedRibbon;
  DWORD blockType;
  BOOL rawData;
  HANDLE clientToken;
  BYTE readyMode;
  BYTE portKind;  // set once when the record is made: the write path asks on every call
  MONITOR lowerMonitor;
  // What the printer holds of the job so far; a job that ends with either set spoiled its card.
  BOOL cardOpen;       // a card was taken or printed on and has not left the printer since
  DWORD restLength;    // bytes of a command the port took only in part, sent before anything else
  BYTE rest[kMaxBytesPerWrite];
};
static_assert(offsetof(PortRecord, next) == 0);
static_assert(offsetof(PortRecord, portName) == 8);
static_assert(offsetof(PortRecord, flags) == 16);
static_assert(offsetof(PortRecord, printerName) == 24);
static_assert(offsetof(PortRecord, jobId) == 32);
static_assert(offsetof(PortRecord, jobBusy) == 36);
static_assert(offsetof(PortRecord, jobAborted) == 40);
static_assert(offsetof(PortRecord, lowerPort) == 48);
static_assert(offsetof(PortRecord, printer) == 56);
static_assert(offsetof(PortRecord, writeHold) == 64);
static_assert(offsetof(PortRecord, jobDataSeen) == 68);
static_assert(offsetof(PortRecord, stream) == 72);
static_assert(offsetof(PortRecord, lowRibbonAlert) == 168);
static_assert(offsetof(PortRecord, uncountedRibbon) == 176);
static_assert(offsetof(PortRecord, blockType) == 180);
static_assert(offsetof(PortRecord, rawData) == 184);
static_assert(offsetof(PortRecord, clientToken) == 192);
static_assert(offsetof(PortRecord, readyMode) == 200);
static_assert(offsetof(PortRecord, portKind) == 201);
static_assert(offsetof(PortRecord, lowerMonitor) == 208);
static_assert(offsetof(PortRecord, cardOpen) == 208 + sizeof(MONITOR));
static_assert(offsetof(PortRecord, restLength) == 212 + sizeof(MONITOR));
static_assert(offsetof(PortRecord, rest) == 216 + sizeof(MONITOR));
static_assert(sizeof(PortRecord) == 216 + sizeof(MONITOR) + kMaxBytesPerWrite);

// Port kind tests used across the monitor.
inline bool IsUsbPort(const PortRecord* record) { return record != nullptr && record->portKind == kUsbPort; }
inline bool IsFilePort(const PortRecord* record) { return record != nullptr && record->portKind == kFilePort; }

}  // namespace cardmonitor
