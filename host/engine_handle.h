// An engine object held for a scope: the handle and the engine function that
// gives it back, so that a throw between the two leaks nothing.
#pragma once

#include <utility>

template <class Handle, auto RELEASE>
class EngineHandle {
 public:
  explicit EngineHandle(Handle handle = nullptr) : handle_(handle) {}
  ~EngineHandle() {
    if (handle_ != nullptr) RELEASE(handle_);
  }
  EngineHandle(EngineHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  EngineHandle& operator=(EngineHandle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }

  Handle Get() const { return handle_; }

 private:
  Handle handle_;
};
