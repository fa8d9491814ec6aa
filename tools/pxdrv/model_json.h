// The JSON form of a model. The view answers what depends on the form the
// model is kept in (a feature's default, the order dependencies and the
// constraints); header, feature, option and font records are the same in
// every form. `pxdrv model show` gives it the packed model (model_show.cpp).
#pragma once

#include <nlohmann/json.hpp>

#include "modeldesc/model_data.h"

class ModelView {
 public:
  virtual ~ModelView() = default;
  virtual const ModelHeader& Header() const = 0;
  // A feature's default as this form keeps it (a name as written, or a number).
  virtual nlohmann::ordered_json FeatureDefault(const FeatureRecord& feature) const = 0;
  virtual nlohmann::ordered_json OrderDependencies() const = 0;
  virtual nlohmann::ordered_json Constraints() const = 0;
};

// The whole model: header fields by name, features with their options in list
// order, fonts, order dependencies and constraints (docs/model-json.md).
nlohmann::ordered_json ModelJson(const ModelView& model);

// A text of the model as a JSON string: each byte is the character of that
// code (U+0000 to U+00FF), so any bytes give valid JSON; null for none.
nlohmann::ordered_json ModelText(const char* text);

// A 24.8 fixed-point number as the decimal number it stands for.
nlohmann::ordered_json FixedNumber(Fixed value);
