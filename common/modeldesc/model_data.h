// The model data of a model description file: a header of scalar values,
// strings and list anchors, the features with their options, the resident
// fonts, and the order dependencies and constraints. The records keep the byte
// offsets of the compiled model file, so that packing copies them unchanged;
// they are 4-byte aligned because packed items start at multiples of 4.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modeldesc/name_index.h"
#include "pxwin/types.h"

struct Arena;

// A 24.8 fixed-point number (value times 256); lengths are PostScript points.
using Fixed = DWORD;

// Feature indexes of the predefined features; every other feature has index 17.
constexpr WORD FEATURE_PAGE_SIZE = 0;
constexpr WORD FEATURE_INPUT_SLOT = 1;
constexpr WORD FEATURE_MANUAL_FEED = 2;
constexpr WORD FEATURE_DUPLEX = 3;
constexpr WORD FEATURE_COLLATE = 4;
constexpr WORD FEATURE_RESOLUTION = 5;
constexpr WORD FEATURE_VM_OPTION = 6;
constexpr WORD FEATURE_MEDIA_TYPE = 7;
constexpr WORD FEATURE_MULTIPLE_PAGE = 8;
constexpr WORD FEATURE_TONER_SAVE_MODE = 9;
constexpr WORD FEATURE_PAGE_PROTECT = 10;
constexpr WORD FEATURE_HRC = 11;
constexpr WORD FEATURE_GRAPHICS_MODE = 12;
constexpr WORD FEATURE_PAPER = 13;
constexpr WORD FEATURE_TTMODE = 14;
constexpr WORD FEATURE_SAVE_MACRO = 15;
constexpr WORD FEATURE_BIAS_VOLT = 16;
constexpr WORD FEATURE_OTHER = 17;
constexpr std::size_t PREDEFINED_FEATURE_COUNT = 17;

// User-interface types of a feature.
constexpr WORD UI_TYPE_BOOLEAN = 0;
constexpr WORD UI_TYPE_PICK_ONE = 1;
constexpr WORD UI_TYPE_PICK_MANY = 2;

// Feature flags.
constexpr WORD FEATURE_FLAG_ALL_REQUIRE_PAGE_REGION = 0x0001;  // InputSlot only
constexpr WORD FEATURE_FLAG_NONE_REQUIRE_PAGE_REGION = 0x0002;  // InputSlot only
constexpr WORD FEATURE_FLAG_JCL = 0x0004;  // came from JCLOpenUI

// modelFlags bits.
constexpr DWORD MODEL_FLAG_QUICK_PRINT_SETUP = 0x01;
constexpr DWORD MODEL_FLAG_MQ_MONITOR = 0x02;
constexpr DWORD MODEL_FLAG_STATUS_MONITOR = 0x04;
constexpr DWORD MODEL_FLAG_GRAY_TEXT = 0x08;
constexpr DWORD MODEL_FLAG_USE_REPRINT = 0x10;
constexpr DWORD MODEL_FLAG_USE_PRINTER_FONTS = 0x20;
constexpr DWORD MODEL_FLAG_NO_BANDING = 0x40;

// Order dependency sections.
constexpr WORD SECTION_ANY_SETUP = 32;

// Entries of customParams, by parameter.
constexpr std::size_t CUSTOM_PARAM_COUNT = 5;  // Width, Height, WidthOffset, HeightOffset, Orientation

#pragma pack(push, 4)

struct OptionRecord;
struct OrderRecord;
struct ConstraintRecord;

struct FeatureRecord {
  FeatureRecord* next;
  const char* name;  // the main keyword, without asterisk
  DWORD nameHash;
  DWORD reserved20;
  const char* translation;  // hexadecimal-decoded; none when no OpenUI gave one
  union {
    const char* defaultOption;  // parse time: the default option name as written
    DWORD packedDefault;        // packed: position of the default (feature 5: dpi)
  };
  DWORD optionSize;  // bytes of each option record
  WORD featureIndex;
  WORD flags;  // FEATURE_FLAG_*
  WORD uiType;
  WORD ordinal;  // place within its group, set by packing
  DWORD installable;
  OptionRecord* options;
};

