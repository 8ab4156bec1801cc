// The ad bridge's link to a play-scene controller: a weak link that reads as empty
// once the controller's scene has ended, and while it lives gives the controller as
// the interface `I` the bridge calls (ads/AdController.h). Only a component that
// implements `I` can be linked, so a controller that lacks a call does not compile.
#pragma once
#include <concepts>
#include <cstddef>

#include "engine/GameObject.h"
#include "engine/Handle.h"

namespace ads {

template <class I>
class ControllerLink {
 public:
  ControllerLink() = default;
  ControllerLink(std::nullptr_t) {}

  // Registration overwrites (`adMob->GM = this;` where the controller registers).
  template <class T>
    requires std::derived_from<T, eng::Component> && std::derived_from<T, I>
  ControllerLink& operator=(T* c) {
    bind(c);
    return *this;
  }
  ControllerLink& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  template <class T>
    requires std::derived_from<T, eng::Component> && std::derived_from<T, I>
  void bind(T* c) {
    ref_ = static_cast<eng::Component*>(c);
    target_ = c;
  }

  // True while the controller lives (its scene has not ended).
  [[nodiscard]] bool live() const { return static_cast<bool>(ref_); }
  explicit operator bool() const { return live(); }
  // The controller while it lives, else null.
  [[nodiscard]] I* get() const { return live() ? target_ : nullptr; }
  I* operator->() const { return get(); }
  void reset() {
    ref_.reset();
    target_ = nullptr;
  }

 private:
  // The link decides whether the controller still lives; the interface pointer is
  // only read while it does.
  eng::Ref<eng::Component> ref_;
  I* target_ = nullptr;
};

}  // namespace ads
