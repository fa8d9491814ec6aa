// Turning a packed block from offset form into address form. This is the one
// place that proves a block safe: the queries trust a relocated block.
#pragma once

#include "modeldesc/model_block.h"

// Changes every pointer field of the block (header strings and anchors,
// feature, option and font records) from offset into address and enters each
// predefined feature into its header slot. The block must hold
// header.totalSize bytes.
//
// On the way it checks that the block is laid out exactly as PackModelData lays
// it out: every item begins where the one before it ends (so no offset points
// outside the block, off the 4-byte grid, back into a list or into another
// item), every string ends inside the block, names match their hashes, option
// records have their feature's size, the array counts fit, the feature groups
// agree with the header's counts, and nothing follows the last item. False when
// any check fails: the block is then half changed and only fit to be freed.
bool RelocateModelData(ModelData* model);
