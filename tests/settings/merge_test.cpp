#include "settings/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modeldesc/queries.h"
#include "pxwin/spooler.h"
#include "settings/defaults.h"
#include "settings/record_check.h"
#include "support/failure_countdown.h"
#include "support/printer_job.h"
#include "support/state.h"
#include "support/test_model.h"

namespace {

// BITTERN: PJL, a duplex unit, 600 and 300 dpi, model number 97.
// DUNLIN: PJL at 300 dpi only, so at most 99 copies. HARRIER: no PJL.
ModelPtr Shipped(const char* name) {
  return LoadModelFile(SourcePath(std::string("models/") + name + ".PPD"));
}

SettingsRecord Defaults(const ModelData& model) {
  SettingsRecord record;
  EXPECT_TRUE(MakeDefaultSettings(&record, u"Office", &model, false));
  return record;
}

// An incoming record as bytes, of any size.
std::vector<BYTE> Bytes(const void* record, size_t size) {
  const auto* bytes = static_cast<const BYTE*>(record);
  return std::vector<BYTE>(bytes, bytes + size);
}

bool Merge(SettingsRecord& current, const std::vector<BYTE>& incoming, const ModelData& model,
           SettingsForm form = SETTINGS_FORM_GRAPHICS, HANDLE printer = nullptr) {
  return MergeSettings(&current, reinterpret_cast<const DEVMODEW*>(incoming.data()),
                       incoming.size(), &model, printer, form);
}

// The defaults of `model` merged with a copy of them changed by `change`.
SettingsRecord MergeChanged(const ModelData& model,
                            const std::function<void(SettingsRecord&)>& change) {
  SettingsRecord current = Defaults(model);
  SettingsRecord incoming = current;
  change(incoming);
  EXPECT_TRUE(Merge(current, Bytes(&incoming, sizeof incoming), model));
  return current;
}

// A DEVMODE of an older version: `size` bytes of public part and nothing behind.
std::vector<BYTE> OldRecord(WORD size, WORD specVersion,
                            const std::function<void(DEVMODEW&)>& set) {
  DEVMODEW dm{};
  dm.dmSpecVersion = specVersion;
  dm.dmSize = size;
  set(dm);
  std::vector<BYTE> bytes(size);
  std::memcpy(bytes.data(), &dm, std::min<size_t>(size, sizeof dm));
  return bytes;
}

std::u16string Text(const WCHAR* text) { return text; }

}  // namespace

