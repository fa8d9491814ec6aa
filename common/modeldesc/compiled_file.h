// The compiled model file: a packed block written to disk beside its model
// description file, as a cache that spares the next load a parse.
#pragma once

#include <cstddef>

#include "base/text.h"
#include "modeldesc/model_block.h"
#include "pxwin/types.h"

// The compiled file's name is built in a buffer of this many characters.
constexpr std::size_t COMPILED_MODEL_NAME_SIZE = 264;

// The compiled model file of a model description file: its path with the
// extension of its file name replaced by BPD ("A.PPD" -> "A.BPD", "A" ->
// "A.BPD"). False when the name does not fit the buffer, or when it would be
// the model description file itself (one named *.BPD): such a model has no
// compiled file.
bool CompiledModelFileName(LPCWSTR modelFile, WCHAR (&compiled)[COMPILED_MODEL_NAME_SIZE]);

// Whether two wide texts are equal, ASCII letters compared without regard to case.
bool EqualIgnoringCase(LPCWSTR a, LPCWSTR b);

// A private copy of the bytes of a compiled model file, still in offset form;
// none when they are not larger than COMPILED_MODEL_MIN_SIZE, when the size word
// at offset 0 disagrees with their count, or when memory is short.
ModelData* CopyCompiledModel(const BYTE* bytes, std::size_t size);

// The compiled model file read in full and checked as CopyCompiledModel does;
// none when it cannot be read or is not valid.
ModelData* ReadCompiledModel(LPCWSTR compiledFile);

// Writes the packed block (offset form) as the compiled file of `modelFile`.
// The bytes go to a new file beside it that then replaces the old one, so a
// reader meets the old file or the new one whole. Failures are ignored: the
// compiled file is only a cache.
void WriteCompiledModel(LPCWSTR modelFile, const ModelData* packed);

// The FileVersion of a model description file as the freshness check reads
// it: the text between the two double quotes that follow the first
// "FileVersion", read as a fixed-point number. 0 when the keyword or the quotes
// are missing or the file cannot be read.
Fixed ModelTextFileVersion(LPCWSTR modelFile);

// Whether the compiled file is valid (as CopyCompiledModel checks) and was made
// from this version of the model description: its file version equals the
// text's, and neither is 0. Any failure to read counts as not fresh.
bool IsCompiledModelFresh(LPCWSTR modelFile, LPCWSTR compiledFile);