// The five fields every option record begins with.
struct OptionRecord {
  OptionRecord* next;
  const char* name;  // the option keyword
  DWORD nameHash;
  DWORD reserved20;
  const char* translation;  // hexadecimal-decoded
  const char* invocation;   // the value of the feature statement
};

// Lower-left and upper-right corners, then the raster offsets.
struct ImageableArea {
  Fixed lowerLeftX;
  Fixed lowerLeftY;
  Fixed upperRightX;
  Fixed upperRightY;
  Fixed rasterOffsetX;
  Fixed rasterOffsetY;
};

// Options of feature 0 (PageSize); feature 13 (Paper) has records of the same
// size but uses only the common fields.
struct PageSizeOptionRecord {
  OptionRecord common;
  const char* landscapeInvocation;   // PageSizeL
  const char* pageRegionInvocation;  // PageRegion
  Fixed paperWidth;
  Fixed paperHeight;
  ImageableArea imageableArea;
  ImageableArea imageableAreaL;  // landscape
};

// Options of feature 1 (InputSlot).
struct InputSlotOptionRecord {
  OptionRecord common;
  DWORD requiresPageRegion;
  DWORD reserved44;
};

// Options of feature 5 (Resolution).
struct ResolutionOptionRecord {
  OptionRecord common;
  const char* jclResolution;  // hexadecimal-decoded
  const char* setResolution;
  Fixed screenAngle;
  Fixed screenFreq;
};

// Options of feature 6 (VMOption and InstalledMemory).
struct MemoryOptionRecord {
  OptionRecord common;
  DWORD memoryValue;
  DWORD reserved44;
};

struct FontRecord {
  FontRecord* next;
  const char* name;  // the option keyword of the Font statement
  DWORD nameHash;
  DWORD reserved20;
  const char* valueText;  // the statement's whole value
  WORD reserved32;
  WORD reserved34;
  WORD fontNumber;  // 1 to 80, from the resident font table
  WORD reserved38;
};

struct CustomParam {
  DWORD order;  // 1 to 5; 0 when not given
  WORD type;    // int 0, real 1, points 2
  WORD reserved6;
  Fixed minimum;
  Fixed maximum;
};

// The first 472 bytes of both the parse context and the packed model data.
struct ModelHeader {
  DWORD totalSize;  // of the packed block
  DWORD reserved4;
  const WCHAR* modelFileName;
  const char* nickName;
  WORD formatVersion;
  WORD modelChecksum;
  WORD protocolBits;
  WORD landscapeOrientation;
  WORD ttRasterizer;
  WORD languageEncoding;
  DWORD freeVM;
  DWORD languageLevel;
  DWORD reserved44;
  const char* password;
  const char* exitServer;
  DWORD suggestedJobTimeout;
  DWORD suggestedWaitTimeout;
  DWORD colorDevice;
  DWORD printPSError;
  DWORD customPageSupported;
  DWORD hwMarginsPresent;
  Fixed hwMargins[4];  // left, bottom, right, top
  const char* customPageInvocation;
  CustomParam customParams[CUSTOM_PARAM_COUNT];
  Fixed maxMediaWidth;
  Fixed maxMediaHeight;
  WORD extensionBits;
  WORD resolutionStyle;  // 0 Resolution, 1 JCLResolution, 2 SetResolution
  Fixed screenAngle;
  Fixed screenFreq;
  DWORD reserved212;
  const char* jclBegin;
  const char* jclEnd;
  const char* jclToPSInterpreter;
  Fixed fileVersion;
  DWORD printerCaps;
  DWORD reserved248[2];
  const char* sleepModeList;
  DWORD macroSetting;
  DWORD defaultFontSetting;
  DWORD compMode1028;
  DWORD showBiasVolt;
  DWORD addUMPD;
  DWORD modelFlags;  // MODEL_FLAG_*
  const char* defaultLanguage;
  DWORD printRates;  // low 16 bits A4, high 16 bits Letter, pages per minute
  WORD documentFeatureCount;
  WORD installableFeatureCount;
  FeatureRecord* features;
  FeatureRecord* predefinedFeatures[PREDEFINED_FEATURE_COUNT];  // by feature index
  FontRecord* fonts;
  OrderRecord* orderDependencies;
  ConstraintRecord* constraints;
};

