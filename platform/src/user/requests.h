// Recording requests inside the window stand-in.
#pragma once

#include <initializer_list>
#include <string>

#include "pxwin/user_driven.h"

namespace pxuser {

// Records a request (texts cut to fit) and hands it to the front end's
// handler; its index.
size_t Record(DWORD kind, DWORD_PTR number, std::initializer_list<std::u16string> texts);
// Sets the answer of a recorded request.
void Answer(size_t index, INT_PTR answer);
std::u16string TextOr(LPCWSTR text);
// Opens `file` in the browser when the front end asked for web pages to be
// shown and it is an "open" of a web address.
void OpenIfWebPage(LPCWSTR verb, LPCWSTR file);

}  // namespace pxuser
