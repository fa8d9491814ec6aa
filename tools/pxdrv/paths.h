// Where pxdrv finds what it ships: the model description files.
#pragma once

#include <filesystem>

// The folder of the shipped model description files: <prefix>/share/pxdrv/models
// beside the program, else the installed ones, else the source tree's models/.
std::filesystem::path ModelsDirectory();

// The built-in default model, used when a command names no printer and no model.
std::filesystem::path DefaultModelPath();
