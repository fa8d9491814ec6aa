// Model identification: the model description's model name decides the model
// number and the names of the per-model programs and files that the private
// section carries.
#pragma once

#include "pxwin/types.h"
#include "settings/private_settings.h"

// The high byte that modelCode always carries.
constexpr WORD MODEL_CODE_HIGH = 7;

// Fills modelCode (model number in the low byte, 7 in the high byte), the six
// per-model names (statusMonitorProgram … modelDefaultsName) and duplexFlags
// bit 9 from the model name (the model's NickName; none counts as a name that
// matches no model) and the path of its model description file. A name that
// begins with "PXG" follows the generic rule; any other name is looked up in
// the table of named models, ignoring case, the last row catching the rest.
void IdentifyModel(PrivateSettings* priv, const char* modelName, LPCWSTR modelFilePath);

// Sets duplexFlags bit 9 when the record's model number (ModelNumber) has a
// duplex unit and clears it otherwise.
void ApplyDuplexUnit(PrivateSettings& priv);

// True for the model numbers of models with a duplex unit: 97, 99, 100, 101,
// 105, 107, 108 and 176..191.
bool HasDuplexUnit(BYTE modelNumber);

// The model number of a record: the low byte of modelCode.
inline BYTE ModelNumber(const PrivateSettings& priv) { return static_cast<BYTE>(priv.modelCode); }
