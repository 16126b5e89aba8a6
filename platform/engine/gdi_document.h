// Documents and pages of a printer DC: the driver's document calls and the spooler job beside them.
#pragma once

#include "platform/engine/device_context.h"

namespace gdi {

int BeginDocument(DeviceContext* dc, const DOCINFOW* info);  // the job id, or SP_ERROR
int BeginPage(DeviceContext* dc);
int FinishPage(DeviceContext* dc);
int FinishDocument(DeviceContext* dc);
int AbortDocument(DeviceContext* dc);
int Escape(DeviceContext* dc, int escape, int cjIn, LPCSTR in, int cjOut, LPSTR out);
int DeviceCaps(const DeviceContext* dc, int index);

}  // namespace gdi
