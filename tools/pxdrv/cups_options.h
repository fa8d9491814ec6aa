// A CUPS job's choices as the settings record's fields: what the filter read
// from the PPD marked with the job's options, turned into NAME=VALUE
// assignments of the record, as the property sheets would set the fields.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "modeldesc/model_block.h"
#include "settings/private_settings.h"

struct CupsJob {
  std::map<std::string, std::string> choices{};  // PPD keyword -> marked choice
  double customWidth = 0;                      // points, for the custom page size
  double customHeight = 0;
  std::string pin{};      // the PIN a secure job was given, empty for none
  std::string jobName{};  // the job name the user gave, empty for the title
  std::string user{};
  std::string title{};
  long copies = 1;
  int orientation = 0;  // orientation-requested: 3 portrait, 4 landscape, 5, 6; 0 none
};

// The record's assignments for the job, in the order they apply. Throws
// CommandError (exit code 1) for a choice the model does not have, a custom
// size out of the model's range, or a secure job without a four-digit PIN.
std::vector<std::string> CupsAssignments(const ModelData& model, const CupsJob& job);

// The job's title and user as the record keeps them: at most `limit`
// characters, control characters dropped, so a name cannot end a PJL line.
std::string RecordText(const std::string& text, std::size_t limit);
