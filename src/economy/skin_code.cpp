/*
 * Turns the stored board and theme numbers into picture paths and gives them to the node's image.
 * The number is read again at each on_enable, so a picture already showing keeps its old path
 * until it is re-enabled.
 */
#include "economy/skin_code.h"

#include "common/context.h"
#include "common/resources.h"
#include "engine/node.h"
#include "common/pref_keys.h"
#include "common/ranged_read.h"

namespace qv {

std::string CurrentBoardPicture(Context& ctx) {
  return res::board(ReadInRange(ctx.prefs(), ctx.log(), keys::kCurrentBoard));
}

std::string CurrentThemePicture(Context& ctx) {
  return res::theme(ReadInRange(ctx.prefs(), ctx.log(), keys::kCurrentTheme));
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
