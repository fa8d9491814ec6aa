// Paper lookup: which of the model's page sizes a settings record asks for,
// and the geometry of that page size that a job is laid out on.
#pragma once

#include "modeldesc/model_block.h"
#include "pxwin/types.h"
#include "settings/private_settings.h"

// paperKind of a PaperRecord.
constexpr LONG PAPER_KIND_USER = 0;       // the user-defined paper (dmPaperSize 256)
constexpr LONG PAPER_KIND_PAGE_SIZE = 2;  // a page size of the model

// FindPaper answers.
constexpr INT PAPER_FOUND = 0;
constexpr INT PAPER_USER_DEFINED = 1;
constexpr INT PAPER_NOT_FOUND = 2;

// The paper a record asks for, as FindPaper finds it.
struct PaperRecord {
  LONG paperKind;       // PAPER_KIND_*
  WCHAR paperName[32];  // the model's name of the paper; empty when none was found
  LONG paperWidth;      // model units (1/256 point)
  LONG paperHeight;
};

// Lower-left and upper-right corners, in model units.
struct PaperArea {
  LONG lowerLeftX;
  LONG lowerLeftY;
  LONG upperRightX;
  LONG upperRightY;
};

// A job's paper as the model describes it; every length in model units.
struct PaperGeometry {
  WCHAR paperName[32];
  CHAR optionName[32];  // the PageSize option's name, narrow
  PaperArea imageableArea;
  LONG rasterOffsetX;
  LONG rasterOffsetY;
  LONG paperWidth;
  LONG paperHeight;
  LONG turned;         // set when the page has been turned for landscape
  WORD pageSizeIndex;  // the option's position in the PageSize list
};

// The first option of the model's PageSize feature whose translation, or else
// whose name, equals `name` (each option tried for both in turn); `position`
// gets its place in the list, VOID_POSITION when there is none.
const PageSizeOptionRecord* FindPageSizeOption(const ModelData& model, const char* name,
                                               WORD& position);

// The paper number a PageSize option name stands for in the family's paper
// name table ("A4" 9, "Letter" 1 ...); 1 for a name the table lacks.
SHORT PaperNumberOfName(const char* name);

// A user-defined length in tenths of a millimetre as model units: hundredths
// of an inch, then whole points, then 1/256 point, each step truncating.
LONG TenthsMillimetreToModelUnits(WORD tenths);
// Model units as tenths of a millimetre (via whole micrometres, truncating).
LONG ModelUnitsToTenthsMillimetre(LONG units);

// Finds the model's paper for the record's dmPaperSize: PAPER_FOUND with a page
// size of the model, PAPER_USER_DEFINED for paper 256 (its size from
// customWidth and customLength), PAPER_NOT_FOUND when the record has no
// DM_PAPERSIZE or the model has no page size of that number. The name found is
// also written into dmFormName; on PAPER_NOT_FOUND nothing is written.
INT FindPaper(SettingsRecord* settings, const ModelData* model, PaperRecord* paper);

// The geometry of the paper FindPaper found: the PageSize option of its name
// gives the imageable area, the raster offsets and (for a page size) the
// measures; a user-defined paper keeps its own measures and takes the margins
// of the option. False when the model has no PageSize feature or none of that
// name, so that the caller's fallback paper applies; the geometry is then left
// as it was.
bool FillPaperGeometry(const ModelData* model, const PaperRecord* paper, PaperGeometry* geometry);
