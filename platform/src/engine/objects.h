// The engine's live objects (surfaces, devices, palettes). Each kind is kept
// in a list that knows every object it holds, so that a stale or foreign
// handle is refused instead of being followed.
#pragma once

#include <mutex>
#include <new>
#include <type_traits>

#include "pxwin/kernel.h"

// Guards every engine object list and the fields the engine keeps in the objects.
std::mutex& EngineMutex();

// A singly linked list of objects that carry their own `T* next`; the caller
// holds EngineMutex().
template <class T>
class ObjectList {
 public:
  void Add(T* object) {
    object->next = first_;
    first_ = object;
  }

  // Unlinks an object of the list.
  void Remove(const T* object) {
    for (T** link = &first_; *link != nullptr; link = &(*link)->next) {
      if (*link == object) {
        *link = object->next;
        return;
      }
    }
  }

  // The first object that answers `matches`, or none.
  template <class Predicate>
  T* FindIf(Predicate matches) const {
    for (T* object = first_; object != nullptr; object = object->next) {
      if (matches(*object)) return object;
    }
    return nullptr;
  }

  // The listed object at the address a handle holds, or none.
  T* Find(const void* handle) const {
    return FindIf([&](const T& object) { return &object == handle; });
  }

  template <class Visit>
  void ForEach(Visit visit) const {
    for (T* object = first_; object != nullptr; object = object->next) visit(*object);
  }

 private:
  T* first_ = nullptr;
};

// A zeroed engine object with `extra` bytes after it, from the kernel heap so
// that injected allocation failures reach the engine too; none with
// ERROR_NOT_ENOUGH_MEMORY.
template <class T>
T* NewEngineObject(SIZE_T extra = 0) {
  static_assert(std::is_trivially_destructible_v<T>);
  void* memory = LocalAlloc(LPTR, sizeof(T) + extra);
  return memory == nullptr ? nullptr : new (memory) T{};
}

// Releases an object of NewEngineObject.
inline void DeleteEngineObject(void* object) { LocalFree(object); }
