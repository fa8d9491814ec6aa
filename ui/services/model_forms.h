// The model's paper sizes as the spooler's forms: registered once per
// printer when it is installed, renewed when a driver upgrade finds user
// forms in their place.
#pragma once

#include <string>

#include "modeldesc/model_block.h"
#include "pxwin/types.h"

// The printer data value that records the registration: 2 once the model's
// forms were added, 0 (or missing) before.
constexpr char16_t FORMS_REGISTERED_VALUE[] = u"Forms?";
constexpr DWORD FORMS_REGISTERED = 2;

// The form name of a page size option: its translation, or its name when the
// translation is empty, at most 32 characters.
std::u16string ModelFormName(const OptionRecord& option);

// Adds a printer form for each page size of the model (whole sheet imageable)
// unless "Forms?" says they were added; a form that cannot be added (one of
// that name exists) is skipped. Then sets "Forms?" to 2. A model without
// page sizes adds nothing and leaves "Forms?" alone.
void RegisterModelForms(HANDLE printer, const ModelData& model);

// When "Forms?" is set and user forms carry the names of the model's page
// sizes, deletes those user forms and registers the model's forms anew.
void RefreshModelForms(HANDLE printer, const ModelData& model);
