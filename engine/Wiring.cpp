// The wiring check of buttons and animation events.
#include "engine/Wiring.h"

#include "engine/Animation.h"
#include "engine/Ui.h"
#include "engine/World.h"

namespace eng {
namespace {

// Walks up the parents and puts each name in front, so an object c under b under a root a reads
// "a/b/c", the form World::find takes.
std::string path(const GameObject* o) {
  std::string p = o->name;
  for (const GameObject* q = o->parent(); q; q = q->parent()) p = q->name + "/" + p;
  return p;
}

// Joins the names with ", ", so open and close give "open, close"; a component with no operations
// reads "none".
std::string offered(const Component* c) {
  std::string s;
  for (const auto& n : c->opNames()) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}

void checkBinding(const GameObject* o, const char* which, const Binding& b, std::vector<std::string>& out) {
  // Only a binding that goes by name can be checked here: one that holds a function, or names no
  // operation, passes.
  if (b.fn || b.op.empty()) return;
  const Component* t = b.target.get();
  if (!t) {
    out.push_back(path(o) + ": " + which + " calls '" + b.op + "' on a target that is gone");
    return;
  }
  if (!t->hasOp(b.op))
    out.push_back(path(o) + ": " + which + " calls '" + b.op + "', which " + path(t->gameObject()) +
                  " does not offer (it offers: " + offered(t) + ")");
}

}  // namespace

std::vector<std::string> checkWiring(const World& world) {
  std::vector<std::string> out;
  for (const GameObject* o : world.objects()) {
    // World::loadScene destroys the old scene's objects just before this check, and they stay in
    // the list until the purge at frame end.
    if (o->destroyed()) continue;
    if (const auto* b = o->getComponent<Button>()) {
      checkBinding(o, "onClick", b->onClick, out);
      checkBinding(o, "onDown", b->onDown, out);
      checkBinding(o, "onUp", b->onUp, out);
    }
    if (const auto* a = o->getComponent<Animator>()) {
      for (const AnimClip& clip : a->clips)
        for (const AnimEvent& e : clip.events) {
          bool found = false;
          // An event carries no target of its own, so one component of the animator's object
          // offering the operation is enough.
          for (const auto& c : o->components()) found = found || c->hasOp(e.op);
          if (!found)
            out.push_back(path(o) + ": clip '" + clip.name + "' calls '" + e.op +
                          "' at its event, which no component of the object offers");
        }
    }
  }
  return out;
}

}  // namespace eng
