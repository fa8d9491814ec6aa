/*
 * Builds the text of a CUPS PPD from a model description. CupsPpdOfFile packs and relocates the
 * model, reads the names in a separate parse of the same file, and hands both to CupsPpd, which
 * writes line by line into a PpdWriter and takes the finished text at the end. Option names are
 * written as the model has them and feature names come from CupsFeatureName, because the print
 * filter looks the marked choices up in the model by these names. The user-defined page size is
 * left out of the options, the defaults and the constraints alike, and reappears as the custom
 * page size.
 */
#include "cups_ppd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <utility>

#include "commands.h"
#include "model_blocks.h"
#include "modeldesc/queries.h"
#include "modeldesc/relocate.h"
#include "modeldesc/statement.h"

namespace {

// A length of the model (24.8 points) as PPD writes numbers: at most two decimals.
std::string Points(Fixed value) {
  // 2176 is 8.5 points: it prints as 8.50 and ends as 8.5. For 100 points the zeros are stripped
  // from 100.00 up to the dot, which protects the zeros before it, and then the dot goes too.
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value / 256.0);
  std::string number(text);
  while (number.back() == '0') number.pop_back();
  if (number.back() == '.') number.pop_back();
  return number;
}

// A translation as PPD takes it: printable Latin-1 without quotes or colons,
// at most 80 bytes; the keyword when the model gives none.
std::string Translation(const char* translation, const char* keyword) {
  // A colon would end the translation early in the PPD line. Dropped bytes do not count towards
  // the 80, and when nothing is left the keyword is used as it stands, so the result is empty just
  // for an empty keyword.
  std::string text;
  for (const char* p = translation != nullptr && *translation != '\0' ? translation : keyword; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x20 || byte == 0x7F || byte == ':' || byte == '"') continue;
    if (text.size() == 80) break;
    text.push_back(*p);
  }
  return text.empty() ? std::string(keyword) : text;
}

// A double quote would end the quoted PPD value and a control character could break the line, so
// both are dropped. The cast to unsigned matters: where char is signed, Latin-1 letters would
// otherwise compare as negative and be lost.
std::string Quoted(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '"' && static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
  }
  return out;
}

bool IsPageSize(const FeatureRecord& feature) { return feature.featureIndex == FEATURE_PAGE_SIZE; }

// Features the PPD does not list as they stand: PageRegion and the paper
// codes come from the page sizes.
bool Skipped(const FeatureRecord& feature) {
  return feature.featureIndex == FEATURE_PAPER || std::strcmp(feature.name, "PageRegion") == 0;
}

// The user-defined size is CUPS's custom page size, not a size of its own.
bool SkippedOption(const FeatureRecord& feature, const OptionRecord& option) {
  return IsPageSize(feature) && std::strcmp(option.name, "User") == 0;
}

// The model's own boolean mark is not enough: the feature must have two options and both must be
// named True or False. Otherwise it is written as PickOne.
bool IsBoolean(const FeatureRecord& feature) {
  if (feature.uiType != UI_TYPE_BOOLEAN || OptionCount(&feature) != 2) return false;
  for (const OptionRecord* option = feature.options; option != nullptr; option = option->next) {
    if (std::strcmp(option->name, "True") != 0 && std::strcmp(option->name, "False") != 0) return false;
  }
  return true;
}

// The packed default is looked up among the resolutions for the resolution feature and as an
// option position for the others. When that finds nothing, or finds the left-out user size, the
// first option the PPD does list is taken; a feature without one gives an empty name. The pointer
// returned points into the model or to a literal.
const char* DefaultOptionName(const ModelData& model, const FeatureRecord& feature) {
  const OptionRecord* option = nullptr;
  if (feature.featureIndex == FEATURE_RESOLUTION) {
    const ResolutionOptionRecord* resolution = ResolutionOption(model, feature.packedDefault);
    option = resolution != nullptr ? &resolution->common : feature.options;
  } else {
    option = OptionAt(&feature, feature.packedDefault);
  }
  if (option == nullptr || SkippedOption(feature, *option)) {
    for (option = feature.options; option != nullptr && SkippedOption(feature, *option); option = option->next) {
    }
  }
  return option != nullptr ? option->name : "";
}

// Collects the PPD text in the order of the calls, so the caller is responsible for the nesting of
// groups and for closing each UI it opens. It keeps a reference to the model, which must outlive
// it.
class PpdWriter {
 public:
  explicit PpdWriter(const ModelData& model) : model_(model) {}

