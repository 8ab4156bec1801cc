// The ad bridge's link to a play-scene controller: a weak link that reads as empty
// once the controller's scene has ended, carrying the few calls the bridge makes on
// it (hide `adsloading`, `admob`, `Ad`). The calls are bound where the controller
// registers (`adMob->GM = this;`), so the bridge compiles without the controllers'
// headers.
#pragma once
#include <functional>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Handle.h"

namespace ads {

namespace detail {
inline eng::GameObject* objectOf(eng::GameObject* o) noexcept { return o; }
inline eng::GameObject* objectOf(eng::Component* c) noexcept { return c ? c->gameObject() : nullptr; }
template <class T>
eng::GameObject* objectOf(const eng::Ref<T>& r) noexcept {
  return objectOf(r.get());
}
}  // namespace detail

template <class C>
class ControllerLink {
 public:
  ControllerLink() = default;
  ControllerLink(std::nullptr_t) {}

  // Registration overwrites. Needs the controller's full type (its own source).
  ControllerLink& operator=(C* c) {
    bind(c);
    return *this;
  }
  ControllerLink& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  // Binds any component that offers the members the bridge calls (a port's own
  // controller, a test's stand-in); `get()` then reads null unless it is a C.
  template <class T>
  void bind(T* c) {
    reset();
    if (!c) return;
    eng::Ref<T> ref(c);
    ref_ = static_cast<eng::Component*>(c);
    auto h = std::make_shared<Hooks>();
    if constexpr (requires(T & x) { detail::objectOf(x.adsloading); })
      h->setLoading = [ref](bool on) {
        if (T* p = ref.get())
          if (eng::GameObject* o = detail::objectOf(p->adsloading)) o->setActive(on);
      };
    if constexpr (requires(T & x) { x.admob(); })
      h->admob = [ref] {
        if (T* p = ref.get()) p->admob();
      };
    if constexpr (requires(T & x) { x.Ad(); })
      h->ad = [ref] {
        if (T* p = ref.get()) p->Ad();
      };
    hooks_ = std::move(h);
  }

  // True while the controller lives (its scene has not ended).
  [[nodiscard]] bool live() const { return static_cast<bool>(ref_); }
  explicit operator bool() const { return live(); }
  // The controller; needs its full type.
  [[nodiscard]] C* get() const { return dynamic_cast<C*>(ref_.get()); }
  C* operator->() const { return get(); }
  void reset() {
    ref_.reset();
    hooks_.reset();
  }

  // The bridge's calls; each does nothing once the controller is gone.
  void setLoading(bool on) const {
    if (live() && hooks_ && hooks_->setLoading) hooks_->setLoading(on);
  }
  void admob() const {
    if (live() && hooks_ && hooks_->admob) hooks_->admob();
  }
  void Ad() const {
    if (live() && hooks_ && hooks_->ad) hooks_->ad();
  }

 private:
  struct Hooks {
    std::function<void(bool)> setLoading;
    std::function<void()> admob;
    std::function<void()> ad;
  };
  eng::Ref<eng::Component> ref_;
  std::shared_ptr<const Hooks> hooks_;
};

}  // namespace ads
