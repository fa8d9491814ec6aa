// EngQueryLocalTime: the local time in the engine's form.
#include "pxwin/ddi.h"
#include "pxwin/kernel.h"

PXWINAPI void EngQueryLocalTime(PENG_TIME_FIELDS ptf) {
  if (ptf == nullptr) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  *ptf = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, now.wDayOfWeek};
}
