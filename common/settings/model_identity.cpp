#include "settings/model_identity.h"

#include <array>
#include <cstdio>

#include "base/text.h"

namespace {

constexpr SIZE_T NAME_FIELD = 16;  // each name: 15 characters and NUL

struct NamedModel {
  const char* modelName;  // none for the last row, which takes every other name
  BYTE modelNumber;
  const WCHAR* statusMonitorProgram;
  const WCHAR* setupToolAtom;
  const WCHAR* optionIniName;
  const WCHAR* copyIniName;
  const WCHAR* modelDataName;
  const WCHAR* modelDefaultsName;
};

// Compared in this order; the first match wins.
constexpr std::array<NamedModel, 12> NAMED_MODELS{{
    {"Corvane Bittern", 97, u"CMS2PX3A.EXE", u"CVXCATOM_BITTE", u"opt_BITT.ini", u"cop_BITT.ini",
     u"WBITTini.dat", u"WBITTdef.dat"},
    {"Corvane Harrier", 98, u"CMS1PX3A.EXE", u"CVXCATOM_HARR", u"opt_HARR.ini", u"cop_HARR.ini",
     u"WHARRini.dat", u"WHARRdef.dat"},
    {"Corvane Kittiwake", 99, u"CMS2PX3A.EXE", u"CVXCATOM_KITTI", u"opt_KITT.ini", u"cop_KITT.ini",
     u"WKITTini.dat", u"WKITTdef.dat"},
    {"Corvane Curlew", 100, u"CMS2PX3A.EXE", u"CVXCATOM_CURLE", u"optCURLj.ini", u"copCURLj.ini",
     u"WCURLJni.dat", u"WCURLJef.dat"},
    {"Corvane Lapwing", 101, u"CMS2PX3A.EXE", u"CVXCATOM_LAPWI", u"optLAPWj.ini", u"copLAPWj.ini",
     u"WLAPWJni.dat", u"WLAPWJef.dat"},
    {"Corvane Gannet", 102, u"CMS3PX3A.EXE", u"CVXCATOM_GANN", u"opt_GANN.ini", u"cop_GANN.ini",
     u"WGANNini.dat", u"WGANNdef.dat"},
    {"Corvane Fulmar", 103, u"CMS3PX3A.EXE", u"CVXCATOM_FULMA", u"optFULMj.ini", u"copFULMj.ini",
     u"WFULMJni.dat", u"WFULMJef.dat"},
    {"Corvane Dunlin", 104, u"CMS1PX4A.EXE", u"CVXCATOM_DUNL", u"CODUNL.ini", u"CCDUNL.ini",
     u"CIDUNL.dat", u"CDDUNL.dat"},
    // Egret's data files carry Bittern's code.
    {"Corvane Egret", 105, u"CMS2PX4A.EXE", u"CVXCATOM_EGRET", u"COEGRET.ini", u"CCEGRET.ini",
     u"CIBITTE.dat", u"CDBITTE.dat"},
    {"Corvane Ibis", 106, u"CMS1PX4A.EXE", u"CVXCATOM_IBIS", u"COIBIS.ini", u"CCIBIS.ini",
     u"CIIBIS.dat", u"CDIBIS.dat"},
    {"Corvane Jacana", 108, u"CMS2PX4A.EXE", u"CVXCATOM_JACAN", u"COJACAN.ini", u"CCJACAN.ini",
     u"CIJACAN.dat", u"CDJACAN.dat"},
    {nullptr, 107, u"CMS2PX4A.EXE", u"CVXCATOM_MERLI", u"COMERLI.ini", u"CCMERLI.ini",
     u"CIMERLI.dat", u"CDMERLI.dat"},
}};

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whole-name comparison that ignores the case of ASCII letters.
bool EqualIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  return *a == *b;
}

const NamedModel& FindNamedModel(const char* modelName) {
  for (const NamedModel& row : NAMED_MODELS) {
    if (row.modelName == nullptr ||
        (modelName != nullptr && EqualIgnoringCase(row.modelName, modelName))) {
      return row;
    }
  }
  return NAMED_MODELS.back();
}

// The character at `index` of a name, NUL past its end: short generic names
// take their digits from the terminator rather than from beyond it.
BYTE CharAt(const char* name, SIZE_T index) {
  for (SIZE_T i = 0; i < index; ++i) {
    if (name[i] == '\0') return 0;
  }
  return static_cast<BYTE>(name[index]);
}

// The digit value of a model number character: "0".."9", "a".."f", and
// anything else as c - 0x37, which gives "A".."F" their values.
int HexValue(BYTE c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 0x37;
}

