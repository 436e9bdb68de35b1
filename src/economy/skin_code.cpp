#include "economy/skin_code.h"

#include "common/context.h"
#include "common/resources.h"
#include "engine/node.h"
#include "common/pref_keys.h"

namespace qv {

std::string CurrentBoardPicture(Context& ctx) {
  const int n = ctx.prefs().get_int(keys::kCurrentBoard, 0);
  return res::board(n >= 0 && n < res::kBoardCount ? n : 0);
}

std::string CurrentThemePicture(Context& ctx) {
  const int n = ctx.prefs().get_int(keys::kCurrentTheme, 0);
  return res::theme(n >= 0 && n < res::kThemeCount ? n : 0);
}

void BoardCode::on_enable() {
  Image* img = node().image();
  if (!img) img = &node().add_image();
  img->path = CurrentBoardPicture(ctx_);
}

void ThemeCode::on_enable() {
  Image* img = node().image();
  if (!img) img = &node().add_image();
  img->path = CurrentThemePicture(ctx_);
}

}  // namespace qv