#pragma pack(pop)

// Parse time only (naturally aligned, never packed as they are); packing
// turns the list into an array of positions.
struct OrderRecord {
  OrderRecord* next;
  const char* featureName;  // without asterisk
  DWORD nameHash;
  const char* optionName;  // none when absent
  Fixed order;
  WORD section;
};

// Parse time only: choice (firstFeature, firstOption) excludes
// (secondFeature, secondOption); an absent option means any.
struct ConstraintRecord {
  ConstraintRecord* next;
  const char* firstFeature;
  DWORD nameHash;  // of firstFeature
  const char* firstOption;
  const char* secondFeature;
  const char* secondOption;
};

constexpr std::size_t KEYWORD_COUNT = 100;

// A model under construction: the header, then what only the parse needs.
struct ParseContext {
  ModelHeader header;
  Arena* arena;
  FeatureRecord* openFeature;  // the OpenUI or JCLOpenUI block in progress
  DWORD installableGroup;      // 1 inside the InstallableOptions group
  // Ends of the two lists that only grow, so that appending stays cheap
  // however many statements a file has.
  OrderRecord* lastOrderDependency;
  ConstraintRecord* lastConstraint;
  NameIndex names;
  // Rows of the keyword table handled successfully in this parse; kept here so
  // that parses on several threads do not see each other's marks.
  bool handled[KEYWORD_COUNT];
};

// The hash that lists are searched by: hash × 2 exclusive-or each byte.
inline DWORD NameHash(const char* name) {
  DWORD hash = 0;
  for (; *name != '\0'; ++name) hash = (hash << 1) ^ static_cast<BYTE>(*name);
  return hash;
}

// ---- byte offsets of the compiled model file ------------------------------
static_assert(alignof(FeatureRecord) == 4 && alignof(OptionRecord) == 4 &&
              alignof(ModelHeader) == 4 && alignof(FontRecord) == 4);
static_assert(sizeof(FeatureRecord) == 64);
static_assert(offsetof(FeatureRecord, name) == 8 && offsetof(FeatureRecord, nameHash) == 16 &&
              offsetof(FeatureRecord, translation) == 24 &&
              offsetof(FeatureRecord, defaultOption) == 32 &&
              offsetof(FeatureRecord, packedDefault) == 32 &&
              offsetof(FeatureRecord, optionSize) == 40 &&
              offsetof(FeatureRecord, featureIndex) == 44 && offsetof(FeatureRecord, flags) == 46 &&
              offsetof(FeatureRecord, uiType) == 48 && offsetof(FeatureRecord, ordinal) == 50 &&
              offsetof(FeatureRecord, installable) == 52 && offsetof(FeatureRecord, options) == 56);

static_assert(sizeof(OptionRecord) == 40);
static_assert(offsetof(OptionRecord, name) == 8 && offsetof(OptionRecord, nameHash) == 16 &&
              offsetof(OptionRecord, translation) == 24 &&
              offsetof(OptionRecord, invocation) == 32);
static_assert(sizeof(ImageableArea) == 24);
static_assert(sizeof(PageSizeOptionRecord) == 112);
static_assert(offsetof(PageSizeOptionRecord, landscapeInvocation) == 40 &&
              offsetof(PageSizeOptionRecord, pageRegionInvocation) == 48 &&
              offsetof(PageSizeOptionRecord, paperWidth) == 56 &&
              offsetof(PageSizeOptionRecord, paperHeight) == 60 &&
              offsetof(PageSizeOptionRecord, imageableArea) == 64 &&
              offsetof(PageSizeOptionRecord, imageableAreaL) == 88);
static_assert(sizeof(InputSlotOptionRecord) == 48 &&
              offsetof(InputSlotOptionRecord, requiresPageRegion) == 40);
static_assert(sizeof(ResolutionOptionRecord) == 64 &&
              offsetof(ResolutionOptionRecord, jclResolution) == 40 &&
              offsetof(ResolutionOptionRecord, setResolution) == 48 &&
              offsetof(ResolutionOptionRecord, screenAngle) == 56 &&
              offsetof(ResolutionOptionRecord, screenFreq) == 60);
