// Packing the parse-time model into one ModelData block.
#pragma once

#include "modeldesc/model_block.h"

// The model of `context` as one block in offset form (RelocateModelData makes
// it usable): document features first, then installable ones, each with its
// ordinal; defaults as numbers (feature 5: dots per inch, others: the default
// option's position); paper records normalised; order dependencies and
// constraints as arrays of positions, void where a name matches nothing.
// None when memory runs out or the model holds more features (65534),
// order dependencies or constraints (65535 each) than the block can number.
// The context is released in every case.
ModelData* PackModelData(ParseContext* context);
