// BoardCode and ThemeCode: attach one to any picture node that shows the
// applied board or theme; each time the node becomes active its picture becomes
// "Boards/Board" + "Current_Board" (or "Themes/Theme" + "Current_Theme").
//
//   Node& board = scene.root().add_child("Board");
//   board.add_image();
//   board.add_component<BoardCode>(ctx);
//
// A stored number outside the skins that exist shows the default skin 0.
#pragma once

#include <string>

#include "engine/component.h"

namespace qv {

class Context;

/// The picture path of the applied board / theme (the default for a bad stored number).
std::string CurrentBoardPicture(Context& ctx);
std::string CurrentThemePicture(Context& ctx);

class BoardCode : public Component {
 public:
  explicit BoardCode(Context& ctx) : ctx_(ctx) {}
  void on_enable() override;

 private:
  Context& ctx_;
};

class ThemeCode : public Component {
 public:
  explicit ThemeCode(Context& ctx) : ctx_(ctx) {}
  void on_enable() override;

 private:
  Context& ctx_;
};

}  // namespace qv