  void Line(const std::string& line) { text_ += line + "\n"; }
  // Moves the text out, so this is the last call on a writer.
  std::string Take() { return std::move(text_); }

  // Writes the opening lines only; the choices and the matching CloseUI are the caller's to add.
  // The order number places the choice in the setup sequence: installed options use 10, page sizes
  // 30, document features 40 plus their position, and the job choices 100.
  void OpenUi(const std::string& name, const std::string& translation, bool boolean, int order,
              const std::string& defaultChoice) {
    Line("*OpenUI *" + name + "/" + translation + ": " + (boolean ? "Boolean" : "PickOne"));
    Line("*OrderDependency: " + std::to_string(order) + " AnySetup *" + name);
    Line("*Default" + name + ": " + defaultChoice);
  }

  // A feature of the model with its options and default.
  void Feature(const FeatureRecord& feature, int order) {
    const std::string name = CupsFeatureName(feature);
    OpenUi(name, Translation(feature.translation, name.c_str()), IsBoolean(feature), order,
           DefaultOptionName(model_, feature));
    // The default written above is chosen with the same SkippedOption test, so it names an option
    // this loop lists.
    for (const OptionRecord* option = feature.options; option != nullptr; option = option->next) {
      if (SkippedOption(feature, *option)) continue;
      Line("*" + name + " " + option->name + "/" + Translation(option->translation, option->name) + ": \"" +
           Code(feature, *option) + "\"");
    }
    Line("*CloseUI: *" + name);
  }

  // The page sizes: PageSize, PageRegion, the imageable areas and the paper dimensions.
  void PageSizes(const FeatureRecord& feature) {
    Feature(feature, 30);
    // One default serves PageSize, PageRegion, ImageableArea and PaperDimension, and ForSizes
    // gives the lists below the same sizes in the same order. A size missing from one of them
    // would leave the others without their match.
    const std::string defaultSize = DefaultOptionName(model_, feature);
    Line("*OpenUI *PageRegion/" + Translation(feature.translation, "PageRegion") + ": PickOne");
    Line("*OrderDependency: 30 AnySetup *PageRegion");
    Line("*DefaultPageRegion: " + defaultSize);
    ForSizes(feature, [&](const PageSizeOptionRecord& size) {
      Line(std::string("*PageRegion ") + size.common.name + "/" + Translation(size.common.translation, size.common.name) +
           ": \"" + Code(feature, size.common) + "\"");
    });
    Line("*CloseUI: *PageRegion");
    Line("*DefaultImageableArea: " + defaultSize);
    ForSizes(feature, [&](const PageSizeOptionRecord& size) {
      const ImageableArea& a = size.imageableArea;
      Line(std::string("*ImageableArea ") + size.common.name + ": \"" + Points(a.lowerLeftX) + " " +
           Points(a.lowerLeftY) + " " + Points(a.upperRightX) + " " + Points(a.upperRightY) + "\"");
    });
    Line("*DefaultPaperDimension: " + defaultSize);
    ForSizes(feature, [&](const PageSizeOptionRecord& size) {
      Line(std::string("*PaperDimension ") + size.common.name + ": \"" + Points(size.paperWidth) + " " +
           Points(size.paperHeight) + "\"");
    });
  }

  // The custom page size, when the model takes a user-defined paper.
  void CustomSize(const FeatureRecord& pageSize) {
    const ModelHeader& h = model_.header;
    bool user = false;
    for (const OptionRecord* option = pageSize.options; option != nullptr; option = option->next) {
      user = user || SkippedOption(pageSize, *option);
    }
    // Both signs are needed: a User option in the page sizes and the header's flag for custom
    // pages. Without them no custom size is offered.
    if (!user || h.customPageSupported == 0) return;
    static constexpr const char* PARAMS[CUSTOM_PARAM_COUNT] = {"Width", "Height", "WidthOffset", "HeightOffset",
                                                               "Orientation"};
    static constexpr const char* TYPES[] = {"int", "real", "points"};
    Line("*VariablePaperSize: True");
    Line("*MaxMediaWidth: \"" + Points(h.maxMediaWidth) + "\"");
    Line("*MaxMediaHeight: \"" + Points(h.maxMediaHeight) + "\"");
    // The five parameters arrive on the stack in the order numbered below. Three pops remove the
    // orientation and the two offsets, leaving width and height. The dictionary mark, /PageSize
    // and the array mark then lie above them, and 5 -2 roll lifts the two numbers over these into
    // the array. Changing the order of PARAMS would break this code.
    Line("*CustomPageSize True: \"pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice\"");
    for (std::size_t i = 0; i < CUSTOM_PARAM_COUNT; ++i) {
      const CustomParam& param = h.customParams[i];
      const bool orientation = i == 4;
      // An unknown type number falls back to points, which also keeps the index inside TYPES. The
      // orientation is fixed to an int with the range 0 to 0, whatever the model says.
      const std::string type = orientation ? "int" : param.type < 3 ? TYPES[param.type] : "points";
      const std::string low = orientation ? "0" : Points(param.minimum);
      const std::string high = orientation ? "0" : Points(param.maximum);
      Line(std::string("*ParamCustomPageSize ") + PARAMS[i] + ": " + std::to_string(i + 1) + " " + type + " " + low +
           " " + high);
    }
  }

