// Settings records from applications on arbitrary bytes of any length: merged
// into default settings in both libraries' forms, the merged record must
// still be sound, and its paper must be found or refused cleanly. The bytes
// also serve as a destination buffer of their own size for the copy.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_model.h"
#include "pxwin/user.h"
#include "settings/defaults.h"
#include "settings/merge.h"
#include "settings/paper.h"
#include "settings/record_check.h"

namespace {

// A model with what the merge checks values against: page sizes named by a
// Paper feature, resolutions, duplex and collation.
constexpr char MODEL_FILE[] =
    FUZZ_MODEL_HEAD
    "*PageSize User/User Defined: \"&l101A\"\n"
    "*ImageableArea Letter: \"18 12 594 774 0 0\"\n"
    "*ImageableArea A4: \"18 12 577.28 823.89 16.72 0\"\n"
    "*ImageableArea User: \"18 12 594 1134 0 0\"\n"
    "*PaperDimension Letter: \"612 792\"\n"
    "*PaperDimension A4: \"595.28 841.89\"\n"
    "*PaperDimension User: \"612 1152\"\n"
    "*Paper Letter/Letter: \"1\"\n"
    "*Paper A4/A4: \"9\"\n"
    "*Paper User/User Defined: \"256\"\n"
    "*DefaultDuplex: None\n"
    "*Duplex None/Off: \"\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"\"\n"
    "*Collate True/On: \"\"\n"
    "*Collate False/Off: \"\"\n";

const ModelData& Model() {
  static const ModelData& model = LoadFuzzModel("MERGE.PPD", MODEL_FILE);
  return model;
}

const SettingsRecord& Defaults() {
  static const SettingsRecord defaults = [] {
    SettingsRecord record;
    Require(MakeDefaultSettings(&record, u"Fuzz", &Model(), false));
    return record;
  }();
  return defaults;
}

void MergeInto(const std::uint8_t* data, std::size_t size, SettingsForm form) {
  SettingsRecord current = Defaults();
  const auto* incoming = reinterpret_cast<const DEVMODEW*>(data);
  if (!MergeSettings(&current, incoming, size, &Model(), nullptr, form)) {
    // A failed merge leaves the record as it was.
    Require(std::memcmp(&current, &Defaults(), sizeof current) == 0);
    return;
  }
  Require(IsPrivateSectionValid(&current.dm));
  PaperRecord paper;
  PaperGeometry geometry;
  if (FindPaper(&current, &Model(), &paper) != PAPER_NOT_FOUND) {
    FillPaperGeometry(&Model(), &paper, &geometry);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly as many bytes as the input, so that a read past them is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  MergeInto(bytes.data(), size, SETTINGS_FORM_GRAPHICS);
  PxSetForegroundClassName(size % 2 == 0 ? u"OpusApp" : u"FLWApp");
  MergeInto(bytes.data(), size, SETTINGS_FORM_USER_INTERFACE);
  // Last, as the merges must see the input as it came.
  CopySettings(&Defaults().dm, sizeof(SettingsRecord), reinterpret_cast<DEVMODEW*>(bytes.data()),
               size);
  return 0;
}
