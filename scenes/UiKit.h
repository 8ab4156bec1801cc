// Building blocks for scene layouts: canvases, panels, texts, images and buttons,
// placed in canvas units (1280 x 720, origin at the centre, y up).
#pragma once
#include <functional>
#include <string>

#include "engine/Ui.h"
#include "engine/World.h"

namespace ui {

// A call of `op` on `target`, as a control bound to that operation makes it.
eng::Binding op(eng::Component* target, std::string op, std::string arg = {});

// A root object that draws as the user interface, above the world.
eng::GameObject* canvas(eng::World& w, std::string name, int sortingOrder = 0);
// An empty rectangle to group widgets.
eng::GameObject* node(eng::GameObject* parent, std::string name, eng::Vec2 pos, eng::Vec2 size);
eng::Image* image(eng::GameObject* parent, std::string name, eng::Vec2 pos, eng::Vec2 size, eng::Sprite sprite,
                  eng::Color color = {1, 1, 1, 1});
// A framed panel: style 0 default, 1 gold header, 2 danger.
eng::Image* panel(eng::GameObject* parent, std::string name, eng::Vec2 pos, eng::Vec2 size, int style = 0);
// A full-screen dimmer that swallows touches behind a dialog.
eng::Image* dimmer(eng::GameObject* parent, std::string name, float alpha = 0.6f);
eng::Text* text(eng::GameObject* parent, std::string name, std::string str, eng::Vec2 pos, eng::Vec2 size,
                float fontSize = 26, eng::Color color = {1, 1, 1, 1}, eng::Align align = eng::Align::Center);
// A button with a label child named `labelName`; style 0 blue, 1 green, 2 gold, 3 red, 4 grey.
eng::Button* button(eng::GameObject* parent, std::string name, eng::Vec2 pos, eng::Vec2 size, int style,
                    std::string label, eng::Binding onClick, float fontSize = 26, std::string labelName = "label");
// A round icon button (an icon of the art catalogue on a disc).
eng::Button* iconButton(eng::GameObject* parent, std::string name, eng::Vec2 pos, float diameter,
                        std::string_view icon, eng::Binding onClick);
// Keeps `b` drawn greyed, as a button that cannot be pressed, while `when` holds, and
// `mark` (a lock, say) shown only then. The button still answers a press: a shut
// dungeon says how it opens, a finished shift says it is the last.
void looksDisabledWhile(eng::Button* b, std::function<bool()> when, eng::GameObject* mark = nullptr);
// The label text of a button made by `button`.
eng::Text* labelOf(eng::Button* b, std::string_view labelName = "label");

}  // namespace ui
