// The word tables of the keyword handlers (MatchWord). A table's last number
// answers a word it does not hold; WORD_UNKNOWN there means "not stored" or
// "statement ignored".
#pragma once

#include "modeldesc/lexical.h"

constexpr LONG WORD_UNKNOWN = -1;

extern const WordEntry kTruthWords[];        // True 1, False 0; else 0
extern const WordEntry kProtocolWords[];     // bits of protocolBits; else 0
extern const WordEntry kEncodingWords[];     // languageEncoding; else unknown
extern const WordEntry kLanguageWords[];     // languageEncoding from LanguageVersion; else unknown
extern const WordEntry kRasterizerWords[];   // TrueType rasterizer; else unknown
extern const WordEntry kOrientationWords[];  // landscape orientation; else unknown
extern const WordEntry kUiTypeWords[];       // UI_TYPE_*; else PickOne
extern const WordEntry kCustomParamWords[];  // index into customParams; else unknown
extern const WordEntry kParamTypeWords[];    // custom parameter type; else unknown
extern const WordEntry kSectionWords[];      // order dependency sections; else AnySetup
extern const WordEntry kExtensionWords[];    // bits of extensionBits; else 0
extern const WordEntry kGroupWords[];        // InstallableOptions 1; else 0

// truth(text): 1 for True, 0 for anything else.
inline DWORD Truth(const char* text) { return static_cast<DWORD>(MatchWord(text, kTruthWords)); }
