/*
 * Runs a print job on a DC through paired driver and spooler calls, and answers escapes and
 * capability queries. The flags docStarted and pageStarted enforce the order: begin a document,
 * begin and finish pages in turn, then finish or abort the document. When starting, the spooler is
 * called before the driver; when finishing, the driver goes first, so its last output comes before
 * the spooler closes the page or job. Without driveSpooler the spooler steps are skipped, as is
 * any driver function that is absent.
 */
#include "platform/engine/gdi_document.h"

#include <atomic>
#include <string>

#include "platform/engine/gdi_drawing.h"
#include "platform/engine/spooler_calls.h"
#include "win/errors.h"
#include "win/last_error.h"

namespace gdi {
namespace {

// Job numbers for DCs that run without the spooler.
std::atomic<DWORD> nextLocalJob{1};

// Null means the driver does not supply that function, so each caller tests the result before
// calling it.
template <class Fn>
Fn Driver(const DeviceContext* dc, ULONG index) {
  return FromPfn<Fn>(DriverFunction(dc, index));
}

int Refuse(DWORD error) {
  SetLastError(error);
  return SP_ERROR;
}

}  // namespace

int BeginDocument(DeviceContext* dc, const DOCINFOW* info) {
  if (dc->docStarted) return Refuse(ERROR_INVALID_PARAMETER);
  if (dc->memory) return Refuse(ERROR_INVALID_HANDLE);  // a memory DC prints nothing
  LPCWSTR name = info != nullptr && info->lpszDocName != nullptr ? info->lpszDocName : u"";
  LPCWSTR output = info != nullptr ? info->lpszOutput : nullptr;
  LPCWSTR datatype = info != nullptr && info->lpszDatatype != nullptr ? info->lpszDatatype : u"RAW";
  DWORD job = 0;
  if (dc->driveSpooler) {
    job = spooler::StartDoc(dc->printer, name, output, datatype);
    if (job == 0) return SP_ERROR;
  } else {
    // The counter is atomic, so DCs started on different threads get different numbers.
    job = nextLocalJob++;
  }
  // A writable copy, because DrvStartDoc takes a non-const string and name may point at the
  // caller's text or a literal.
  std::u16string docName = name;
  if (auto startDoc = Driver<PFN_DrvStartDoc>(dc, INDEX_DrvStartDoc)) {
    SurfaceLock lock(dc);
    // Cleared so that an older error is not blamed on the driver. If the driver fails without
    // setting one, ERROR_CAN_NOT_COMPLETE is reported instead.
    SetLastError(ERROR_SUCCESS);
    if (lock.get() == nullptr || !startDoc(lock.get(), docName.data(), job)) {
      // Read before Abort, which may overwrite the last error. The abort drops the job the spooler
      // has already opened.
      DWORD error = GetLastError();
      if (dc->driveSpooler) spooler::Abort(dc->printer);
      return Refuse(error != ERROR_SUCCESS ? error : ERROR_CAN_NOT_COMPLETE);
    }
  }
  // Set only once spooler and driver have both accepted, so after a failed start the DC can begin
  // a document again.
  dc->docStarted = true;
  dc->pageStarted = false;
  dc->jobId = job;
  return static_cast<int>(job);
}

int BeginPage(DeviceContext* dc) {
  if (!dc->docStarted || dc->pageStarted) return Refuse(ERROR_INVALID_PARAMETER);
  // A spooler refusal returns before pageStarted is set: no page is open and BeginPage may be
  // tried again.
  if (dc->driveSpooler && !spooler::StartPage(dc->printer)) return SP_ERROR;
  // The page counts as open even when the driver refuses it, so EndPage still reaches DrvSendPage
  // and the driver sees the whole sequence it expects.
  dc->pageStarted = true;
  if (auto startPage = Driver<PFN_DrvStartPage>(dc, INDEX_DrvStartPage)) {
    SurfaceLock lock(dc);
    SetLastError(ERROR_SUCCESS);
    if (lock.get() == nullptr || !startPage(lock.get())) {
      DWORD error = GetLastError();
      return Refuse(error != ERROR_SUCCESS ? error : ERROR_INVALID_PRINTER_STATE);
    }
  }
  return 1;
}

int FinishPage(DeviceContext* dc) {
  if (!dc->docStarted || !dc->pageStarted) return Refuse(ERROR_INVALID_PARAMETER);
  // Cleared before the driver is called, so a page that fails here is not sent a second time when
  // the document ends.
  dc->pageStarted = false;
  bool ok = true;
  DWORD error = ERROR_SUCCESS;
  if (auto sendPage = Driver<PFN_DrvSendPage>(dc, INDEX_DrvSendPage)) {
    SurfaceLock lock(dc);
    SetLastError(ERROR_SUCCESS);
    ok = lock.get() != nullptr && sendPage(lock.get());
    error = GetLastError();
  }
  // The test of ok comes last on purpose: the spooler's page is ended even after a driver failure,
  // and ok only decides that the first error is the one reported.
  if (dc->driveSpooler && !spooler::EndPage(dc->printer) && ok) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) return Refuse(error != ERROR_SUCCESS ? error : ERROR_CAN_NOT_COMPLETE);
  return 1;
}

