// The 2848-byte settings record: the public DEVMODEW followed by the driver's
// private section, whose last 1032 bytes are the processor ticket read by the
// print processor and the language monitor. Both driver libraries and the
// companion programs rely on this layout byte for byte.
#pragma once

#include <cstddef>

#include "pxwin/devmode.h"
#include "pxwin/types.h"

constexpr WORD SETTINGS_DRIVER_VERSION = 345;
// The size of a DEVMODEW whose dmSpecVersion is 0x401. With the private section it makes 220 +
// 2628 = 2848. dmSize and dmDriverExtra are WORDs, so neither part can grow past 65535 bytes.
constexpr WORD SETTINGS_PUBLIC_SIZE = 220;
constexpr WORD SETTINGS_PRIVATE_SIZE = 2628;
constexpr WORD SETTINGS_RECORD_SIZE = 2848;
constexpr WORD TICKET_SIZE = 1032;
constexpr WORD TICKET_VERSION = 6;
// Stored low byte first, so the bytes in a record are 50 52 49 56, the letters in reading order.
// TICKET_SIGNATURE works the same way.
constexpr DWORD PRIV_SIGNATURE = 0x56495250;    // "PRIV"
constexpr DWORD TICKET_SIGNATURE = 0x43534F45;  // "EOSC"
// Twelve characters and a NUL take 13 of the 20 bytes in languageMonitorName.
constexpr char LANGUAGE_MONITOR_NAME[] = "PXLMON08.DLL";
// macroId is a DWORD and can hold far more than this limit of 32767, so the type does not enforce
// it.
constexpr DWORD MACRO_ID_MAX = 0x7FFF;

// privFlags
constexpr DWORD PRIV_FLAG_LANGUAGE_LEVEL2 = 1u << 6;
constexpr DWORD PRIV_FLAG_PRINTER_FONTS = 1u << 7;
constexpr DWORD PRIV_FLAG_LANDSCAPE_MINUS90 = 1u << 9;
constexpr DWORD PRIV_FLAG_ALWAYS = 1u << 13;
constexpr DWORD PRIV_FLAG_TT_OUTLINES = 1u << 15;
// Bits 16 and 17 do not fit in a WORD, so privFlags has to be copied and masked as a full DWORD.
constexpr DWORD PRIV_FLAG_TT_BITMAPS = 1u << 16;
constexpr DWORD PRIV_FLAG_BOTTOM_UP = 1u << 17;

// printerCaps
constexpr WORD CAPS_300DPI_ONLY = 1u << 1;
constexpr WORD CAPS_ERROR_PRINT = 1u << 5;
constexpr WORD CAPS_SOURCE_EACH_PAGE = 1u << 7;
// Separate from bit 9 of duplexFlags: ApplyDuplexUnit keeps that one in step with the model number
// and leaves printerCaps alone.
constexpr WORD CAPS_DUPLEX_UNIT = 1u << 11;
constexpr WORD CAPS_TICKET_MODEL_FLAG = 1u << 12;
constexpr WORD CAPS_A4_RIGHT_MARGIN = 1u << 13;
constexpr WORD CAPS_PJL = 1u << 15;

// duplexFlags: binding in the low byte
constexpr WORD DUPLEX_FLAG_REQUESTED = 1u << 8;
// Follows from the model number, not from a user's choice: ApplyDuplexUnit sets or clears it and
// keeps the other bits. The operator ~ widens the WORD to int, hence the cast back to WORD where
// the bit is cleared.
constexpr WORD DUPLEX_FLAG_PRINTER_DUPLEXES = 1u << 9;

// bindingOptions
constexpr BYTE BINDING_OFFSET_IN_INCHES = 1u << 0;
// Independent of the unit bit: 3 is an offset switched on and given in inches, while 1 only names
// the unit.
constexpr BYTE BINDING_OFFSET_ENABLED = 1u << 1;

