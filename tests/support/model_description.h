// A packed model as text, for tests that compare models loaded in different
// ways or on different threads.
#pragma once

#include <string>

#include "modeldesc/model_block.h"

// Every record's bytes in hexadecimal with its pointer fields left out, and
// every string the records point to: two relocated blocks with equal
// descriptions hold the same model, wherever they live in memory.
std::string DescribeModel(const ModelData& model);