static_assert(sizeof(MemoryOptionRecord) == 48 && offsetof(MemoryOptionRecord, memoryValue) == 40);

static_assert(sizeof(FontRecord) == 40);
static_assert(offsetof(FontRecord, name) == 8 && offsetof(FontRecord, nameHash) == 16 &&
              offsetof(FontRecord, valueText) == 24 && offsetof(FontRecord, reserved32) == 32 &&
              offsetof(FontRecord, fontNumber) == 36);

static_assert(sizeof(CustomParam) == 16 && offsetof(CustomParam, type) == 4 &&
              offsetof(CustomParam, minimum) == 8 && offsetof(CustomParam, maximum) == 12);

static_assert(sizeof(ModelHeader) == 472);
static_assert(offsetof(ModelHeader, modelFileName) == 8 && offsetof(ModelHeader, nickName) == 16 &&
              offsetof(ModelHeader, formatVersion) == 24 &&
              offsetof(ModelHeader, modelChecksum) == 26 &&
              offsetof(ModelHeader, protocolBits) == 28 &&
              offsetof(ModelHeader, landscapeOrientation) == 30 &&
              offsetof(ModelHeader, ttRasterizer) == 32 &&
              offsetof(ModelHeader, languageEncoding) == 34 && offsetof(ModelHeader, freeVM) == 36 &&
              offsetof(ModelHeader, languageLevel) == 40 && offsetof(ModelHeader, password) == 48 &&
              offsetof(ModelHeader, exitServer) == 56 &&
              offsetof(ModelHeader, suggestedJobTimeout) == 64 &&
              offsetof(ModelHeader, suggestedWaitTimeout) == 68 &&
              offsetof(ModelHeader, colorDevice) == 72 && offsetof(ModelHeader, printPSError) == 76 &&
              offsetof(ModelHeader, customPageSupported) == 80 &&
              offsetof(ModelHeader, hwMarginsPresent) == 84 &&
              offsetof(ModelHeader, hwMargins) == 88 &&
              offsetof(ModelHeader, customPageInvocation) == 104 &&
              offsetof(ModelHeader, customParams) == 112 &&
              offsetof(ModelHeader, maxMediaWidth) == 192 &&
              offsetof(ModelHeader, maxMediaHeight) == 196 &&
              offsetof(ModelHeader, extensionBits) == 200 &&
              offsetof(ModelHeader, resolutionStyle) == 202 &&
              offsetof(ModelHeader, screenAngle) == 204 && offsetof(ModelHeader, screenFreq) == 208 &&
              offsetof(ModelHeader, jclBegin) == 216 && offsetof(ModelHeader, jclEnd) == 224 &&
              offsetof(ModelHeader, jclToPSInterpreter) == 232 &&
              offsetof(ModelHeader, fileVersion) == 240 && offsetof(ModelHeader, printerCaps) == 244 &&
              offsetof(ModelHeader, sleepModeList) == 256 &&
              offsetof(ModelHeader, macroSetting) == 264 &&
              offsetof(ModelHeader, defaultFontSetting) == 268 &&
              offsetof(ModelHeader, compMode1028) == 272 &&
              offsetof(ModelHeader, showBiasVolt) == 276 && offsetof(ModelHeader, addUMPD) == 280 &&
              offsetof(ModelHeader, modelFlags) == 284 &&
              offsetof(ModelHeader, defaultLanguage) == 288 &&
              offsetof(ModelHeader, printRates) == 296 &&
              offsetof(ModelHeader, documentFeatureCount) == 300 &&
              offsetof(ModelHeader, installableFeatureCount) == 302 &&
              offsetof(ModelHeader, features) == 304 &&
              offsetof(ModelHeader, predefinedFeatures) == 312 &&
              offsetof(ModelHeader, fonts) == 448 &&
              offsetof(ModelHeader, orderDependencies) == 456 &&
              offsetof(ModelHeader, constraints) == 464);
static_assert(offsetof(ParseContext, header) == 0);