// Shared ending, with flags 0 for a normal end and ED_ABORTDOC for an abort. A failing step does
// not stop the later ones; the first error is kept and returned at the end.
static int EndDocumentWith(DeviceContext* dc, FLONG flags) {
  if (!dc->docStarted) return Refuse(ERROR_INVALID_PARAMETER);
  bool ok = true;
  DWORD error = ERROR_SUCCESS;
  // A page left open is sent first, as EndDoc does on Windows; an aborted document drops it.
  if (dc->pageStarted && flags == 0 && FinishPage(dc) <= 0) {
    ok = false;
    error = GetLastError();
  }
  // Needed for the abort path, where FinishPage was not called to clear it.
  dc->pageStarted = false;
  if (auto endDoc = Driver<PFN_DrvEndDoc>(dc, INDEX_DrvEndDoc)) {
    SurfaceLock lock(dc);
    SetLastError(ERROR_SUCCESS);
    // As in FinishPage, ok is tested after the call, so the driver hears of the end even if
    // sending the last page failed.
    if ((lock.get() == nullptr || !endDoc(lock.get(), flags)) && ok) {
      ok = false;
      error = GetLastError();
    }
  }
  // Cleared even when a step failed, so the DC can take a new document.
  dc->docStarted = false;
  if (dc->driveSpooler) {
    BOOL done = flags != 0 ? spooler::Abort(dc->printer) : spooler::EndDoc(dc->printer);
    if (!done && ok) {
      ok = false;
      error = GetLastError();
    }
  }
  if (!ok) return Refuse(error != ERROR_SUCCESS ? error : ERROR_CAN_NOT_COMPLETE);
  return 1;
}

int FinishDocument(DeviceContext* dc) { return EndDocumentWith(dc, 0); }

int AbortDocument(DeviceContext* dc) { return EndDocumentWith(dc, ED_ABORTDOC); }

// Returns -1 for bad arguments or a surface that cannot be locked, otherwise the driver's own
// answer. It does not look at the document state, so escapes also work outside a job.
int Escape(DeviceContext* dc, int escape, int cjIn, LPCSTR in, int cjOut, LPSTR out) {
  if (cjIn < 0 || cjOut < 0 || (cjIn > 0 && in == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto escapeFn = Driver<PFN_DrvEscape>(dc, INDEX_DrvEscape);
  if (escapeFn == nullptr) return 0;  // the driver supports no escapes
  SurfaceLock lock(dc);
  if (lock.get() == nullptr) return -1;
  return static_cast<int>(escapeFn(lock.get(), static_cast<ULONG>(escape), static_cast<ULONG>(cjIn),
                                   const_cast<char*>(in), static_cast<ULONG>(cjOut), out));
}

// Answers from the GDIINFO held in the DC without calling the driver. An unlisted index gives 0,
// which a caller cannot tell from a real value of 0.
int DeviceCaps(const DeviceContext* dc, int index) {
  const GDIINFO& g = dc->caps;
  switch (index) {
    case DRIVERVERSION:
      return static_cast<int>(g.ulVersion);
    case TECHNOLOGY:
      return static_cast<int>(g.ulTechnology);
    case HORZSIZE:
      return static_cast<int>(g.ulHorzSize);
    case VERTSIZE:
      return static_cast<int>(g.ulVertSize);
    case HORZRES:
      return static_cast<int>(g.ulHorzRes);
    case VERTRES:
      return static_cast<int>(g.ulVertRes);
    case BITSPIXEL:
      return static_cast<int>(g.cBitsPixel);
    case PLANES:
      return static_cast<int>(g.cPlanes);
    case NUMCOLORS:
      return static_cast<int>(g.ulNumColors);
    case TEXTCAPS:
      return static_cast<int>(g.flTextCaps);
    case RASTERCAPS:
      // Fixed at 0x2A01 for every DC instead of being read from the driver's caps.
      return 0x0001 | 0x0200 | 0x0800 | 0x2000;  // bit blits, DIBs to the device, stretching
    case ASPECTX:
      return static_cast<int>(g.ulAspectX);
    case ASPECTY:
      return static_cast<int>(g.ulAspectY);
    case ASPECTXY:
      return static_cast<int>(g.ulAspectXY);
    case LOGPIXELSX:
      return static_cast<int>(g.ulLogPixelsX);
    case LOGPIXELSY:
      return static_cast<int>(g.ulLogPixelsY);
    case PHYSICALWIDTH:
      return static_cast<int>(g.szlPhysSize.cx);
    case PHYSICALHEIGHT:
      return static_cast<int>(g.szlPhysSize.cy);
    case PHYSICALOFFSETX:
      return static_cast<int>(g.ptlPhysOffset.x);
    case PHYSICALOFFSETY:
      return static_cast<int>(g.ptlPhysOffset.y);
    default:
      return 0;
  }
}

}  // namespace gdi
