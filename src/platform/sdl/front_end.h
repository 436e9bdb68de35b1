// The desktop front end: the window, its renderer, input mapping, and the
// platform services that need SDL (audio, toasts, vibration as a screen shake,
// clipboard sharing, opening addresses). main() drives it one frame at a time:
//
//   FrontEnd fe(options, log);
//   if (!fe.open_window()) ... run headless instead
//   engine.set_picture_size_provider(fe.picture_size_provider());
//   double dt = 1.0 / 60;
//   while (fe.pump_events(engine, save_on_focus_loss)) {
//     engine.update(dt);
//     fe.draw(engine);
//     engine.end_frame();
//     dt = fe.present_and_wait();
//   }
//
// The front end owns the SDL objects; the services it makes share its toast
// queue and shake state, and stay safe to call if they outlive it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/vec2.h"
#include "platform/audio.h"
#include "platform/open_url.h"
#include "platform/share.h"
#include "platform/toast.h"
#include "platform/vibration.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/text_fit.h"
#include "platform/sdl/window_placement.h"
#include "platform/sdl/window_size_file.h"

struct SDL_Window;
struct SDL_Renderer;

namespace qv {

class Engine;
class Node;
class Log;
class OffscreenRenderer;
class Renderer;
class ScreenNotices;
class SdlLibrary;

struct FrontEndOptions {
  std::filesystem::path resources_dir;  ///< holds the pictures and sounds
  int window_w = 540;                   ///< the window's first size in screen units (portrait), shrunk
  int window_h = 960;                   ///< to fit the display's usable area, aspect kept
  /// Where the window's size is kept between runs ("" for nowhere): read when
  /// the window opens, written when the front end goes if the player changed it.
  std::filesystem::path window_size_file;
  /// false: the window opens at the wanted size whatever the display (a
  /// measurement that compares frames at one size).
  bool fit_to_display = true;
  bool audio = true;  ///< false: make_audio() gives the silent device
  std::string title = "Quorvane";
  std::string toast_panel_picture;  ///< the picture behind toasts ("" for none)
  /// How the window draws: "auto" takes the GPU's renderer unless its GL is a
  /// software rasteriser (llvmpipe and the like), which loses to SDL's own
  /// software renderer; "software" takes that one; any other value names an
  /// SDL render driver ("opengl", "opengles2", ...).
  std::string render_driver = "auto";
};

/// Whether SDL's video `driver` shows a window to a person: not the stand-ins
/// it falls back to without a display, unless `asked_for` (SDL_VIDEODRIVER) names one.
bool ShowsAWindow(const char* driver, const char* asked_for);
/// Shows `text` in the desktop's error message box, for a failure that stops the game before
/// its window opens (a player who started it from a menu never sees standard error). False when
/// no box could be shown (no display); the caller has printed the text already.
bool ShowErrorMessageBox(const std::string& title, const std::string& text);
/// Names of GL implementations that rasterise on the CPU.
bool is_software_gl(std::string_view gl_renderer);
/// Whether a key press switches full screen: F11, or Enter with Alt held.
bool IsFullscreenKey(int sdl_keycode, int sdl_modifiers);

class FrontEnd {
 public:
  /// `log` must outlive the front end and the services it makes.
  FrontEnd(FrontEndOptions options, Log& log);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  /// Opens the resizable window and its renderer, sized to fit the display's
  /// usable area (see window_placement.h); false (logged) without a display.
  bool open_window();
  /// The window's size and place on the desktop, in screen units ({} without a window).
  ScreenRect window_rect() const;
  /// F11 and Alt+Enter switch between the window and the whole screen (the
  /// desktop's own mode: the picture is letterboxed as in any window).
  void toggle_fullscreen();
  bool fullscreen() const;

