// Story paging: pictures 0 .. n - 1 one per press, and the n-th press closes the panel.
#include "startup/storyPanel.h"

// Pages through the sprites with one bound operation. onEnable resets index and showPage draws it;
// Next advances, and once index reaches the picture count it asks whichever controller is set to
// close the panel. With 3 pictures, the third press closes.
storyPanel::storyPanel() {
  bindOp("Next", [this](std::string_view) { Next(); });
}

void storyPanel::onEnable() {
  index = 0;
  showPage();
}

void storyPanel::showPage() {
  if (index < 0 || static_cast<size_t>(index) >= sprites.size()) return;
  const auto i = static_cast<size_t>(index);
  if (eng::Image* img = image.get()) img->sprite = sprites[i];
  // A picture without a caption of its own clears the words of the one before.
  if (eng::Text* t = caption.get()) t->text = i < captions.size() ? captions[i] : std::string();
  if (eng::Text* t = pageText.get()) t->text = std::to_string(i + 1) + " / " + std::to_string(sprites.size());
}

void storyPanel::Next() {
  index += 1;
  if (index >= 0 && static_cast<size_t>(index) < sprites.size()) {
    showPage();
    return;
  }
  if (eng::Component* c = GM.get()) c->invoke("closePanel");
  if (eng::Component* c = SM.get()) c->invoke("closePanel");
}
