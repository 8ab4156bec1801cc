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
    ref_ = c;
    if (!c) {
      hooks_.reset();
      return *this;
    }
    auto h = std::make_shared<Hooks>();
    eng::Ref<C> ref(c);
    h->live = [ref] { return static_cast<bool>(ref); };
    h->setLoading = [ref](bool on) {
      if constexpr (requires(C & x) { detail::objectOf(x.adsloading); }) {
        if (C* p = ref.get())
          if (eng::GameObject* o = detail::objectOf(p->adsloading)) o->setActive(on);
      }
    };
    if constexpr (requires(C & x) { x.admob(); })
      h->admob = [ref] {
        if (C* p = ref.get()) p->admob();
      };
    if constexpr (requires(C & x) { x.Ad(); })
      h->ad = [ref] {
        if (C* p = ref.get()) p->Ad();
      };
    hooks_ = std::move(h);
    return *this;
  }
  ControllerLink& operator=(std::nullptr_t) { return *this = static_cast<C*>(nullptr); }

  // True while the controller lives (its scene has not ended).
  [[nodiscard]] bool live() const { return hooks_ && hooks_->live(); }
  explicit operator bool() const { return live(); }
  // The controller; needs its full type.
  [[nodiscard]] C* get() const { return ref_.get(); }
  C* operator->() const { return get(); }
  void reset() {
    ref_.reset();
    hooks_.reset();
  }

  // The bridge's calls; each does nothing once the controller is gone.
  void setLoading(bool on) const {
    if (live() && hooks_->setLoading) hooks_->setLoading(on);
  }
  void admob() const {
    if (live() && hooks_->admob) hooks_->admob();
  }
  void Ad() const {
    if (live() && hooks_->ad) hooks_->ad();
  }

 private:
  struct Hooks {
    std::function<bool()> live;
    std::function<void(bool)> setLoading;
    std::function<void()> admob;
    std::function<void()> ad;
  };
  eng::Ref<C> ref_;
  std::shared_ptr<const Hooks> hooks_;
};

}  // namespace ads