// stampFlags
constexpr DWORD STAMP_FLAG_BOTTOM = 1u << 2;
constexpr DWORD STAMP_FLAG_OPAQUE = 1u << 3;
constexpr DWORD STAMP_FLAG_LOCALIZED_FORMATS = 1u << 6;
constexpr DWORD STAMP_FLAG_PRINTED = 1u << 7;

// pageFlags
constexpr BYTE PAGE_FLAG_TURN = 1u << 0;
constexpr BYTE PAGE_FLAG_PROCESSOR_TURN = 1u << 1;

// sourceFlags
constexpr WORD SOURCE_FLAG_SLEEP_OFF = 1u << 0;         // the Device Options offer Sleep Off
constexpr WORD SOURCE_FLAG_KEEP_MACRO_ITEM = 1u << 1;   // the macro item stays in the function list
constexpr WORD SOURCE_FLAG_JAPANESE_PROPORTIONAL = 1u << 3;
// Bits 0 to 3 are all in use, although bit 3 is listed before this one. A new flag needs a bit
// other than 0 to 3, 9 and 15.
constexpr WORD SOURCE_FLAG_NO_TICKET_JOB_NAME = 1u << 2;
constexpr WORD SOURCE_FLAG_FIRST_SHEET = 1u << 9;
constexpr WORD SOURCE_FLAG_MP_TRAY = 1u << 15;

// macroFlags
constexpr BYTE MACRO_FLAG_END_PERMANENT = 1u << 0;  // chooses the end command of a saved macro
constexpr BYTE MACRO_FLAG_SAVE = 1u << 1;           // save the job's first page
// Has no effect without MACRO_FLAG_RUN: 0x20 runs the macro at the page end, 0x24 at the page
// start, and 0x34 at the start of macroPage only.
constexpr BYTE MACRO_FLAG_RUN_AT_START = 1u << 2;   // with bit 5: run at the page start, else at its end
constexpr BYTE MACRO_FLAG_ONE_PAGE = 1u << 4;       // run only on macroPage
constexpr BYTE MACRO_FLAG_RUN = 1u << 5;            // run a stored macro on the pages
constexpr BYTE MACRO_FLAG_SAVING = 1u << 7;         // this page is being saved (set at device enable)

// holdMode: the type in bits 0..2
constexpr WORD HOLD_FLAG_REQUESTED = 1u << 8;
constexpr WORD HOLD_FLAG_NAMES = 1u << 9;
// A requested secure job with names is 0x0301; masked with 0x7 it gives 1, HOLD_TYPE_SECURE.
// Values 4 to 7 also pass the mask but have no type here.
constexpr WORD HOLD_TYPE_MASK = 0x7;
// Zero is a real type, so the type bits alone cannot say whether a hold is wanted;
// HOLD_FLAG_REQUESTED says it.
constexpr WORD HOLD_TYPE_REPRINT = 0;
constexpr WORD HOLD_TYPE_SECURE = 1;
constexpr WORD HOLD_TYPE_PUBLIC = 2;
constexpr WORD HOLD_TYPE_PROOF = 3;
// holdPin without a PIN.
constexpr WORD NO_HOLD_PIN = 0xFFFF;

// collateFlags
constexpr BYTE COLLATE_FLAG_PRINTER_CAN = 1u << 0;
// Ability and use are separate bits: 0x01 is a printer that can collate but is not doing so for
// this job, 0x81 one that does.
constexpr BYTE COLLATE_FLAG_PRINTER_DOES = 1u << 7;

// ticketModelFlags
constexpr BYTE TICKET_MODEL_FLAG_CAPS12 = 1u << 0;
constexpr BYTE TICKET_MODEL_FLAG_SOURCE = 1u << 6;

// grayFlags
constexpr BYTE GRAY_FLAG_GRAY_SURFACE = 1u << 0;

