// Steps a test gives a modal dialog: each runs when the dialog's loop has
// nothing left to do, with the window active at the time (the dialog, or a
// message box or chooser it opened), as a user would act on what is shown.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "pxwin/user_driven.h"

class DrivenSteps {
 public:
  using Step = std::function<void(HWND)>;
  DrivenSteps() {
    PxResetInput();
    PxClearRequests();
    PxSetInputIdleHandler(Next, this);
  }
  ~DrivenSteps() {
    PxSetInputIdleHandler(nullptr, nullptr);
    PxResetInput();
  }
  DrivenSteps(const DrivenSteps&) = delete;
  DrivenSteps& operator=(const DrivenSteps&) = delete;
  // Replaces the steps and forgets the requests recorded so far.
  void Set(std::vector<Step> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    PxClearRequests();
  }
  // Runs again from step `index` on.
  void Restart(size_t index) { next_ = index; }

  // A button press, as the dialog gets it from a click.
  static void Press(HWND dialog, INT id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // The texts of the message boxes shown since the steps were set.
  static std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (DWORD i = 0; i < PxGetRequestCount(); ++i) {
      PX_REQUEST request{};
      if (PxGetRequest(i, &request) && request.kind == PX_REQUEST_MESSAGEBOX) texts.emplace_back(request.text[0]);
    }
    return texts;
  }

 private:
  static BOOL Next(void* context) {
    auto* self = static_cast<DrivenSteps*>(context);
    if (self->next_ >= self->steps_.size()) return FALSE;
    self->steps_[self->next_++](GetActiveWindow());
    return TRUE;
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
};
