// Driving an open property sheet as a user would: a step (from a script or
// from the browser page) becomes the input and messages that the user's
// action makes, and the open sheet is described as JSON, window by window.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "pxwin/user.h"

namespace sheet_steps {

using json = nlohmann::ordered_json;

std::string Utf8(const std::u16string& text);
std::u16string TextOf(HWND window);
// The class name in lower case, as class names compare.
std::u16string ClassOf(HWND window);

// The page shown in the sheet.
HWND CurrentPage(HWND sheet);
// A message box or dialog open over the sheet, else null.
HWND OpenDialog(HWND sheet);

// Runs one step on the sheet. A step that cannot be done throws
// std::runtime_error before it posts anything, so the sheet stays as it was.
// `answer` keeps an "answer" step's button until a dialog opens.
void RunStep(HWND sheet, const json& step, std::optional<std::string>& answer);
// Clicks the button of `dialog` that `answer` names (without "&", any case).
void Answer(HWND dialog, const std::string& answer);

// Adds to a window's entry what a front end shows beyond the dump.
using WindowDetail = std::function<void(HWND window, json& entry)>;
// One window: id, class, text, state and rect in the client pixels of
// `relativeTo`; combo and list boxes add their items and selection.
json WindowJson(HWND window, HWND relativeTo, const WindowDetail& detail = {});
// The entries of `parent`'s children, in their order.
json ChildrenJson(HWND parent, const WindowDetail& detail = {});
// The tabs' captions and the current one (null when none).
json TabsJson(HWND sheet);
json CurrentTabJson(HWND sheet);
// The texts of the message boxes shown so far.
json MessagesJson();
// The open sheet as --dump prints it.
json SheetJson(HWND sheet);

}  // namespace sheet_steps
