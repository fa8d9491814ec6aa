#include "modeldesc/word_tables.h"

#include "modeldesc/model_data.h"

constinit const WordEntry TRUTH_WORDS[] = {{"True", 1}, {"False", 0}, {nullptr, 0}};

constinit const WordEntry PROTOCOL_WORDS[] = {
    {"PJL", 1}, {"BCP", 2}, {"TBCP", 4}, {"SIC", 8}, {nullptr, 0}};

constinit const WordEntry ENCODING_WORDS[] = {{"ISOLatin1", 1},  {"JIS83-RKSJ", 2},
                                              {"MaxStandard", 3}, {"WindowsANSI", 4},
                                              {"None", 0},        {nullptr, WORD_UNKNOWN}};

constinit const WordEntry LANGUAGE_WORDS[] = {
    {"English", 1}, {"Danish", 1},  {"Dutch", 1},    {"Finnish", 1},  {"French", 1},
    {"German", 1},  {"Italian", 1}, {"Norwegian", 1}, {"Portuguese", 1}, {"Spanish", 1},
    {"Swedish", 1}, {"Chinese", 0}, {"Japanese", 2}, {"Russian", 0},  {nullptr, WORD_UNKNOWN}};

constinit const WordEntry RASTERIZER_WORDS[] = {
    {"None", 0}, {"Accept68k", 1}, {"Type42", 2}, {"TrueImage", 3}, {nullptr, WORD_UNKNOWN}};

constinit const WordEntry ORIENTATION_WORDS[] = {
    {"Any", 0}, {"Plus90", 1}, {"Minus90", 2}, {nullptr, WORD_UNKNOWN}};

constinit const WordEntry UI_TYPE_WORDS[] = {{"PickOne", UI_TYPE_PICK_ONE},
                                            {"PickMany", UI_TYPE_PICK_MANY},
                                            {"Boolean", UI_TYPE_BOOLEAN},
                                            {nullptr, UI_TYPE_PICK_ONE}};

constinit const WordEntry CUSTOM_PARAM_WORDS[] = {{"Width", 0},        {"Height", 1},
                                                 {"WidthOffset", 2},  {"HeightOffset", 3},
                                                 {"Orientation", 4},  {nullptr, WORD_UNKNOWN}};

constinit const WordEntry PARAM_TYPE_WORDS[] = {
    {"int", 0}, {"real", 1}, {"points", 2}, {nullptr, WORD_UNKNOWN}};

constinit const WordEntry SECTION_WORDS[] = {
    {"ExitServer", 1}, {"Prolog", 2},    {"DocumentSetup", 4},          {"PageSetup", 8},
    {"JCLSetup", 16},  {"AnySetup", 32}, {nullptr, SECTION_ANY_SETUP}};

constinit const WordEntry EXTENSION_WORDS[] = {
    {"DPS", 1}, {"CMYK", 2}, {"Composite", 4}, {"FileSystem", 8}, {nullptr, 0}};

constinit const WordEntry GROUP_WORDS[] = {{"InstallableOptions", 1}, {nullptr, 0}};