  void Constraints(const std::set<std::pair<WORD, WORD>>& dropped) {
    for (const ConstraintEntry& entry : ConstraintEntries(model_)) {
      if (entry.firstFeature == VOID_POSITION) continue;
      const std::string first = Choice(entry.firstFeature, entry.firstOption, dropped);
      const std::string second = Choice(entry.secondFeature, entry.secondOption, dropped);
      // A constraint is written when both sides exist in the PPD. If one side was left out, the
      // whole entry goes, as a line naming an unlisted choice would refer to nothing.
      if (!first.empty() && !second.empty()) Line("*UIConstraints: " + first + " " + second);
    }
  }

 private:
  // What a choice sends: nothing but the page size, which is also what a
  // PostScript consumer of the PPD would take; the filter reads the choices.
  std::string Code(const FeatureRecord& feature, const OptionRecord& option) const {
    if (!IsPageSize(feature)) return "";
    // The cast holds just for options of the page size feature, so the test above must stay before
    // it. A size of 612 by 792 points gives <</PageSize[612 792]/ImagingBBox null>>setpagedevice.
    const auto& size = reinterpret_cast<const PageSizeOptionRecord&>(option);
    return "<</PageSize[" + Points(size.paperWidth) + " " + Points(size.paperHeight) +
           "]/ImagingBBox null>>setpagedevice";
  }

  // Must be called with the page size feature alone, since each option is cast to the larger page
  // size record.
  template <typename Each>
  void ForSizes(const FeatureRecord& feature, Each each) {
    for (const OptionRecord* option = feature.options; option != nullptr; option = option->next) {
      if (!SkippedOption(feature, *option)) each(reinterpret_cast<const PageSizeOptionRecord&>(*option));
    }
  }

  // "*Feature Option" of a constraint; empty when the PPD lacks it.
  std::string Choice(WORD featurePosition, WORD optionPosition, const std::set<std::pair<WORD, WORD>>& dropped) const {
    const FeatureRecord* feature = FeatureAt(model_, featurePosition);
    if (feature == nullptr || Skipped(*feature) || dropped.count({featurePosition, optionPosition}) != 0) return "";
    std::string choice = "*" + CupsFeatureName(*feature);
    // A constraint on any option names the feature alone, which in a PPD covers its choices as a
    // whole.
    if (optionPosition == ANY_OPTION) return choice;
    const OptionRecord* option = OptionAt(feature, optionPosition);
    if (option == nullptr) return "";
    return choice + " " + option->name;
  }

  const ModelData& model_;
  std::string text_;
};

