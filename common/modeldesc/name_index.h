// The features and options of a parse by name. The names' own NameHash
// collides for whole families of names, so lists searched by it grow
// quadratic with the options of a file; these tables keep each lookup and
// each append constant, whatever a file holds.
#pragma once

#include <string_view>
#include <unordered_map>

#include "pxwin/types.h"

struct FeatureRecord;
struct OptionRecord;

// An option with its place in its feature's list (the lists only grow, so the
// place is that of the packed model too).
struct IndexedOption {
  OptionRecord* record;
  DWORD position;
};

struct FeatureOptions {
  std::unordered_map<std::string_view, IndexedOption> byName;  // names live in the parse's arena
  OptionRecord* last = nullptr;
};

struct NameIndex {
  std::unordered_map<std::string_view, FeatureRecord*> features;
  std::unordered_map<const FeatureRecord*, FeatureOptions> options;
  FeatureRecord* lastFeature = nullptr;
};
