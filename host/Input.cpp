// Applying input, shared by the scenario runner and the replay of a recording.
#include "host/Input.h"

#include "engine/Ui.h"

namespace host {

// Turns one input event into calls on the world and reports the outcome as an InputResult.
// Touches, scroll, back and pause go straight to the world; named events first look up a button, a
// component or a writer, and stop with a specific result if there is none. applyInput finds the
// component for a call through controllerWith, where one in the world's current scene wins over
// one from another scene.
eng::Component* controllerWith(eng::World& w, const std::string& op) {
  eng::Component* persistent = nullptr;
  for (auto* o : w.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->hasOp(op)) continue;
      if (o->sceneId() == w.sceneId()) return c.get();
      // Kept only as a fallback: the walk goes on, since a component of the current scene may
      // still come later and must win.
      if (!persistent) persistent = c.get();
    }
  }
  return persistent;
}

InputResult applyInput(eng::World& w, const eng::InputEvent& e) {
  using K = eng::InputEvent::Kind;
  switch (e.kind) {
    case K::PointerDown: w.pointerDown(e.point); return InputResult::Ok;
    case K::PointerMove: w.pointerMove(e.point); return InputResult::Ok;
    case K::PointerUp: w.pointerUp(e.point); return InputResult::Ok;
    case K::Scroll: w.scroll(e.point, e.amount); return InputResult::Ok;
    case K::Back: w.pressBack(); return InputResult::Ok;
    case K::Pause:
    case K::Resume: w.setPaused(e.kind == K::Pause); return InputResult::Ok;
    case K::Press:
    case K::Release:
    case K::Click: {
      eng::GameObject* o = w.find(e.name, false);
      // The second lookup only picks the failure to report; an object found this way is not acted
      // on.
      if (!o) return w.find(e.name, true) ? InputResult::Inactive : InputResult::NoObject;
      auto* b = o->getComponent<eng::Button>();
      if (!b) return InputResult::NotButton;
      // Noted before the button acts, so the tap hears this input ahead of whatever the handler
      // sets off.
      w.noteInput(e);
      if (e.kind == K::Click) b->click();
      if (e.kind == K::Press) b->press();
      if (e.kind == K::Release) b->release(false);
      return InputResult::Ok;
    }
    case K::Call: {
      eng::Component* c = controllerWith(w, e.name);
      if (!c) return InputResult::NoController;
      w.noteInput(e);
      c->invoke(e.name, e.value);
      return InputResult::Ok;
    }
    case K::Service: {
      const eng::Writer* sw = w.probes().writer("service:" + e.name);
      if (!sw) return InputResult::NoWriter;
      // Asked before noting, so a refused value never reaches the tap.
      if (!(*sw)(w, "", e.value)) return InputResult::Refused;
      w.noteInput(e);
      return InputResult::Ok;
    }
    case K::Set: {
      // Only the first dot splits: "a.b.c" asks writer "a" to set "b.c".
      const auto dot = e.name.find('.');
      if (dot == std::string::npos) return InputResult::NoWriter;
      const eng::Writer* wr = w.probes().writer(e.name.substr(0, dot));
      if (!wr) return InputResult::NoWriter;
      if (!(*wr)(w, e.name.substr(dot + 1), e.value)) return InputResult::Refused;
      w.noteInput(e);
      return InputResult::Ok;
    }
    case K::Save:
      if (const eng::Action* a = w.probes().action("save")) (*a)(w);
      w.noteInput(e);
      return InputResult::Ok;
  }
  return InputResult::Ok;
}

}  // namespace host