// The derived block at the end of the private section (offsets from its start).
struct ProcessorTicket {
  // DeriveTicket recomputes this block from the settings in front of it, so a value changed only
  // here lasts no longer than the next derivation. Change the setting it comes from instead.
  WCHAR monitorProgram[32];
  WORD ticketVersion;
  WORD ticketSize;
  WORD ticketDuplexFlags;
  WORD ticketBindingOffset;
  // A LONG where pagesPerSheet is a WORD, so the value has to be assigned; copying four bytes from
  // there would pull in tonerSave as the upper half.
  LONG ticketPagesPerSheet;
  BYTE ticketReserved76[2];
  BYTE processorCollates;
  BYTE processorCopies;
  WORD ticketReserved80;   // 1
  SHORT ticketReserved82;  // -1
  // The named padding members take up the space between the fields in use, so the compiler inserts
  // none of its own and each byte of the record belongs to a member.
  BYTE padding84[3];
  BYTE ticketMonitorRequest;  // non-zero asks for the monitor program
  DWORD ticketReserved88;     // 270
  DWORD overlayFlags;
  CHAR overlayText[32];
  BYTE ticketReserved128[12];
  LOGFONTW overlayFont;
  DWORD overlayDarkness;
  LONG overlayX;
  LONG overlayY;
  DWORD overlayRop;
  BYTE ticketReserved248;
  BYTE overlayOutline;
  WORD overlayScale;
  DWORD ticketFlags2;
  BYTE ticketBorderLine;
  BYTE ticketModelFlags;
  BYTE padding258[2];
  CHAR jobLogDate[64];
  // Flags, font, text colour and background colour have the same types and order as stampFlags to
  // stampBackColor in the private section, 104 bytes in both places. A type changed in one block
  // has to change in the other to keep them parallel.
  DWORD ticketStampFlags;
  LOGFONTW ticketStampFont;
  COLORREF ticketStampTextColor;
  COLORREF ticketStampBackColor;
  DWORD ticketReserved428;  // 1
  // Nineteen names with room for five characters and a NUL each. They take 114 bytes and end at
  // 546, and the two padding bytes bring the next field to 548.
  CHAR stampNames[19][6];
  BYTE padding546[2];
  BYTE ticketReserved548[10];
  BYTE padding558[2];
  BYTE ticketStaple;
  BYTE padding561;
  BYTE ticketJobOffset;
  BYTE padding563[5];
  // Two fields carry this state, -1 here and bit 0 of ticketMailboxFlags, so code that switches
  // mailbox routing has to change both.
  SHORT ticketMailboxRouting;  // -1 when mailbox routing is active
  WORD ticketReserved570;
  BYTE ticketMailboxFlags;  // bit 0: mailbox routing active
  BYTE ticketLastSharedBin;
  BYTE ticketMailboxActive;
  BYTE padding575;
  DWORD ticketRotate;
  DWORD ticketRotateDegrees;
  SHORT ticketFitPaper;
  SHORT ticketFitPaper2;
  DWORD ticketScale;
  DWORD ticketReserved592;
  DWORD ticketAccessories;
  // Room for 63 characters and a NUL, half of what holdUserName has, so a name that fits there can
  // be too long for this field.
  WCHAR jobLogUser[64];
  WCHAR ticketJobName[128];
  WORD ticketSource;
  WORD ticketReserved986;
  DWORD ticketAppFlags;
  DWORD ticketReserved992[2];
  DWORD ticketReserved1000;  // 1
  // Narrow text, unlike monitorProgram, which is wide; a reader of the ticket cannot treat the two
  // names alike.
  CHAR languageMonitorName[20];
  BYTE ticketReserved1024[3];
  BYTE padding1027;
  // The last four bytes of the whole record, at offset 2844. A copy that stops short of the full
  // length does not bring it along.
  DWORD ticketSignature;
};