// The two characters read as the C library's atol reads them.
long LeadingNumber(BYTE first, BYTE second) {
  const BYTE text[3] = {first, first == 0 ? BYTE(0) : second, 0};
  const BYTE* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

void CopyName(WCHAR (&field)[NAME_FIELD], const WCHAR* text) {
  CopyWideField(field, text, NAME_FIELD);
}

// A name narrowed to ASCII digits and letters, widened into a name field.
void CopyAsciiName(WCHAR (&field)[NAME_FIELD], const char* text) {
  WCHAR wide[NAME_FIELD]{};
  for (SIZE_T i = 0; i + 1 < NAME_FIELD && text[i] != '\0'; ++i)
    wide[i] = static_cast<BYTE>(text[i]);
  CopyName(field, wide);
}

// The description file's name up to its first dot with `extension`, its
// second character replaced by `marker`, cut to 15 characters.
void CopyFileName(WCHAR (&field)[NAME_FIELD], LPCWSTR modelFilePath, const WCHAR* extension,
                  WCHAR marker) {
  WCHAR name[NAME_FIELD]{};
  SIZE_T n = 0;
  const WCHAR* base = modelFilePath == nullptr ? u"" : FileNamePart(modelFilePath);
  for (; n + 1 < NAME_FIELD && base[n] != u'\0' && base[n] != u'.'; ++n) name[n] = base[n];
  for (const WCHAR* e = extension; n + 1 < NAME_FIELD && *e != u'\0'; ++e) name[n++] = *e;
  name[1] = marker;  // a name has at least the dot and the extension
  CopyName(field, name);
}

void IdentifyGenericModel(PrivateSettings* priv, const char* modelName, LPCWSTR modelFilePath) {
  const auto number =
      static_cast<BYTE>(16 * HexValue(CharAt(modelName, 6)) + HexValue(CharAt(modelName, 7)));
  priv->modelCode = number;
  char text[32];
  std::snprintf(text, sizeof text, "CMS%ldPX8A.EXE",
                LeadingNumber(CharAt(modelName, 4), CharAt(modelName, 5)));
  CopyAsciiName(priv->statusMonitorProgram, text);
  std::snprintf(text, sizeof text, "CVXCATOM_PXG%X", unsigned{number});
  CopyAsciiName(priv->setupToolAtom, text);
  CopyFileName(priv->optionIniName, modelFilePath, u".INI", u'O');
  CopyFileName(priv->copyIniName, modelFilePath, u".INI", u'C');
  CopyFileName(priv->modelDataName, modelFilePath, u".DAT", u'I');
  CopyFileName(priv->modelDefaultsName, modelFilePath, u".DAT", u'D');
}

void IdentifyNamedModel(PrivateSettings* priv, const char* modelName) {
  const NamedModel& row = FindNamedModel(modelName);
  priv->modelCode = row.modelNumber;
  CopyName(priv->statusMonitorProgram, row.statusMonitorProgram);
  CopyName(priv->setupToolAtom, row.setupToolAtom);
  CopyName(priv->optionIniName, row.optionIniName);
  CopyName(priv->copyIniName, row.copyIniName);
  CopyName(priv->modelDataName, row.modelDataName);
  CopyName(priv->modelDefaultsName, row.modelDefaultsName);
}

bool IsGenericModelName(const char* modelName) {
  return modelName != nullptr && modelName[0] == 'P' && modelName[1] == 'X' && modelName[2] == 'G';
}

}  // namespace

bool HasDuplexUnit(BYTE modelNumber) {
  switch (modelNumber) {
    case 97:
    case 99:
    case 100:
    case 101:
    case 105:
    case 107:
    case 108:
      return true;
    default:
      return modelNumber >= 176 && modelNumber <= 191;
  }
}

void IdentifyModel(PrivateSettings* priv, const char* modelName, LPCWSTR modelFilePath) {
  if (IsGenericModelName(modelName)) {
    IdentifyGenericModel(priv, modelName, modelFilePath);
  } else {
    IdentifyNamedModel(priv, modelName);
  }
  ApplyDuplexUnit(*priv);
  priv->modelCode = static_cast<WORD>(ModelNumber(*priv) | (MODEL_CODE_HIGH << 8));
}

void ApplyDuplexUnit(PrivateSettings& priv) {
  if (HasDuplexUnit(ModelNumber(priv))) {
    priv.duplexFlags |= DUPLEX_FLAG_PRINTER_DUPLEXES;
  } else {
    priv.duplexFlags &= static_cast<WORD>(~DUPLEX_FLAG_PRINTER_DUPLEXES);
  }
}