// The driver's own job choices: keeping the job in the printer, its PIN and its name.
void JobChoices(PpdWriter& ppd) {
  ppd.Line("*OpenGroup: pxdrvJob/Job Storage");
  ppd.OpenUi(CUPS_HOLD_KEYWORD, "Keep in Printer", false, 100, "Off");
  // The part before the slash is the choice CUPS marks, and HoldFields compares against exactly
  // these five words; the part after it is just shown to the user.
  for (const char* choice : {"Off/Print Normally", "Reprint/Print and Keep for Reprinting", "Proof/Proof and Hold",
                             "Secure/Secure Print with PIN", "Public/Store in Printer"}) {
    ppd.Line(std::string("*") + CUPS_HOLD_KEYWORD + " " + choice + ": \"\"");
  }
  ppd.Line(std::string("*CloseUI: *") + CUPS_HOLD_KEYWORD);
  ppd.OpenUi(CUPS_PIN_KEYWORD, "PIN", false, 100, "None");
  ppd.Line(std::string("*") + CUPS_PIN_KEYWORD + " None/None: \"\"");
  ppd.Line(std::string("*CloseUI: *") + CUPS_PIN_KEYWORD);
  // The PIN has one listed choice, None, and takes its value through the custom one. The lengths 4
  // and 4 ask for exactly four characters, which agrees with the four-digit check in HoldFields.
  ppd.Line(std::string("*Custom") + CUPS_PIN_KEYWORD + " True/PIN: \"\"");
  ppd.Line(std::string("*ParamCustom") + CUPS_PIN_KEYWORD + " Pin/PIN (4 digits): 1 passcode 4 4");
  ppd.OpenUi(CUPS_JOB_NAME_KEYWORD, "Job Name", false, 100, "Title");
  ppd.Line(std::string("*") + CUPS_JOB_NAME_KEYWORD + " Title/Document Title: \"\"");
  ppd.Line(std::string("*CloseUI: *") + CUPS_JOB_NAME_KEYWORD);
  ppd.Line(std::string("*Custom") + CUPS_JOB_NAME_KEYWORD + " True/Job Name: \"\"");
  // A typed name may have 1 to 79 characters. The listed choice Title stands for no name given,
  // and the document title is then used.
  ppd.Line(std::string("*ParamCustom") + CUPS_JOB_NAME_KEYWORD + " Name/Job Name: 1 string 1 79");
  ppd.Line("*CloseGroup: pxdrvJob");
}

struct NameReader {
  ModelNames names;
};

// Called for each statement of the file. The first non-empty quoted value of a keyword wins,
// because a target already filled is left alone. It returns PARSE_OK in every case, so other
// statements do not stop the parse.
ParseStatus TakeName(void* context, Statement& statement) {
  auto& names = static_cast<NameReader*>(context)->names;
  const std::string_view keyword = statement.mainKeyword;
  std::string* target = keyword == "Manufacturer" ? &names.manufacturer
                        : keyword == "ModelName"  ? &names.modelName
                        : keyword == "NickName"   ? &names.nickName
                                                  : nullptr;
  if (target != nullptr && target->empty() && statement.valueKind == VALUE_QUOTED) {
    *target = Quoted(std::string_view(statement.value, statement.valueLength));
  }
  return PARSE_OK;
}

}  // namespace

// The resolution feature gets the fixed keyword Resolution whatever the model calls it. The PPD
// writer and DocumentFields both rely on this function, so a change affects the keywords on both
// sides at once.
std::string CupsFeatureName(const FeatureRecord& feature) {
  return feature.featureIndex == FEATURE_RESOLUTION ? "Resolution" : feature.name;
}

ModelNames ReadModelNames(const std::filesystem::path& file) {
  NameReader reader;
  if (!ParseModelStatements(&reader, TakeName, nullptr, ModelPath(file).c_str())) {
    throw CommandError("cannot read " + file.string(), 2);
  }
  ModelNames& names = reader.names;
  // The two names fill in for each other first. Just when both are missing does the file name
  // without its extension serve for both, so after these lines neither is left empty by a model
  // that gave the other.
  if (names.modelName.empty()) names.modelName = names.nickName;
  if (names.nickName.empty()) names.nickName = names.modelName;
  if (names.modelName.empty()) names.modelName = names.nickName = file.stem().string();
  if (names.manufacturer.empty()) names.manufacturer = "Generic";
  return names;
}