// These offsets count from the ticket's start. Adding 1816 gives the place in the whole record, so
// ticketDuplexFlags at 68 lies at 1884. The size alone would not catch two members of equal size
// trading places; the single offsets do.
static_assert(sizeof(ProcessorTicket) == TICKET_SIZE);
static_assert(offsetof(ProcessorTicket, ticketVersion) == 64);
static_assert(offsetof(ProcessorTicket, ticketSize) == 66);
static_assert(offsetof(ProcessorTicket, ticketDuplexFlags) == 68);
static_assert(offsetof(ProcessorTicket, ticketBindingOffset) == 70);
static_assert(offsetof(ProcessorTicket, ticketPagesPerSheet) == 72);
static_assert(offsetof(ProcessorTicket, ticketReserved76) == 76);
static_assert(offsetof(ProcessorTicket, processorCollates) == 78);
static_assert(offsetof(ProcessorTicket, processorCopies) == 79);
static_assert(offsetof(ProcessorTicket, ticketReserved80) == 80);
static_assert(offsetof(ProcessorTicket, ticketReserved82) == 82);
static_assert(offsetof(ProcessorTicket, ticketMonitorRequest) == 87);
static_assert(offsetof(ProcessorTicket, ticketReserved88) == 88);
static_assert(offsetof(ProcessorTicket, overlayFlags) == 92);
static_assert(offsetof(ProcessorTicket, overlayText) == 96);
static_assert(offsetof(ProcessorTicket, ticketReserved128) == 128);
static_assert(offsetof(ProcessorTicket, overlayFont) == 140);
static_assert(offsetof(ProcessorTicket, overlayDarkness) == 232);
static_assert(offsetof(ProcessorTicket, overlayX) == 236);
static_assert(offsetof(ProcessorTicket, overlayY) == 240);
static_assert(offsetof(ProcessorTicket, overlayRop) == 244);
static_assert(offsetof(ProcessorTicket, ticketReserved248) == 248);
static_assert(offsetof(ProcessorTicket, overlayOutline) == 249);
static_assert(offsetof(ProcessorTicket, overlayScale) == 250);
static_assert(offsetof(ProcessorTicket, ticketFlags2) == 252);
static_assert(offsetof(ProcessorTicket, ticketBorderLine) == 256);
static_assert(offsetof(ProcessorTicket, ticketModelFlags) == 257);
static_assert(offsetof(ProcessorTicket, jobLogDate) == 260);
static_assert(offsetof(ProcessorTicket, ticketStampFlags) == 324);
static_assert(offsetof(ProcessorTicket, ticketStampFont) == 328);
static_assert(offsetof(ProcessorTicket, ticketStampTextColor) == 420);
static_assert(offsetof(ProcessorTicket, ticketStampBackColor) == 424);
static_assert(offsetof(ProcessorTicket, ticketReserved428) == 428);
static_assert(offsetof(ProcessorTicket, stampNames) == 432);
static_assert(offsetof(ProcessorTicket, ticketReserved548) == 548);
static_assert(offsetof(ProcessorTicket, ticketStaple) == 560);
static_assert(offsetof(ProcessorTicket, ticketJobOffset) == 562);
static_assert(offsetof(ProcessorTicket, ticketMailboxRouting) == 568);
static_assert(offsetof(ProcessorTicket, ticketReserved570) == 570);
static_assert(offsetof(ProcessorTicket, ticketMailboxFlags) == 572);
static_assert(offsetof(ProcessorTicket, ticketLastSharedBin) == 573);
static_assert(offsetof(ProcessorTicket, ticketMailboxActive) == 574);
static_assert(offsetof(ProcessorTicket, ticketRotate) == 576);
static_assert(offsetof(ProcessorTicket, ticketRotateDegrees) == 580);
static_assert(offsetof(ProcessorTicket, ticketFitPaper) == 584);
static_assert(offsetof(ProcessorTicket, ticketFitPaper2) == 586);
static_assert(offsetof(ProcessorTicket, ticketScale) == 588);
static_assert(offsetof(ProcessorTicket, ticketReserved592) == 592);
static_assert(offsetof(ProcessorTicket, ticketAccessories) == 596);
static_assert(offsetof(ProcessorTicket, jobLogUser) == 600);
static_assert(offsetof(ProcessorTicket, ticketJobName) == 728);
static_assert(offsetof(ProcessorTicket, ticketSource) == 984);
static_assert(offsetof(ProcessorTicket, ticketReserved986) == 986);
static_assert(offsetof(ProcessorTicket, ticketAppFlags) == 988);
static_assert(offsetof(ProcessorTicket, ticketReserved992) == 992);
static_assert(offsetof(ProcessorTicket, ticketReserved1000) == 1000);
static_assert(offsetof(ProcessorTicket, languageMonitorName) == 1004);
static_assert(offsetof(ProcessorTicket, ticketReserved1024) == 1024);
static_assert(offsetof(ProcessorTicket, ticketSignature) == 1028);

