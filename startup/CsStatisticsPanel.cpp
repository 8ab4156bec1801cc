// The statistics page's figures.
#include "startup/CsStatisticsPanel.h"

#include "core/Manager.h"

void CsStatisticsPanel::onEnable() {
  sinceFill_ = 0.0f;
  fill();
}

void CsStatisticsPanel::update() {
  // a second is the page's finest figure: refilling more often would show nothing new
  sinceFill_ += world().deltaTime();
  if (sinceFill_ < 1.0f) return;
  sinceFill_ = 0.0f;
  fill();
}

void CsStatisticsPanel::fill() {
  const Manager* m = Manager::of(world());
  if (!m) return;
  const auto figures = statistics::figures(m->user, m->stats.figures());
  for (std::size_t i = 0; i < figures.size(); ++i)
    if (eng::Text* t = values[i].get(); t && t->text != figures[i]) t->text = figures[i];
}