std::string CupsPpd(const ModelData& model, const ModelNames& names, const std::string& modelFileName) {
  const ModelHeader& h = model.header;
  PpdWriter ppd(model);
  ppd.Line("*PPD-Adobe: \"4.3\"");
  ppd.Line("*% CUPS printer description made by pxdrv from " + modelFileName);
  ppd.Line("*FormatVersion: \"4.3\"");
  // A whole version loses its decimals in Points, so .0 is put back: 256 gives 1.0, while 384
  // gives 1.5 as it is.
  ppd.Line("*FileVersion: \"" + Points(h.fileVersion) + (h.fileVersion % 256 == 0 ? ".0" : "") + "\"");
  ppd.Line("*LanguageVersion: English");
  ppd.Line("*LanguageEncoding: ISOLatin1");
  ppd.Line("*PCFileName: \"" + modelFileName + "\"");
  ppd.Line("*Manufacturer: \"" + names.manufacturer + "\"");
  ppd.Line("*Product: \"(" + names.modelName + ")\"");
  ppd.Line("*ModelName: \"" + names.modelName + "\"");
  ppd.Line("*ShortNickName: \"" + names.nickName.substr(0, 31) + "\"");
  ppd.Line("*NickName: \"" + names.nickName + ", pxdrv\"");
  ppd.Line("*PSVersion: \"(3010.000) 0\"");
  ppd.Line("*LanguageLevel: \"3\"");
  ppd.Line(std::string("*ColorDevice: ") + (h.colorDevice != 0 ? "True" : "False"));
  ppd.Line(std::string("*DefaultColorSpace: ") + (h.colorDevice != 0 ? "RGB" : "Gray"));
  ppd.Line("*FileSystem: False");
  // The low word of the print rates is the throughput, raised to 1 when the model gives 0.
  ppd.Line("*Throughput: \"" + std::to_string(std::max<DWORD>(1, h.printRates & 0xFFFF)) + "\"");
  ppd.Line(std::string("*LandscapeOrientation: ") + (h.landscapeOrientation == 2 ? "Minus90" : "Plus90"));
  ppd.Line("*TTRasterizer: Type42");
  ppd.Line("*cupsVersion: 2.4");
  ppd.Line("*cupsManualCopies: False");
  // The fields are the type taken in, the type put out, the cost and the program to run.
  ppd.Line(std::string("*cupsFilter2: \"application/vnd.cups-pdf application/vnd.pxdrv-stream 0 ") +
           CUPS_FILTER_NAME + "\"");
  // The filter reads this value back to find the model among the installed ones and refuses one
  // with a slash, so it has to be a bare file name.
  ppd.Line(std::string("*") + CUPS_MODEL_KEYWORD + ": \"" + modelFileName + "\"");
  if (h.hwMarginsPresent != 0) {
    ppd.Line("*HWMargins: " + Points(h.hwMargins[0]) + " " + Points(h.hwMargins[1]) + " " + Points(h.hwMargins[2]) +
             " " + Points(h.hwMargins[3]));
  }

  // The user-defined size and what constrains it are left out with it.
  std::set<std::pair<WORD, WORD>> dropped;
  const DWORD documentCount = h.documentFeatureCount;
  // Installable features follow the document features in one run of positions, and constraints
  // refer to both by these positions.
  const DWORD total = documentCount + h.installableFeatureCount;
  for (DWORD position = 0; position < total; ++position) {
    const FeatureRecord* feature = FeatureAt(model, position);
    if (feature == nullptr) break;
    WORD optionPosition = 0;
    // The position advances over skipped options too, since constraints count the options as the
    // model has them.
    for (const OptionRecord* option = feature->options; option != nullptr; option = option->next, ++optionPosition) {
      if (SkippedOption(*feature, *option)) dropped.insert({static_cast<WORD>(position), optionPosition});
    }
  }

  ppd.Line("*OpenGroup: General/General");
  for (DWORD position = 0; position < documentCount; ++position) {
    const FeatureRecord* feature = FeatureAt(model, position);
    // A feature without options is passed over, as it would open a UI with nothing to choose.
    if (feature == nullptr || Skipped(*feature) || feature->options == nullptr) continue;
    if (IsPageSize(*feature)) {
      ppd.PageSizes(*feature);
      ppd.CustomSize(*feature);
    } else {
      ppd.Feature(*feature, 40 + static_cast<int>(position));
    }
  }
  ppd.Line("*CloseGroup: General");
  if (total > documentCount) {
    // CUPS treats the group InstallableOptions as the printer's equipment and not as choices of a
    // job, so its name must stay as it is.
    ppd.Line("*OpenGroup: InstallableOptions/Installed Options");
    for (DWORD position = documentCount; position < total; ++position) {
      const FeatureRecord* feature = FeatureAt(model, position);
      if (feature != nullptr && feature->options != nullptr) ppd.Feature(*feature, 10);
    }
    ppd.Line("*CloseGroup: InstallableOptions");
  }
  JobChoices(ppd);
  ppd.Constraints(dropped);
  ppd.Line("*% End of " + modelFileName);
  return ppd.Take();
}

std::string CupsPpdOfFile(const std::filesystem::path& file) {
  ModelBlock model = PackModelFile(file);
  // Relocation must succeed before anything follows a pointer in the packed block. The block lives
  // until this function returns, which is long enough because CupsPpd hands back a string of its
  // own.
  if (!RelocateModelData(model.get())) throw CommandError(file.string() + ": the packed model is unusable", 1);
  return CupsPpd(*model, ReadModelNames(file), file.filename().string());
}