// The private section behind the public DEVMODEW (offsets from its start).
struct PrivateSettings {
  // CopySettings copies a private section of another size from its start, by position and not by
  // member. A field therefore keeps its meaning across versions only as long as it keeps its
  // offset.
  WORD trailerOffset;
  WORD reserved002;
  DWORD privSignature;
  DWORD privFlags;
  BYTE reserved00C[80];
  COLORADJUSTMENT colorAdjustment;
  WORD modelFileCrc;
  // A WORD can state more than the 64 bytes that featureOptions holds, so a loop over the options
  // has to stop at the smaller of the two.
  WORD featureCount;
  BYTE featureOptions[64];
  WORD sleepMinutes;
  WORD sleepMode;
  WORD pagesPerSheet;
  WORD tonerSave;
  WORD mediaType;
  WORD retLevel;
  WORD pageProtect;
  WORD reserved0C6;
  WORD errorPrint;
  WORD printerCaps;
  WORD graphicsResolution;
  WORD reserved0CE;
  WORD graphicsMode;
  BYTE padding0D2[6];
  DWORD macroId;
  DWORD collatePermitted;
  BYTE macroFlags;
  // Counts only with MACRO_FLAG_ONE_PAGE set. Being a BYTE, it cannot name a page beyond 255.
  BYTE macroPage;
  BYTE showTransferVoltage;
  BYTE transferVoltage;
  BYTE macroListFlag;
  BYTE transferVoltageDefault;
  WORD scalePercent;
  WORD inchUnits;
  // FindPaper reads this and customLength as tenths of a millimetre, whatever inchUnits holds, and
  // only when dmPaperSize is 256. A width of 2100 is 210 mm and becomes 152064 model units.
  WORD customWidth;
  WORD customLength;
  WCHAR customName[17];
  DWORD stampFlags;
  LOGFONTW stampFont;
  COLORREF stampTextColor;
  COLORREF stampBackColor;
  // 0x0302 reads as binding 2 in the low byte, duplex requested in bit 8 and a printer that can do
  // it in bit 9. Code that changes the binding has to keep the high byte.
  WORD duplexFlags;
  BYTE bindingOptions;
  BYTE quickSetupEnabled;
  BYTE mailboxTrays;
  BYTE padding17D;
  WORD uiLanguageCode;
  WORD compressionModeCaps;
  WORD destinationBin;
  WORD useStandardTrayWhenFull;
  SHORT destinationMode;
  WORD bandDivisions;
  BYTE padding18A[2];
  DWORD mailboxMonitorEnabled;
  BYTE padding190[24];
  BYTE reserved1A8;
  BYTE padding1A9[2];
  BYTE staple;
  BYTE pageFlags;
  BYTE separateFirstSource;
  BYTE scalingMode;
  BYTE refreshFlags;
  WORD firstPageSource;
  WORD otherPagesSource;
  // The low word comes first, so this pair lies in memory as one little-endian DWORD would: low
  // 0x0001 and high 0x0002 read together as 0x00020001.
  WORD accessoriesLow;
  WORD accessoriesHigh;
  WORD installedMemoryMB;
  WORD sourceFlags;
  WORD reserved1BC;  // 1
  BYTE padding1BE[2];
  DWORD reserved1C0;  // 1
  WORD holdMode;
  // No PIN is 0xFFFF, not 0, so a record that has merely been zeroed does not say that there is no
  // PIN.
  WORD holdPin;
  WCHAR holdUserName[128];
  WCHAR holdJobName[128];
  WCHAR computerName[33];
  BYTE collateFlags;
  BYTE padding40B;
  WORD collateCopies;
  BYTE padding40E[2];
  // Twelve pairs of LONG take 96 bytes, from 0x410 up to modelCode at 0x470. Another count would
  // shift all that follows.
  LONG trayPaper[12][2];
  // Model number in the low byte, 7 in the high byte: model 97 is stored as 0x0761, and a generic
  // name with B4 at indexes 6 and 7 gives 180, stored as 0x07B4. Compare model numbers through
  // ModelNumber, since the whole WORD also carries the 7.
  WORD modelCode;
  WORD fitPaperSize;
  WORD fitPaperSize2;
  BYTE padding476[2];
  DWORD statusMonitor;
  BYTE padding47C[4];
  WORD sleepMinutesDefault;
  WORD bindingOffset;
  BYTE padding484[4];
  BYTE jobOffset;
  BYTE mailboxEnabled;
  BYTE grayFlags;
  BYTE hiddenFunctions;
  DWORD undefinedTrayPaper;
  DWORD densityPrinterDefault;
  SHORT densityLevel;
  CHAR uiResourceText[16];
  // IdentifyModel fills this and the five names after it together with modelCode, so they describe
  // the same model. Each has room for 15 characters and a NUL, and generic names are cut to that
  // length.
  WCHAR statusMonitorProgram[16];
  WCHAR setupToolAtom[16];
  // For a generic model the four file names come from the description file's name with its second
  // character replaced: PXG1 before the first dot gives POG1.INI here, then PCG1.INI, PIG1.DAT and
  // PDG1.DAT. A part before the dot longer than 11 characters costs the end of the extension.
  WCHAR optionIniName[16];
  WCHAR copyIniName[16];
  WCHAR modelDataName[16];
  WCHAR modelDefaultsName[16];
  // Besides its value, this WORD brings halftoneInfo to a multiple of four: the six names end at
  // 0x566, and DEVHTINFO starts at 0x568 without a gap.
  WORD halftoneSource;
  DEVHTINFO halftoneInfo;
  WCHAR macroName[24];
  WCHAR reserved61C[16];
  // Has to stay the last member, because its readers expect it in the record's final 1032 bytes. A
  // member added in front of it moves it and changes the private size, which the asserts below
  // report.
  ProcessorTicket ticket;
};

