/*
 * Fills the processor ticket inside a private section from the settings stored beside it.
 * InitTicket clears and rebuilds the whole block, calling CopyTicketSettings for the values both
 * share. The latter writes only its own fields, so it can run again on a filled ticket.
 */
#include "settings/ticket.h"

#include "pxwin/gdi.h"

#include <cstring>
#include <iterator>

#include "base/text.h"

void CopyTicketSettings(PrivateSettings* priv) {
  ProcessorTicket& t = priv->ticket;
  t.ticketBindingOffset = (priv->bindingOptions & BINDING_OFFSET_ENABLED) ? priv->bindingOffset : 0;
  const bool fitted = priv->scalingMode == 1;
  // Any scalingMode other than 1 stores -1 in both sizes, so an earlier paper size cannot linger.
  t.ticketFitPaper = fitted ? static_cast<SHORT>(priv->fitPaperSize) : SHORT(-1);
  t.ticketFitPaper2 = fitted ? static_cast<SHORT>(priv->fitPaperSize2) : SHORT(-1);
  t.ticketScale = priv->scalePercent;
  const bool turned = (priv->pageFlags & PAGE_FLAG_PROCESSOR_TURN) != 0;
  t.ticketRotate = turned ? 1 : 0;
  t.ticketRotateDegrees = turned ? 180 : 0;
  t.ticketJobOffset = priv->jobOffset;
  t.ticketStampFlags = priv->stampFlags;
  t.ticketStampFont = priv->stampFont;
  t.ticketStampTextColor = priv->stampTextColor;
  t.ticketStampBackColor = priv->stampBackColor;
}

void InitTicket(PrivateSettings* priv) {
  ProcessorTicket& t = priv->ticket;
  // Has to come before every assignment: it wipes the old ticket, and fields not set below stay
  // zero.
  std::memset(&t, 0, sizeof t);
  CopyWideField(t.monitorProgram, priv->statusMonitorProgram, std::size(t.monitorProgram));
  t.ticketVersion = TICKET_VERSION;
  t.ticketSize = TICKET_SIZE;
  // Signed, as in the derivation: a poster's value is no page count.
  const SHORT pagesPerSheet = static_cast<SHORT>(priv->pagesPerSheet);
  // A stored 0xFFFC reads as -4 and gives 1, as do 0 and 1; 4 stays 4.
  t.ticketPagesPerSheet = pagesPerSheet >= 2 ? pagesPerSheet : 1;
  t.ticketReserved80 = 1;
  t.ticketReserved82 = -1;
  t.ticketReserved88 = 270;
  t.overlayRop = SRCAND;
  t.overlayScale = 100;
  t.ticketBorderLine = 1;
  t.ticketModelFlags = TICKET_MODEL_FLAG_SOURCE;
  if (priv->printerCaps & CAPS_TICKET_MODEL_FLAG) t.ticketModelFlags |= TICKET_MODEL_FLAG_CAPS12;
  t.ticketReserved428 = 1;
  t.ticketAccessories = priv->accessoriesLow;
  t.ticketReserved1000 = 1;
  CopyTicketSettings(priv);
  CopyAnsiField(t.languageMonitorName, LANGUAGE_MONITOR_NAME, sizeof t.languageMonitorName);
  t.ticketSignature = TICKET_SIGNATURE;
}
