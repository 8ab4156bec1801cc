// Projectile flight, spin and recall.
#include "combat/CsBullet.h"

#include "combat/CsPlayController.h"
#include "engine/Random.h"
#include "engine/World.h"

// Moves a projectile along its own up axis each physics step and hands it back to its controller
// once it passes the top or right bound. Being shown again restarts the spin, so one object serves
// many shots.
CsBullet::CsBullet() {
  bindOp("OnSetActive", [this](std::string_view) { OnSetActive(); });
}

void CsBullet::start() {
  if (!trans) trans = gameObject()->child(0);
}

void CsBullet::onEnable() {
  if (index == 0) return;
  if (!trans) trans = gameObject()->child(0);
  eng::GameObject* t = trans.get();
  if (!t) return;
  tween.kill();
  // one draw: 0 turns to +720 degrees, 1 to -720, in world space over 2.5 s
  const int dir = world().random().range(0, 2);
  tween = eng::doRotateZ(t, dir == 0 ? 720.0f : -720.0f, 2.5f);
  tween.setEase(eng::Ease::Linear);
}

void CsBullet::fixedUpdate() {
  eng::GameObject* o = gameObject();
  // At 12 units per second, a 0.02 s step moves it 0.24 units.
  const float step = speed * world().deltaTime();
  o->setWorldPosition(o->worldPosition() + o->up() * step);
  const eng::Vec3 p = o->worldPosition();
  if (p.y >= kTopBound || p.x >= kRightBound) OnSetActive();
}

CsPlayController* CsBullet::controller() const {
  if (auto* c = csGame.get()) return c;
  if (auto* c = csBoss.get()) return c;
  return csStage.get();
}

void CsBullet::OnSetActive() {
  if (CsPlayController* c = controller()) {
    c->returnBullet(gameObject());
  } else {
    gameObject()->setActive(false);
  }
}
