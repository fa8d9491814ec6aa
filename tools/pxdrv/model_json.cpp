/*
 * Turns a packed model into a JSON tree for output. ModelJson is the entry point: it copies the
 * header fields, then walks the linked lists of features, options and fonts that hang from the
 * same header. ModelText and FixedNumber convert the strings and fixed-point numbers on the way,
 * so absent text stays distinct from empty text and numbers appear in whole units. The code only
 * reads the model, and the ordered JSON type keeps the keys in the order in which they are added
 * here.
 */
#include "model_json.h"

#include <cstdio>
#include <string>

#include "host/text_convert.h"

namespace {

using json = nlohmann::ordered_json;

// Indexed in step with customParams in the header, so the order here must match the order of that
// array. If COUNT grows without a new name, the last entries are null pointers, which cannot be
// turned into JSON strings.
constexpr const char* CUSTOM_PARAM_NAMES[CUSTOM_PARAM_COUNT] = {"Width", "Height", "WidthOffset",
                                                               "HeightOffset", "Orientation"};

json ImageableAreaJson(const ImageableArea& area) {
  return {{"lowerLeftX", FixedNumber(area.lowerLeftX)},
          {"lowerLeftY", FixedNumber(area.lowerLeftY)},
          {"upperRightX", FixedNumber(area.upperRightX)},
          {"upperRightY", FixedNumber(area.upperRightY)},
          {"rasterOffsetX", FixedNumber(area.rasterOffsetX)},
          {"rasterOffsetY", FixedNumber(area.rasterOffsetY)}};
}

// The option's common fields and those its feature adds.
json OptionJson(const FeatureRecord& feature, const OptionRecord& option) {
  // The JSON library makes an object of a brace list when every item is a pair that starts with a
  // string; otherwise it makes an array. Keep that shape when adding fields.
  json out = {{"name", ModelText(option.name)},
              {"translation", ModelText(option.translation)},
              {"invocation", ModelText(option.invocation)}};
  // The feature's index is the only sign of which larger record the option really is. Each cast
  // relies on that record starting with the common option fields, and a case paired with the wrong
  // type would read unrelated memory.
  switch (feature.featureIndex) {
    case FEATURE_PAGE_SIZE: {
      const auto& page = reinterpret_cast<const PageSizeOptionRecord&>(option);
      out["landscapeInvocation"] = ModelText(page.landscapeInvocation);
      out["pageRegionInvocation"] = ModelText(page.pageRegionInvocation);
      out["paperWidth"] = FixedNumber(page.paperWidth);
      out["paperHeight"] = FixedNumber(page.paperHeight);
      out["imageableArea"] = ImageableAreaJson(page.imageableArea);
      out["imageableAreaL"] = ImageableAreaJson(page.imageableAreaL);
      break;
    }
    case FEATURE_INPUT_SLOT:
      out["requiresPageRegion"] = reinterpret_cast<const InputSlotOptionRecord&>(option).requiresPageRegion;
      break;
    case FEATURE_RESOLUTION: {
      const auto& resolution = reinterpret_cast<const ResolutionOptionRecord&>(option);
      out["jclResolution"] = ModelText(resolution.jclResolution);
      out["setResolution"] = ModelText(resolution.setResolution);
      out["screenAngle"] = FixedNumber(resolution.screenAngle);
      out["screenFreq"] = FixedNumber(resolution.screenFreq);
      break;
    }
    case FEATURE_VM_OPTION:
      out["memoryValue"] = reinterpret_cast<const MemoryOptionRecord&>(option).memoryValue;
      break;
    // Options of other features carry just the three common fields, so their objects have no extra
    // keys.
    default:
      break;
  }
  return out;
}

// Takes the whole view and not just the header, because the default of a feature is worked out by
// the view.
json FeaturesJson(const ModelView& model) {
  json features = json::array();
  for (const FeatureRecord* feature = model.Header().features; feature != nullptr;
       feature = feature->next) {
    // Starts as an explicit empty array, so a feature without options gives [] and not null.
    json options = json::array();
    for (const OptionRecord* option = feature->options; option != nullptr; option = option->next) {
      options.push_back(OptionJson(*feature, *option));
    }
    // The options array is moved in because it can be large and the next pass builds a new one.
    features.push_back({{"index", feature->featureIndex},
                        {"name", ModelText(feature->name)},
                        {"translation", ModelText(feature->translation)},
                        {"uiType", feature->uiType},
                        {"flags", feature->flags},
                        {"installable", feature->installable},
                        {"ordinal", feature->ordinal},
                        {"default", model.FeatureDefault(*feature)},
                        {"options", std::move(options)}});
  }
  return features;
}

json FontsJson(const ModelHeader& header) {
  json fonts = json::array();
  for (const FontRecord* font = header.fonts; font != nullptr; font = font->next) {
    fonts.push_back({{"name", ModelText(font->name)},
                     {"number", font->fontNumber},
                     {"valueText", ModelText(font->valueText)}});
  }
  return fonts;
}

// Gives one entry for each slot, whether or not the model supports custom pages;
// customPageSupported in the header tells whether they matter.
json CustomParamsJson(const ModelHeader& header) {
  json params = json::array();
  for (std::size_t i = 0; i < CUSTOM_PARAM_COUNT; ++i) {
    const CustomParam& param = header.customParams[i];
    params.push_back({{"name", CUSTOM_PARAM_NAMES[i]},
                      {"order", param.order},
                      {"type", param.type},
                      {"minimum", FixedNumber(param.minimum)},
                      {"maximum", FixedNumber(param.maximum)}});
  }
  return params;
}

// Written as text so that the leading zeros stay: 0x1F becomes "0x001F". Six characters and the
// terminator fit in the buffer.
std::string HexWord(WORD value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

// A null pointer becomes JSON null, while an empty string becomes "". Every other byte is taken as
// the code point of the same value, which gives valid UTF-8 for any input; raw high bytes would
// make the JSON library throw when the tree is dumped.
json ModelText(const char* text) {
  if (text == nullptr) return nullptr;
  std::string utf8;
  for (; *text != '\0'; ++text) {
    auto byte = static_cast<unsigned char>(*text);
    if (byte < 0x80) {
      utf8 += static_cast<char>(byte);
    } else {
      // Code points 0x80 to 0xFF take two bytes: the top two bits go into the first, the low six
      // into the second. For 0xE9 that is 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. The shift binds
      // tighter than the OR, so no brackets are needed.
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// The low eight bits are the fraction: 384 becomes 1.5 and 156672 becomes 612. The cast comes
// first, because an integer division would drop the fraction.
json FixedNumber(Fixed value) { return static_cast<double>(value) / 256.0; }

json ModelJson(const ModelView& model) {
  const ModelHeader& h = model.Header();
  // The wide file name has its own conversion, and both branches of its null check are wrapped as
  // JSON values so that their types agree. The checksum goes out as hex text, while the flag words
  // stay plain numbers. The four hardware margins are stored in the order left, bottom, right,
  // top, and the names given to the indexes depend on it.
  json header = {
      {"totalSize", h.totalSize},
      {"modelFileName", h.modelFileName != nullptr ? json(Utf8FromWide(h.modelFileName)) : json()},
      {"nickName", ModelText(h.nickName)},
      {"formatVersion", h.formatVersion},
      {"modelChecksum", HexWord(h.modelChecksum)},
      {"protocolBits", h.protocolBits},
      {"landscapeOrientation", h.landscapeOrientation},
      {"ttRasterizer", h.ttRasterizer},
      {"languageEncoding", h.languageEncoding},
      {"freeVM", h.freeVM},
      {"languageLevel", h.languageLevel},
      {"password", ModelText(h.password)},
      {"exitServer", ModelText(h.exitServer)},
      {"suggestedJobTimeout", h.suggestedJobTimeout},
      {"suggestedWaitTimeout", h.suggestedWaitTimeout},
      {"colorDevice", h.colorDevice},
      {"printPSError", h.printPSError},
      {"customPageSupported", h.customPageSupported},
      {"hwMarginsPresent", h.hwMarginsPresent},
      {"hwMargins",
       {{"left", FixedNumber(h.hwMargins[0])},
        {"bottom", FixedNumber(h.hwMargins[1])},
        {"right", FixedNumber(h.hwMargins[2])},
        {"top", FixedNumber(h.hwMargins[3])}}},
      {"customPageInvocation", ModelText(h.customPageInvocation)},
      {"customParams", CustomParamsJson(h)},
      {"maxMediaWidth", FixedNumber(h.maxMediaWidth)},
      {"maxMediaHeight", FixedNumber(h.maxMediaHeight)},
      {"extensionBits", h.extensionBits},
      {"resolutionStyle", h.resolutionStyle},
      {"screenAngle", FixedNumber(h.screenAngle)},
      {"screenFreq", FixedNumber(h.screenFreq)},
      {"jclBegin", ModelText(h.jclBegin)},
      {"jclEnd", ModelText(h.jclEnd)},
      {"jclToPSInterpreter", ModelText(h.jclToPSInterpreter)},
      {"fileVersion", FixedNumber(h.fileVersion)},
      {"printerCaps", h.printerCaps},
      {"sleepModeList", ModelText(h.sleepModeList)},
      {"macroSetting", h.macroSetting},
      {"defaultFontSetting", h.defaultFontSetting},
      {"compMode1028", h.compMode1028},
      {"showBiasVolt", h.showBiasVolt},
      {"addUMPD", h.addUMPD},
      {"modelFlags", h.modelFlags},
      {"defaultLanguage", ModelText(h.defaultLanguage)},
      {"printRates", h.printRates},
      {"documentFeatureCount", h.documentFeatureCount},
      {"installableFeatureCount", h.installableFeatureCount},
  };
  // Features, order dependencies and constraints come through the view, while fonts need only the
  // header. The result holds its own copies of the text, so it does not depend on the model's
  // strings afterwards.
  return {{"header", std::move(header)},
          {"features", FeaturesJson(model)},
          {"fonts", FontsJson(h)},
          {"orderDependencies", model.OrderDependencies()},
          {"constraints", model.Constraints()}};
}
