// Where the game's window opens: as large as the wanted size (the design's
// portrait 540 x 960, or the size the player left it at) but never larger
// than the part of the display the desktop leaves to windows, shrunk with its
// aspect kept, and centred there with its title bar on the screen.
//
// Plain arithmetic over screen coordinates (SDL's window units), apart from
// SDL so the rule can be checked for any display.
#pragma once

namespace qv {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
};

/// The window system's frame around a window's content (title bar on top).
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

/// The smallest window the game opens at or can be resized to, in screen units.
inline constexpr int kMinWindowWidth = 180;
inline constexpr int kMinWindowHeight = 320;

/// The content rect of a window wanting `wanted_w` x `wanted_h` on a display
/// whose usable area is `usable`, with `frame` around it. A size that does not
/// fit is scaled down as a whole (its aspect kept), never below the minimum
/// unless the display itself is smaller.
ScreenRect PlaceWindow(ScreenRect usable, WindowFrame frame, int wanted_w, int wanted_h);

}  // namespace qv