// These offsets count from the start of the private section; add 220 for the place in the record,
// so duplexFlags at 0x178, which is 376, lies at 596. Companion programs go by the same places, so
// a failed assert calls for restoring the layout, not for a new number.
static_assert(sizeof(PrivateSettings) == SETTINGS_PRIVATE_SIZE);
static_assert(offsetof(PrivateSettings, reserved002) == 0x002);
static_assert(offsetof(PrivateSettings, privSignature) == 0x004);
static_assert(offsetof(PrivateSettings, privFlags) == 0x008);
static_assert(offsetof(PrivateSettings, reserved00C) == 0x00C);
static_assert(offsetof(PrivateSettings, colorAdjustment) == 0x05C);
static_assert(offsetof(PrivateSettings, modelFileCrc) == 0x074);
static_assert(offsetof(PrivateSettings, featureCount) == 0x076);
static_assert(offsetof(PrivateSettings, featureOptions) == 0x078);
static_assert(offsetof(PrivateSettings, sleepMinutes) == 0x0B8);
static_assert(offsetof(PrivateSettings, sleepMode) == 0x0BA);
static_assert(offsetof(PrivateSettings, pagesPerSheet) == 0x0BC);
static_assert(offsetof(PrivateSettings, tonerSave) == 0x0BE);
static_assert(offsetof(PrivateSettings, mediaType) == 0x0C0);
static_assert(offsetof(PrivateSettings, retLevel) == 0x0C2);
static_assert(offsetof(PrivateSettings, pageProtect) == 0x0C4);
static_assert(offsetof(PrivateSettings, reserved0C6) == 0x0C6);
static_assert(offsetof(PrivateSettings, errorPrint) == 0x0C8);
static_assert(offsetof(PrivateSettings, printerCaps) == 0x0CA);
static_assert(offsetof(PrivateSettings, graphicsResolution) == 0x0CC);
static_assert(offsetof(PrivateSettings, reserved0CE) == 0x0CE);
static_assert(offsetof(PrivateSettings, graphicsMode) == 0x0D0);
static_assert(offsetof(PrivateSettings, macroId) == 0x0D8);
static_assert(offsetof(PrivateSettings, collatePermitted) == 0x0DC);
static_assert(offsetof(PrivateSettings, macroFlags) == 0x0E0);
static_assert(offsetof(PrivateSettings, macroPage) == 0x0E1);
static_assert(offsetof(PrivateSettings, showTransferVoltage) == 0x0E2);
static_assert(offsetof(PrivateSettings, transferVoltage) == 0x0E3);
static_assert(offsetof(PrivateSettings, macroListFlag) == 0x0E4);
static_assert(offsetof(PrivateSettings, transferVoltageDefault) == 0x0E5);
static_assert(offsetof(PrivateSettings, scalePercent) == 0x0E6);
static_assert(offsetof(PrivateSettings, inchUnits) == 0x0E8);
static_assert(offsetof(PrivateSettings, customWidth) == 0x0EA);
static_assert(offsetof(PrivateSettings, customLength) == 0x0EC);
static_assert(offsetof(PrivateSettings, customName) == 0x0EE);
static_assert(offsetof(PrivateSettings, stampFlags) == 0x110);
static_assert(offsetof(PrivateSettings, stampFont) == 0x114);
static_assert(offsetof(PrivateSettings, stampTextColor) == 0x170);
static_assert(offsetof(PrivateSettings, stampBackColor) == 0x174);
static_assert(offsetof(PrivateSettings, duplexFlags) == 0x178);
static_assert(offsetof(PrivateSettings, bindingOptions) == 0x17A);
static_assert(offsetof(PrivateSettings, quickSetupEnabled) == 0x17B);
static_assert(offsetof(PrivateSettings, mailboxTrays) == 0x17C);
static_assert(offsetof(PrivateSettings, uiLanguageCode) == 0x17E);
static_assert(offsetof(PrivateSettings, compressionModeCaps) == 0x180);
static_assert(offsetof(PrivateSettings, destinationBin) == 0x182);
static_assert(offsetof(PrivateSettings, useStandardTrayWhenFull) == 0x184);
static_assert(offsetof(PrivateSettings, destinationMode) == 0x186);
static_assert(offsetof(PrivateSettings, bandDivisions) == 0x188);
static_assert(offsetof(PrivateSettings, mailboxMonitorEnabled) == 0x18C);
static_assert(offsetof(PrivateSettings, reserved1A8) == 0x1A8);
static_assert(offsetof(PrivateSettings, staple) == 0x1AB);
static_assert(offsetof(PrivateSettings, pageFlags) == 0x1AC);
static_assert(offsetof(PrivateSettings, separateFirstSource) == 0x1AD);
static_assert(offsetof(PrivateSettings, scalingMode) == 0x1AE);
static_assert(offsetof(PrivateSettings, refreshFlags) == 0x1AF);
static_assert(offsetof(PrivateSettings, firstPageSource) == 0x1B0);
static_assert(offsetof(PrivateSettings, otherPagesSource) == 0x1B2);
static_assert(offsetof(PrivateSettings, accessoriesLow) == 0x1B4);
static_assert(offsetof(PrivateSettings, accessoriesHigh) == 0x1B6);
static_assert(offsetof(PrivateSettings, installedMemoryMB) == 0x1B8);
static_assert(offsetof(PrivateSettings, sourceFlags) == 0x1BA);
static_assert(offsetof(PrivateSettings, reserved1BC) == 0x1BC);
static_assert(offsetof(PrivateSettings, reserved1C0) == 0x1C0);
static_assert(offsetof(PrivateSettings, holdMode) == 0x1C4);
static_assert(offsetof(PrivateSettings, holdPin) == 0x1C6);
static_assert(offsetof(PrivateSettings, holdUserName) == 0x1C8);
static_assert(offsetof(PrivateSettings, holdJobName) == 0x2C8);
static_assert(offsetof(PrivateSettings, computerName) == 0x3C8);
static_assert(offsetof(PrivateSettings, collateFlags) == 0x40A);
static_assert(offsetof(PrivateSettings, collateCopies) == 0x40C);
static_assert(offsetof(PrivateSettings, trayPaper) == 0x410);
static_assert(offsetof(PrivateSettings, modelCode) == 0x470);
static_assert(offsetof(PrivateSettings, fitPaperSize) == 0x472);
static_assert(offsetof(PrivateSettings, fitPaperSize2) == 0x474);
static_assert(offsetof(PrivateSettings, statusMonitor) == 0x478);
static_assert(offsetof(PrivateSettings, sleepMinutesDefault) == 0x480);
static_assert(offsetof(PrivateSettings, bindingOffset) == 0x482);
static_assert(offsetof(PrivateSettings, jobOffset) == 0x488);
static_assert(offsetof(PrivateSettings, mailboxEnabled) == 0x489);
static_assert(offsetof(PrivateSettings, grayFlags) == 0x48A);
static_assert(offsetof(PrivateSettings, hiddenFunctions) == 0x48B);
static_assert(offsetof(PrivateSettings, undefinedTrayPaper) == 0x48C);
static_assert(offsetof(PrivateSettings, densityPrinterDefault) == 0x490);
static_assert(offsetof(PrivateSettings, densityLevel) == 0x494);
static_assert(offsetof(PrivateSettings, uiResourceText) == 0x496);
static_assert(offsetof(PrivateSettings, statusMonitorProgram) == 0x4A6);
static_assert(offsetof(PrivateSettings, setupToolAtom) == 0x4C6);
static_assert(offsetof(PrivateSettings, optionIniName) == 0x4E6);
static_assert(offsetof(PrivateSettings, copyIniName) == 0x506);
static_assert(offsetof(PrivateSettings, modelDataName) == 0x526);
static_assert(offsetof(PrivateSettings, modelDefaultsName) == 0x546);
static_assert(offsetof(PrivateSettings, halftoneSource) == 0x566);
static_assert(offsetof(PrivateSettings, halftoneInfo) == 0x568);
static_assert(offsetof(PrivateSettings, macroName) == 0x5EC);
static_assert(offsetof(PrivateSettings, reserved61C) == 0x61C);
static_assert(offsetof(PrivateSettings, ticket) == 0x63C);

// The whole record as it is stored, exchanged and copied.
struct SettingsRecord {
  DEVMODEW dm;
  PrivateSettings priv;
};
// The record holds no pointers or handles, so its size and offsets are the same in 32-bit and
// 64-bit programs that exchange it.
static_assert(sizeof(SettingsRecord) == SETTINGS_RECORD_SIZE);
// 220 is a multiple of four, the strictest alignment in PrivateSettings, so no gap opens between
// the two parts.
static_assert(offsetof(SettingsRecord, priv) == SETTINGS_PUBLIC_SIZE);
// Both sides are 1816: 220 + 1596 from the front, 2848 - 1032 from the back. A reader can thus
// find the ticket by counting back from the record's end, without knowing the private fields
// before it.
static_assert(SETTINGS_PUBLIC_SIZE + offsetof(PrivateSettings, ticket) ==
              SETTINGS_RECORD_SIZE - TICKET_SIZE);