// Older public parts are copied as far as they go; the destination keeps its
// sizes and driver version, and takes the version that goes with the size.
TEST(CopySettings, OlderPublicParts) {
  struct Case {
    WORD size;
    WORD specVersion;
    LONG copied;
    WORD resultVersion;
  };
  const Case cases[] = {
      {156, 0, -1, 0},          {156, 0x300, 156, 0x401}, {188, 0, 188, 0x320},
      {212, 0x400, 212, 0x400}, {220, 0, 220, 0x401},     {100, 0x123, 100, 0x401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<BYTE> source = OldRecord(c.size, c.specVersion, [](DEVMODEW& dm) {
      dm.dmDriverVersion = 7;
      dm.dmOrientation = DMORIENT_LANDSCAPE;
      dm.dmDriverExtra = 0;
    });
    SettingsRecord destination{};
    destination.dm.dmSpecVersion = DM_SPECVERSION;
    destination.dm.dmDriverVersion = SETTINGS_DRIVER_VERSION;
    destination.dm.dmSize = SETTINGS_PUBLIC_SIZE;
    destination.dm.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
    const LONG copied = CopySettings(reinterpret_cast<const DEVMODEW*>(source.data()),
                                     source.size(), &destination.dm, sizeof destination);
    EXPECT_EQ(copied, c.copied);
    if (copied < 0) continue;
    EXPECT_EQ(destination.dm.dmSpecVersion, c.resultVersion);
    EXPECT_EQ(destination.dm.dmDriverVersion, SETTINGS_DRIVER_VERSION);
    EXPECT_EQ(destination.dm.dmSize, SETTINGS_PUBLIC_SIZE);
    EXPECT_EQ(destination.dm.dmDriverExtra, SETTINGS_PRIVATE_SIZE);
    EXPECT_EQ(destination.dm.dmOrientation, DMORIENT_LANDSCAPE);
  }
}

// The records' sizes are claims: no byte is read past the buffer given, or
// written past the destination's.
TEST(CopySettings, BoundedByTheBuffers) {
  SettingsRecord full{};
  full.dm.dmSize = SETTINGS_PUBLIC_SIZE;
  full.dm.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  std::memset(&full.priv, 0x11, sizeof full.priv);
  std::vector<BYTE> source = Bytes(&full, 300);  // claims 2848 bytes, holds 300

  SettingsRecord destination{};
  destination.dm.dmSize = SETTINGS_PUBLIC_SIZE;
  destination.dm.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  const auto* from = reinterpret_cast<const DEVMODEW*>(source.data());
  EXPECT_EQ(CopySettings(from, source.size(), &destination.dm, sizeof destination), 220 + 80);
  const auto* priv = reinterpret_cast<const BYTE*>(&destination.priv);
  EXPECT_EQ(priv[79], 0x11);
  EXPECT_EQ(priv[80], 0);

  // A destination buffer shorter than its own sizes say.
  std::memset(&destination, 0, sizeof destination);
  destination.dm.dmSize = SETTINGS_PUBLIC_SIZE;
  destination.dm.dmDriverExtra = SETTINGS_PRIVATE_SIZE;
  EXPECT_EQ(CopySettings(from, source.size(), &destination.dm, 100), 100);

  // A public part said to be 65535 bytes long leaves nothing behind it to copy.
  DEVMODEW* claims = reinterpret_cast<DEVMODEW*>(source.data());
  claims->dmSize = 0xFFFF;
  claims->dmSpecVersion = 0x401;
  EXPECT_EQ(CopySettings(from, source.size(), &destination.dm, sizeof destination), 220);

  // The private section comes from behind the source's own public part.
  std::vector<BYTE> odd = OldRecord(200, 0x400, [](DEVMODEW& dm) { dm.dmDriverExtra = 10; });
  odd.resize(210, 0x22);
  EXPECT_EQ(CopySettings(reinterpret_cast<const DEVMODEW*>(odd.data()), odd.size(), &destination.dm,
                         sizeof destination),
            200 + 10);
  EXPECT_EQ(priv[9], 0x22);
  EXPECT_EQ(priv[10], 0);

  // Too short to hold the sizes, or nothing at all.
  EXPECT_EQ(CopySettings(from, 71, &destination.dm, sizeof destination), -1);
  EXPECT_EQ(CopySettings(nullptr, 300, &destination.dm, sizeof destination), -1);
  EXPECT_EQ(CopySettings(from, source.size(), &destination.dm, 71), -1);
}

// No incoming record is success; a failed allocation or copy is not, and
// neither changes the current record.
TEST(MergeSettings, FailuresLeaveCurrentAlone) {
  const ModelPtr model = Shipped("BITTERN");
  ASSERT_NE(model, nullptr);
  const SettingsRecord defaults = Defaults(*model);
  SettingsRecord current = defaults;
  EXPECT_TRUE(MergeSettings(&current, nullptr, 0, model.get(), nullptr, SETTINGS_FORM_GRAPHICS));
  EXPECT_EQ(std::memcmp(&current, &defaults, sizeof current), 0);

  SettingsRecord incoming = defaults;
  incoming.dm.dmOrientation = DMORIENT_LANDSCAPE;
  {
    FailureCountdown failure(0);
    EXPECT_FALSE(Merge(current, Bytes(&incoming, sizeof incoming), *model));
  }
  EXPECT_EQ(std::memcmp(&current, &defaults, sizeof current), 0);

  // A record of unknown size and no version, and one with nothing to copy.
  EXPECT_FALSE(Merge(current, OldRecord(156, 0, [](DEVMODEW&) {}), *model));
  EXPECT_FALSE(Merge(current, OldRecord(220, 0x401, [](DEVMODEW& dm) { dm.dmSize = 0; }), *model));
  EXPECT_FALSE(Merge(current, std::vector<BYTE>(40, 0xFF), *model));
  EXPECT_EQ(std::memcmp(&current, &defaults, sizeof current), 0);
}

// Each public value is taken when its field bit is set and the value is one
// the model allows; otherwise the merge's default replaces it.
TEST(MergeSettings, PublicValuesAreChecked) {
  const ModelPtr bittern = Shipped("BITTERN");
  const ModelPtr dunlin = Shipped("DUNLIN");
  ASSERT_NE(bittern, nullptr);
  ASSERT_NE(dunlin, nullptr);
  using Change = std::function<void(DEVMODEW&)>;
  using Check = std::function<SHORT(const DEVMODEW&)>;
  const Check copies = [](const DEVMODEW& dm) { return dm.dmCopies; };
  const Check scale = [](const DEVMODEW& dm) { return dm.dmScale; };
  const Check orientation = [](const DEVMODEW& dm) { return dm.dmOrientation; };
  const Check quality = [](const DEVMODEW& dm) { return dm.dmPrintQuality; };
  const Check color = [](const DEVMODEW& dm) { return dm.dmColor; };
  const Check duplex = [](const DEVMODEW& dm) { return dm.dmDuplex; };
  const Check source = [](const DEVMODEW& dm) { return dm.dmDefaultSource; };
  struct Case {
    const char* what;
    const ModelData* model;
    Change change;
    Check check;
    SHORT expected;
  };
  const Case cases[] = {
      {"copies 1000", bittern.get(), [](DEVMODEW& dm) { dm.dmCopies = 1000; }, copies, 1},
      {"copies 999", bittern.get(), [](DEVMODEW& dm) { dm.dmCopies = 999; }, copies, 999},
      {"copies 0", bittern.get(), [](DEVMODEW& dm) { dm.dmCopies = 0; }, copies, 1},
      {"copies 100, 300 dpi", dunlin.get(), [](DEVMODEW& dm) { dm.dmCopies = 100; }, copies, 1},
      {"copies 99, 300 dpi", dunlin.get(), [](DEVMODEW& dm) { dm.dmCopies = 99; }, copies, 99},
      {"copies without the bit", bittern.get(),
       [](DEVMODEW& dm) {
         dm.dmCopies = 5;
         dm.dmFields &= ~DM_COPIES;
       },
       copies, 1},
      {"scale 0", bittern.get(), [](DEVMODEW& dm) { dm.dmScale = 0; }, scale, 100},
      {"scale 1001", bittern.get(), [](DEVMODEW& dm) { dm.dmScale = 1001; }, scale, 100},
      {"scale 1000", bittern.get(), [](DEVMODEW& dm) { dm.dmScale = 1000; }, scale, 1000},
      {"orientation 3", bittern.get(), [](DEVMODEW& dm) { dm.dmOrientation = 3; }, orientation, 1},
      {"orientation 2", bittern.get(), [](DEVMODEW& dm) { dm.dmOrientation = 2; }, orientation, 2},
      {"300 dpi", bittern.get(), [](DEVMODEW& dm) { dm.dmPrintQuality = 300; }, quality, 300},
      {"1200 dpi unlisted", bittern.get(), [](DEVMODEW& dm) { dm.dmPrintQuality = 1200; }, quality,
       600},
      {"print quality -3", bittern.get(), [](DEVMODEW& dm) { dm.dmPrintQuality = -3; }, quality,
       600},
      {"colour on a monochrome model", bittern.get(),
       [](DEVMODEW& dm) {
         dm.dmColor = DMCOLOR_COLOR;
         dm.dmFields |= DM_COLOR;
       },
       color, DMCOLOR_MONOCHROME},
      {"duplex 3", bittern.get(), [](DEVMODEW& dm) { dm.dmDuplex = 3; }, duplex, 3},
      {"duplex 4", bittern.get(), [](DEVMODEW& dm) { dm.dmDuplex = 4; }, duplex, 1},
      {"manual feed", bittern.get(), [](DEVMODEW& dm) { dm.dmDefaultSource = DMBIN_MANUAL; },
       source, DMBIN_MANUAL},
      {"source 0", bittern.get(), [](DEVMODEW& dm) { dm.dmDefaultSource = 0; }, source, DMBIN_AUTO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SettingsRecord merged =
        MergeChanged(*c.model, [&](SettingsRecord& incoming) { c.change(incoming.dm); });
    EXPECT_EQ(c.check(merged.dm), c.expected);
    EXPECT_TRUE(IsPrivateSectionValid(&merged.dm));
  }
}

// Without PJL the printer makes no copies: the graphics library lets the print
// processor make them, the user interface only when the printer prints
// through the driver's own print processor.
TEST(MergeSettings, CopiesWithoutPjl) {
  const ModelPtr model = Shipped("HARRIER");
  ASSERT_NE(model, nullptr);
  std::u16string processor = DRIVER_PRINT_PROCESSOR;
  std::u16string library = u"CVPRPR4.DLL";
  if (!AddPrintProcessorW(nullptr, nullptr, library.data(), processor.data())) {
    ASSERT_EQ(GetLastError(), ERROR_PRINT_PROCESSOR_ALREADY_INSTALLED);
  }
  const TestPrinter printer(
      SourcePath("models/HARRIER.PPD"),
      TestPrinterSetup().Name(u"Harrier with processor").Driver(u"PX Driver").Processor(processor.c_str()).Access(0));
  ASSERT_NE(printer.Handle(), nullptr);

  SettingsRecord incoming = Defaults(*model);
  incoming.dm.dmCopies = 5;
  incoming.dm.dmFields |= DM_COPIES;
  const std::vector<BYTE> bytes = Bytes(&incoming, sizeof incoming);
  struct Case {
    SettingsForm form;
    HANDLE printer;
    SHORT copies;
  };
  const Case cases[] = {
      {SETTINGS_FORM_GRAPHICS, nullptr, 5},
      {SETTINGS_FORM_USER_INTERFACE, nullptr, 1},
      {SETTINGS_FORM_USER_INTERFACE, printer.Handle(), 5},
  };
  for (const Case& c : cases) {
    SettingsRecord current = Defaults(*model);
    ASSERT_TRUE(Merge(current, bytes, *model, c.form, c.printer));
    EXPECT_EQ(current.dm.dmCopies, c.copies);
  }
}

// Paper: the measures of a page size come from the model, those of the
// user-defined paper from the record; a custom sheet typed in as landscape
// that fits only as portrait is turned.
TEST(MergeSettings, PaperMeasures) {
  const ModelPtr model = Shipped("BITTERN");
  ASSERT_NE(model, nullptr);

  // An old 188-byte record asking for A4 by number only.
  SettingsRecord current = Defaults(*model);
  ASSERT_TRUE(Merge(current,
                    OldRecord(188, 0x320,
                              [](DEVMODEW& dm) {
                                dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
                                dm.dmPaperSize = DMPAPER_A4;
                                dm.dmOrientation = DMORIENT_LANDSCAPE;
                              }),
                    *model));
  EXPECT_EQ(current.dm.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(current.dm.dmPaperWidth, 2100);
  EXPECT_EQ(current.dm.dmPaperLength, 2970);
  EXPECT_EQ(Text(current.dm.dmFormName), u"A4");
  EXPECT_EQ(current.dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(current.dm.dmSize, SETTINGS_PUBLIC_SIZE);
  EXPECT_TRUE(IsPrivateSectionValid(&current.dm));

  struct Case {
    SHORT width;
    SHORT length;
    DWORD fields;  // beyond DM_PAPERSIZE
    SHORT resultWidth;
    SHORT resultLength;
    SHORT orientation;
  };
  const DWORD measures = DM_PAPERWIDTH | DM_PAPERLENGTH;
  const Case cases[] = {
      {2500, 2000, measures, 2000, 2500, DMORIENT_LANDSCAPE},  // turned
      {2100, 2000, measures, 2100, 2000, DMORIENT_PORTRAIT},   // fits as it is
      {4100, 2000, measures, 4100, 2000, DMORIENT_PORTRAIT},   // too wide either way
      {1500, 3000, measures, 1500, 3000, DMORIENT_PORTRAIT},
      {-5, 3000, measures, 1500, 3000, DMORIENT_PORTRAIT},  // the width is not taken
      {1500, 3000, 0, 699, 1160, DMORIENT_PORTRAIT},        // no measures: the custom size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.length);
    current = Defaults(*model);
    current.dm.dmPaperWidth = 1500;  // what an invalid width leaves
    SettingsRecord incoming = Defaults(*model);
    incoming.dm.dmPaperSize = DMPAPER_USER;
    incoming.dm.dmPaperWidth = c.width;
    incoming.dm.dmPaperLength = c.length;
    incoming.dm.dmFields = (incoming.dm.dmFields & ~measures) | DM_PAPERSIZE | c.fields;
    ASSERT_TRUE(Merge(current, Bytes(&incoming, sizeof incoming), *model));
    EXPECT_EQ(current.dm.dmPaperWidth, c.resultWidth);
    EXPECT_EQ(current.dm.dmPaperLength, c.resultLength);
    EXPECT_EQ(current.dm.dmOrientation, c.orientation);
    EXPECT_EQ(current.priv.customWidth, static_cast<WORD>(c.resultWidth));
    EXPECT_EQ(current.priv.customLength, static_cast<WORD>(c.resultLength));
  }
}

// The private section of this driver's own sound record is taken, but for what
// belongs to the model: caps, graphics mode, the model identification, a band
// count out of range, and a ticket without its signature.
TEST(MergeSettings, OwnPrivateSection) {
  const ModelPtr model = Shipped("BITTERN");
  ASSERT_NE(model, nullptr);
  const SettingsRecord defaults = Defaults(*model);
  SettingsRecord incoming = defaults;
  PrivateSettings& in = incoming.priv;
  in.holdPin = 1234;
  in.pagesPerSheet = 4;
  in.printerCaps = 0;
  in.graphicsMode = 1;
  in.compressionModeCaps = 9;
  in.trailerOffset = 7;
  in.modelCode = 0x0702;
  in.statusMonitorProgram[0] = u'X';
  in.modelDefaultsName[0] = u'Y';
  in.bandDivisions = 7;
  in.ticket.overlayFlags = 1;
  ASSERT_TRUE(IsPrivateSectionValid(&incoming.dm));

  SettingsRecord current = defaults;
  ASSERT_TRUE(Merge(current, Bytes(&incoming, sizeof incoming), *model));
  const PrivateSettings& p = current.priv;
  EXPECT_EQ(p.holdPin, 1234);
  EXPECT_EQ(p.pagesPerSheet, 4);
  EXPECT_EQ(p.ticket.ticketPagesPerSheet, 4);
  EXPECT_EQ(p.ticket.overlayFlags, 1u);
  EXPECT_EQ(p.printerCaps, defaults.priv.printerCaps);
  EXPECT_EQ(p.graphicsMode, defaults.priv.graphicsMode);
  EXPECT_EQ(p.compressionModeCaps, defaults.priv.compressionModeCaps);
  EXPECT_EQ(p.trailerOffset, defaults.priv.trailerOffset);
  EXPECT_EQ(p.modelCode, defaults.priv.modelCode);
  EXPECT_EQ(Text(p.statusMonitorProgram), Text(defaults.priv.statusMonitorProgram));
  EXPECT_EQ(Text(p.modelDefaultsName), Text(defaults.priv.modelDefaultsName));
  EXPECT_EQ(p.bandDivisions, defaults.priv.bandDivisions);

  // Band divisions within range are taken; a ticket without "EOSC" is not.
  in.bandDivisions = 3;
  in.ticket.ticketSignature = 0;
  current = defaults;
  ASSERT_TRUE(Merge(current, Bytes(&incoming, sizeof incoming), *model));
  EXPECT_EQ(current.priv.bandDivisions, 3);
  EXPECT_EQ(current.priv.holdPin, 1234);
  EXPECT_EQ(current.priv.ticket.overlayFlags, 0u);
  EXPECT_EQ(current.priv.ticket.ticketSignature, TICKET_SIGNATURE);
  EXPECT_EQ(current.priv.ticket.ticketVersion, TICKET_VERSION);
  EXPECT_TRUE(IsPrivateSectionValid(&current.dm));
}

// Only the public part is taken from any other record: another driver
// version or size, a private section that fails the check, a short buffer.
TEST(MergeSettings, ForeignPrivateSections) {
  const ModelPtr model = Shipped("BITTERN");
  ASSERT_NE(model, nullptr);
  const SettingsRecord defaults = Defaults(*model);
  SettingsRecord sound = defaults;
  sound.dm.dmOrientation = DMORIENT_LANDSCAPE;
  sound.priv.holdPin = 1234;
  using Spoil = std::function<void(std::vector<BYTE>&)>;
  const auto dm = [](std::vector<BYTE>& bytes) {
    return reinterpret_cast<DEVMODEW*>(bytes.data());
  };
  const auto priv = [](std::vector<BYTE>& bytes) {
    return reinterpret_cast<PrivateSettings*>(bytes.data() + SETTINGS_PUBLIC_SIZE);
  };
  struct Case {
    const char* what;
    Spoil spoil;
  };
  const Case cases[] = {
      {"driver version 344", [&](std::vector<BYTE>& b) { dm(b)->dmDriverVersion = 344; }},
      {"version 0x400", [&](std::vector<BYTE>& b) { dm(b)->dmSpecVersion = 0x400; }},
      {"unterminated user name", [&](std::vector<BYTE>& b) { priv(b)->holdUserName[127] = u'x'; }},
      {"macro id 0x8000", [&](std::vector<BYTE>& b) { priv(b)->macroId = 0x8000; }},
      {"short buffer", [&](std::vector<BYTE>& b) { b.resize(2000); }},
      {"another driver's 100 bytes",
       [&](std::vector<BYTE>& b) {
         dm(b)->dmDriverExtra = 100;
         dm(b)->dmDriverVersion = 1;
         b.resize(SETTINGS_PUBLIC_SIZE + 100);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> bytes = Bytes(&sound, sizeof sound);
    c.spoil(bytes);
    SettingsRecord current = defaults;
    ASSERT_TRUE(Merge(current, bytes, *model));
    EXPECT_EQ(current.dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(current.priv.holdPin, defaults.priv.holdPin);
    EXPECT_EQ(current.dm.dmDriverVersion, SETTINGS_DRIVER_VERSION);
    EXPECT_TRUE(IsPrivateSectionValid(&current.dm));
  }
}

// Collation only where it is permitted; a secure hold turns printer
// collation and the processor's duplex off whatever else is set.
TEST(MergeSettings, CollationAndHold) {
  const ModelPtr model = Shipped("BITTERN");
  ASSERT_NE(model, nullptr);
  const SettingsRecord defaults = Defaults(*model);
  ASSERT_EQ(defaults.priv.collatePermitted, 0u);
  ASSERT_NE(defaults.dm.dmFields & DM_COLLATE, 0u);
  SettingsRecord merged = MergeChanged(*model, [](SettingsRecord& r) { r.dm.dmCollate = 1; });
  EXPECT_EQ(merged.dm.dmFields & DM_COLLATE, 0u);

  const auto collating = [](SettingsRecord& r) {
    r.priv.collatePermitted = 1;
    r.priv.collateFlags = COLLATE_FLAG_PRINTER_CAN;
    r.dm.dmCollate = DMCOLLATE_TRUE;
    r.dm.dmCopies = 3;
    r.dm.dmDuplex = DMDUPLEX_VERTICAL;
    r.priv.duplexFlags = DUPLEX_FLAG_REQUESTED;  // manual duplex
  };
  merged = MergeChanged(*model, collating);
  EXPECT_NE(merged.dm.dmFields & DM_COLLATE, 0u);
  EXPECT_EQ(merged.priv.collateFlags, COLLATE_FLAG_PRINTER_CAN | COLLATE_FLAG_PRINTER_DOES);
  EXPECT_EQ(merged.priv.collateCopies, 3);
  EXPECT_EQ(merged.priv.ticket.ticketDuplexFlags, DUPLEX_FLAG_REQUESTED);

  merged = MergeChanged(*model, [&](SettingsRecord& r) {
    collating(r);
    r.priv.holdMode = HOLD_FLAG_REQUESTED | 1;  // secure
  });
  EXPECT_EQ(merged.priv.collateFlags & COLLATE_FLAG_PRINTER_DOES, 0);
  EXPECT_EQ(merged.priv.ticket.processorCopies, 0);
  EXPECT_EQ(merged.priv.ticket.ticketDuplexFlags, 0);

  // A collate value other than 0 and 1 is 0.
  merged = MergeChanged(*model, [&](SettingsRecord& r) {
    collating(r);
    r.dm.dmCollate = 5;
  });
  EXPECT_EQ(merged.dm.dmCollate, DMCOLLATE_FALSE);
}

// The duplex request and its binding: bindings for the other edge are moved
// to the edge the sheet turns on.
TEST(MergeSettings, DuplexBinding) {
  const ModelPtr model = Shipped("BITTERN");
  ASSERT_NE(model, nullptr);
  struct Case {
    SHORT duplex;
    WORD binding;
    SHORT orientation;
    WORD pagesPerSheet;
    WORD result;  // duplexFlags without bit 9
  };
  const WORD on = DUPLEX_FLAG_REQUESTED;
  const Case cases[] = {
      {DMDUPLEX_SIMPLEX, on | 3, 1, 1, 3},    {DMDUPLEX_VERTICAL, 1, 1, 1, on | 1},
      {DMDUPLEX_VERTICAL, 2, 1, 1, on | 0},   {DMDUPLEX_VERTICAL, 3, 1, 1, on | 0},
      {DMDUPLEX_VERTICAL, 4, 1, 1, on | 4},   {DMDUPLEX_VERTICAL, 4, 2, 1, on | 0},
      {DMDUPLEX_VERTICAL, 5, 1, 2, on | 0},   {DMDUPLEX_VERTICAL, 5, 2, 2, on | 5},
      {DMDUPLEX_HORIZONTAL, 0, 1, 1, on | 2}, {DMDUPLEX_HORIZONTAL, 1, 1, 1, on | 2},
      {DMDUPLEX_HORIZONTAL, 3, 1, 1, on | 3}, {DMDUPLEX_HORIZONTAL, 4, 1, 1, on | 2},
      {DMDUPLEX_HORIZONTAL, 4, 2, 1, on | 4}, {DMDUPLEX_HORIZONTAL, 9, 1, 1, on | 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.duplex << " " << c.binding << " " << c.orientation << " " << c.pagesPerSheet);
    const SettingsRecord merged = MergeChanged(*model, [&](SettingsRecord& r) {
      r.dm.dmDuplex = c.duplex;
      r.dm.dmOrientation = c.orientation;
      r.priv.duplexFlags = c.binding;
      r.priv.pagesPerSheet = c.pagesPerSheet;
    });
    EXPECT_EQ(merged.priv.duplexFlags & ~DUPLEX_FLAG_PRINTER_DUPLEXES, c.result);
  }
  // A model that cannot duplex keeps simplex.
  const ModelPtr plain =
      LoadModelText("*PPD-Adobe: \"4.3\"\n*PrinterCaps: \"32768\"\n", "PLAIN.PPD");
  ASSERT_NE(plain, nullptr);
  const SettingsRecord merged = MergeChanged(*plain, [](SettingsRecord& r) {
    r.dm.dmDuplex = DMDUPLEX_VERTICAL;
    r.dm.dmFields |= DM_DUPLEX;
  });
  EXPECT_EQ(merged.dm.dmDuplex, DMDUPLEX_SIMPLEX);
  EXPECT_EQ(merged.dm.dmFields & DM_DUPLEX, 0u);
}

// A record made for another model of the family keeps the printer's own duplex
// unit: only a model with one duplexes by itself, so only there the print
// processor is spared the two-sided request.
TEST(MergeSettings, DuplexUnitOfThePrintersModel) {
  const ModelPtr unit = Shipped("BITTERN");
  const ModelPtr manual = Shipped("DUNLIN");
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(manual, nullptr);
  struct Case {
    const ModelData* madeFor;
    const ModelData* printer;
    bool printerDuplexes;
  };
  const Case cases[] = {{unit.get(), manual.get(), false}, {manual.get(), unit.get(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printerDuplexes);
    SettingsRecord incoming = Defaults(*c.madeFor);
    incoming.dm.dmDuplex = DMDUPLEX_VERTICAL;
    incoming.dm.dmFields |= DM_DUPLEX;
    ASSERT_TRUE(IsPrivateSectionValid(&incoming.dm));
    SettingsRecord current = Defaults(*c.printer);
    ASSERT_TRUE(Merge(current, Bytes(&incoming, sizeof incoming), *c.printer));
    EXPECT_EQ((current.priv.duplexFlags & DUPLEX_FLAG_PRINTER_DUPLEXES) != 0, c.printerDuplexes);
    EXPECT_EQ((current.priv.ticket.ticketDuplexFlags & DUPLEX_FLAG_REQUESTED) != 0, !c.printerDuplexes);
  }
}

// Feature choices follow the model: all rebuilt for another model file, a
// choice past its feature's options replaced by the default.
TEST(MergeSettings, FeatureOptionsFitTheModel) {
  const ModelPtr model = Shipped("BITTERN");
  ASSERT_NE(model, nullptr);
  const SettingsRecord defaults = Defaults(*model);
  ASSERT_GT(defaults.priv.featureCount, 2);
  struct Case {
    const char* what;
    std::function<void(PrivateSettings&)> change;
  };
  const Case cases[] = {
      {"another model file",
       [](PrivateSettings& p) {
         p.modelFileCrc ^= 1;
         std::memset(p.featureOptions, 1, sizeof p.featureOptions);
       }},
      {"another feature count", [](PrivateSettings& p) { p.featureCount = 64; }},
      {"choices past the end", [](PrivateSettings& p) { p.featureOptions[0] = 200; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SettingsRecord merged =
        MergeChanged(*model, [&](SettingsRecord& r) { c.change(r.priv); });
    EXPECT_EQ(merged.priv.modelFileCrc, defaults.priv.modelFileCrc);
    EXPECT_EQ(merged.priv.featureCount, defaults.priv.featureCount);
    EXPECT_EQ(std::memcmp(merged.priv.featureOptions, defaults.priv.featureOptions,
                          sizeof defaults.priv.featureOptions),
              0);
  }
  // A choice within range is the user's: the last option of the first
  // feature that has more than one.
  WORD feature = 0;
  while (OptionCount(FeatureAt(*model, feature)) < 2) ++feature;
  const auto last = static_cast<BYTE>(OptionCount(FeatureAt(*model, feature)) - 1);
  ASSERT_NE(defaults.priv.featureOptions[feature], last);
  const SettingsRecord merged =
      MergeChanged(*model, [&](SettingsRecord& r) { r.priv.featureOptions[feature] = last; });
  EXPECT_EQ(merged.priv.featureOptions[feature], last);
}
