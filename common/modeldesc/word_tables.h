// The word tables of the keyword handlers (MatchWord). A table's last number
// answers a word it does not hold; WORD_UNKNOWN there means "not stored" or
// "statement ignored".
#pragma once

#include "modeldesc/lexical.h"

constexpr LONG WORD_UNKNOWN = -1;

extern const WordEntry TRUTH_WORDS[];        // True 1, False 0; else 0
extern const WordEntry PROTOCOL_WORDS[];     // bits of protocolBits; else 0
extern const WordEntry ENCODING_WORDS[];     // languageEncoding; else unknown
extern const WordEntry LANGUAGE_WORDS[];     // languageEncoding from LanguageVersion; else unknown
extern const WordEntry RASTERIZER_WORDS[];   // TrueType rasterizer; else unknown
extern const WordEntry ORIENTATION_WORDS[];  // landscape orientation; else unknown
extern const WordEntry UI_TYPE_WORDS[];       // UI_TYPE_*; else PickOne
extern const WordEntry CUSTOM_PARAM_WORDS[];  // index into customParams; else unknown
extern const WordEntry PARAM_TYPE_WORDS[];    // custom parameter type; else unknown
extern const WordEntry SECTION_WORDS[];      // order dependency sections; else AnySetup
extern const WordEntry EXTENSION_WORDS[];    // bits of extensionBits; else 0
extern const WordEntry GROUP_WORDS[];        // InstallableOptions 1; else 0

// truth(text): 1 for True, 0 for anything else.
inline DWORD Truth(const char* text) { return static_cast<DWORD>(MatchWord(text, TRUTH_WORDS)); }
