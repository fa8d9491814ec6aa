// A print job as the graphics engine and the spooler run one: the spooler's
// job around the driver's document, the pages, and each page's bands.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/device_session.h"
#include "host/display_list.h"
#include "host/graphics_driver.h"

// Called before each page with its number (from 1) and the number of pages.
using PageProgress = std::function<void(std::size_t page, std::size_t pages)>;

// The pages' geometry on a device, from its GDIINFO.
PageGeometry GeometryOf(const GDIINFO& info);

// Prints the document on the device, whose output goes to `printer`, into
// `outputFile`: StartDocPrinterW; DrvEnableSurface; DrvStartDoc with the
// document's title; for each page DrvStartPage, then the page drawn band by
// band (DrvStartBanding, DrvNextBand) or whole (DrvSendPage); DrvEndDoc;
// EndDocPrinter. Throws HostError when any step fails; the job is then
// cancelled and the output file left as it was.
void PrintDocument(const GraphicsDriver& driver, const EnabledDevice& device, HANDLE printer, const Document& document,
                   const std::u16string& outputFile, const PageProgress& progress);
// The same with the pages printed in `order` (indices into the document's
// pages, each as often as it appears), as a print processor hands them on;
// the progress counts the entries of `order`.
void PrintDocument(const GraphicsDriver& driver, const EnabledDevice& device, HANDLE printer, const Document& document,
                   const std::vector<std::size_t>& order, const std::u16string& outputFile,
                   const PageProgress& progress);