  // --- services (the caller owns them) ------------------------------------------
  /// SDL_mixer audio, or the silent device when audio is off or no device opens.
  std::unique_ptr<AudioDevice> make_audio();
  /// Toasts drawn by this front end (and by its screenshots).
  std::unique_ptr<Toast> make_toast();
  /// Vibration as a shake of the picture.
  std::unique_ptr<Vibrator> make_vibrator();
  /// Share: the text goes to the clipboard, then the toast "Copied to clipboard"
  /// through `toast` (which must outlive the share).
  std::unique_ptr<Share> make_share(Toast& toast);
  /// Opens addresses with the system's handler; where there is none, the
  /// address goes to the clipboard with a toast through `toast` (which must
  /// outlive it), so the player can open it by hand.
  std::unique_ptr<OpenUrl> make_open_url(Toast& toast);
  /// Native picture sizes from the PNG headers, for Engine::set_picture_size_provider.
  std::function<std::optional<Vec2>(std::string_view)> picture_size_provider();

  // --- one window frame -----------------------------------------------------------
  /// Hands the window's events to `engine.input()` (pointer in design units,
  /// Escape as the back key, typing into the focused field). Window focus loss
  /// and quitting call `on_focus_lost`; returns false once the player quits.
  bool pump_events(Engine& engine, const std::function<void()>& on_focus_lost);
  /// Draws the engine's scenes and the toasts into the window (not yet shown).
  /// When nothing visible changed since the last drawn frame, draws nothing and
  /// the window keeps its picture (a still menu costs almost no CPU).
  void draw(Engine& engine);
  /// Shows the frame, then sleeps out the rest of 1/60 s. Returns the real time
  /// since the previous return (the next frame's delta), in seconds.
  double present_and_wait();

  /// Draws the engine offscreen at 1080 x 1920 with this front end's toasts and
  /// saves a PNG; works without a window. False (logged) on failure.
  bool save_screenshot(Engine& engine, const std::filesystem::path& png);

  /// What a label shows once fitted to its box, in design units (see
  /// Text::min_size); works without a window, as the screenshots do.
  FittedText fitted_text(const Node& node);

  /// Fit of the design space in the window (window coordinates, as pointer events).
  Letterbox window_letterbox() const;
  ScreenNotices& notices() { return *notices_; }
  /// Frames drawn, and frames skipped as unchanged, since the window opened.
  std::uint64_t frames_drawn() const { return frames_drawn_; }
  std::uint64_t frames_skipped() const { return frames_skipped_; }
  /// The SDL render driver the window draws with ("" before open_window).
  const std::string& render_driver() const { return driver_name_; }

 private:
  void point(Engine& engine, int kind, Vec2 window_px);
  OffscreenRenderer& offscreen();
  /// Makes the window's renderer as options_.render_driver says.
  SDL_Renderer* make_renderer();
  void update_text_input(Engine& engine);
  /// The window's size if it is a plain window (not full screen nor maximised) now.
  std::optional<WindowSize> plain_window_size() const;
  /// Keeps the player's window size for the next run, when it changed.
  void remember_window_size();
  /// Places the window again once the window system tells its frame.
  void place_for_frame();

  FrontEndOptions options_;
  Log& log_;
  std::shared_ptr<ScreenNotices> notices_;
  std::unique_ptr<SdlLibrary> video_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::string driver_name_;
  std::unique_ptr<OffscreenRenderer> offscreen_;  ///< made at the first screenshot
  std::optional<WindowSize> kept_size_;           ///< what the size file held when the window opened
  std::optional<WindowSize> opened_size_;         ///< the size the window opened at
  std::optional<WindowSize> windowed_size_;       ///< the last size as a plain window
  struct Placing {
    ScreenRect usable;  ///< the display's usable area
    WindowSize wanted;  ///< the size asked for before fitting
    int frames = 0;     ///< frames waited for the window system's frame
  };
  std::optional<Placing> placing_;  ///< until the window is placed for its real frame

  bool mouse_held_ = false;
  std::optional<long long> finger_;  ///< the touch that acts as the pointer
  std::optional<Vec2> held_at_;      ///< design point while the pointer is down
  bool text_input_on_ = false;
  std::string composition_;
  std::uint64_t last_signature_ = 0;
  bool force_redraw_ = true;
  bool skip_present_ = false;
  std::uint64_t frames_drawn_ = 0;
  std::uint64_t frames_skipped_ = 0;

  std::chrono::steady_clock::time_point next_frame_{};
  std::chrono::steady_clock::time_point last_return_{};
};

}  // namespace qv
