#include "platform/sdl/front_end.h"

#include <SDL.h>

#include <thread>

#include "engine/engine.h"
#include <cstdlib>

#include "engine/node.h"
#include "platform/log.h"
#include "platform/silent_audio.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/picture_sizes.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/screen_notices.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_share.h"

namespace qv {

namespace {
enum PointerKind { kDown, kMove, kUp };
constexpr std::chrono::nanoseconds kFrame{1'000'000'000 / 60};
/// The frame the window is placed for before the window system says what it
/// is: a title bar's height, so the title bar is on the screen either way.
constexpr WindowFrame kAssumedFrame{.top = 32};
}  // namespace

FrontEnd::FrontEnd(FrontEndOptions options, Log& log)
    : options_(std::move(options)), log_(log), notices_(std::make_shared<ScreenNotices>()) {}

FrontEnd::~FrontEnd() {
  remember_window_size();
  offscreen_.reset();
  renderer_.reset();  // its textures belong to sdl_
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
}

bool ShowsAWindow(const char* driver, const char* asked_for) {
  if (asked_for && *asked_for) return true;
  const std::string_view d = driver ? driver : "";
  return !d.empty() && d != "dummy" && d != "offscreen" && d != "evdev";
}

bool ShowErrorMessageBox(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

bool FrontEnd::open_window() {
  if (window_) return true;
  // Touches arrive as touches; mouse events made up from them would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  video_ = std::make_unique<SdlLibrary>(SDL_INIT_VIDEO | SDL_INIT_EVENTS, true, log_);
  if (!video_->ok()) {
    video_.reset();
    return false;
  }
  // Without a display SDL falls back to a driver that shows nothing; a window
  // there would run for ever unseen. Only a driver asked for by name is kept.
  if (!ShowsAWindow(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
    log_.warn(std::string("no display found (SDL's video driver is ") + SDL_GetCurrentVideoDriver() + ")");
    video_.reset();
    return false;
  }
  // The size the player left the window at, else the design's; either fitted to the display.
  if (!options_.window_size_file.empty()) kept_size_ = ReadWindowSize(options_.window_size_file, log_);
  const WindowSize wanted = kept_size_.value_or(WindowSize{options_.window_w, options_.window_h});
  SDL_Rect bounds{0, 0, 0, 0};
  const bool known =
      options_.fit_to_display && SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
  if (!known && options_.fit_to_display)
    log_.warn(std::string("the display's usable area is unknown (") + SDL_GetError() + ")");
  // Without an answer the wanted size stands; on a real display the frame is unknown until the window is shown.
  const ScreenRect usable = known ? ScreenRect{bounds.x, bounds.y, bounds.w, bounds.h}
                                  : ScreenRect{0, 0, wanted.w + kAssumedFrame.left + kAssumedFrame.right,
                                               wanted.h + kAssumedFrame.top + kAssumedFrame.bottom};
  const ScreenRect at = PlaceWindow(usable, kAssumedFrame, wanted.w, wanted.h);
  window_ = SDL_CreateWindow(options_.title.c_str(), at.x, at.y, at.w, at.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) {
    log_.error(std::string("no window could be opened (") + SDL_GetError() + "); use --headless");
    video_.reset();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  SDL_ShowWindow(window_);
  windowed_size_ = opened_size_ = plain_window_size();
  if (known) placing_ = Placing{usable, wanted, 0};
  place_for_frame();
  const ScreenRect now = window_rect();
  log_.info("window: " + std::to_string(now.w) + " x " + std::to_string(now.h) + " at (" + std::to_string(now.x) +
            ", " + std::to_string(now.y) + ") in a usable area of " + std::to_string(usable.w) + " x " +
            std::to_string(usable.h));
  sdl_ = make_renderer();
  if (!sdl_) {
    log_.error(std::string("the window has no renderer (") + SDL_GetError() + ")");
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    video_.reset();
    return false;
  }
  // A software window renderer (no GPU, or the dummy driver) scales pictures by
  // nearest pixel: filtering there costs more than the whole rest of a frame.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl_, &info);
  const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  driver_name_ = info.name ? info.name : "";
  log_.info("window renderer: " + driver_name_);
  renderer_ = std::make_unique<Renderer>(sdl_, options_.resources_dir, log_, !software);
  renderer_->set_toast_panel(options_.toast_panel_picture);
  // SDL starts with text input on; it is on only while a field is focused.
  SDL_StopTextInput();
  text_input_on_ = false;
  return true;
}

ScreenRect FrontEnd::window_rect() const {
  ScreenRect r;
  if (!window_) return r;
  SDL_GetWindowPosition(window_, &r.x, &r.y);
  SDL_GetWindowSize(window_, &r.w, &r.h);
  return r;
}

bool FrontEnd::fullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

bool IsFullscreenKey(int sdl_keycode, int sdl_modifiers) {
  if (sdl_keycode == SDLK_F11) return true;
  return (sdl_keycode == SDLK_RETURN || sdl_keycode == SDLK_KP_ENTER) && (sdl_modifiers & KMOD_ALT) != 0;
}

void FrontEnd::toggle_fullscreen() {
  if (!window_) return;
  const bool leaving = fullscreen();
  if (!leaving)
    if (const auto plain = plain_window_size()) windowed_size_ = plain;
  if (SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    log_.warn(std::string("the window could not ") + (leaving ? "leave" : "take") + " the whole screen (" +
              SDL_GetError() + ")");
    return;
  }
  // Back to the plain window's own size: a window system without a window
  // manager leaves it at the screen's, which would then be kept.
  if (leaving && windowed_size_) SDL_SetWindowSize(window_, windowed_size_->w, windowed_size_->h);
  force_redraw_ = true;
}

void FrontEnd::place_for_frame() {
  if (!placing_ || !window_) return;
  // The window system tells the frame it put around the window a little after
  // showing it (a frame of nothing may as well mean "not told yet"); once it
  // is known the window is placed again for it, so the title bar and the
  // bottom edge are on the screen. Not after the player has moved on.
  constexpr int kFramesToWait = 120;
  if (++placing_->frames > kFramesToWait || windowed_size_ != opened_size_ || fullscreen()) {
    placing_.reset();
    return;
  }
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
      frame.top + frame.left + frame.bottom + frame.right <= 0)
    return;
  const ScreenRect again = PlaceWindow(placing_->usable, frame, placing_->wanted.w, placing_->wanted.h);
  const ScreenRect now = window_rect();
  if (again.w != now.w || again.h != now.h) SDL_SetWindowSize(window_, again.w, again.h);
  if (again.x != now.x || again.y != now.y) SDL_SetWindowPosition(window_, again.x, again.y);
  windowed_size_ = opened_size_ = WindowSize{again.w, again.h};
  log_.info("window: " + std::to_string(again.w) + " x " + std::to_string(again.h) + " at (" + std::to_string(again.x) +
            ", " + std::to_string(again.y) + ") inside a frame of " + std::to_string(frame.top) + " above");
  placing_.reset();
}

std::optional<WindowSize> FrontEnd::plain_window_size() const {
  if (!window_) return std::nullopt;
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0)
    return std::nullopt;
  WindowSize s;
  SDL_GetWindowSize(window_, &s.w, &s.h);
  if (s.w <= 0 || s.h <= 0) return std::nullopt;
  return s;
}

void FrontEnd::remember_window_size() {
  if (!window_ || options_.window_size_file.empty()) return;
  if (const auto now = plain_window_size()) windowed_size_ = now;
  // Only a size the player chose is kept: one fitted to a smaller display is not, so a
  // larger one later still opens at the player's size.
  if (!windowed_size_ || windowed_size_ == opened_size_ || windowed_size_ == kept_size_) return;
  WriteWindowSize(options_.window_size_file, *windowed_size_, log_);
}

bool is_software_gl(std::string_view gl_renderer) {
  for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software Rasterizer", "lavapipe"})
    if (gl_renderer.find(cpu) != std::string_view::npos) return true;
  return false;
}

namespace {

/// The GL implementation behind a GL renderer ("" for any other kind).
std::string gl_renderer_of(SDL_Renderer* sdl) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(sdl, &info) != 0 || !info.name) return "";
  const std::string_view name = info.name;
  if (name != "opengl" && name != "opengles2" && name != "opengles") return "";
  // The renderer's context is current once it is made.
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* text = get ? get(kGlRenderer) : nullptr;
  return text ? reinterpret_cast<const char*>(text) : "";
}

int driver_index(std::string_view name) {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
  }
  return -1;
}

}  // namespace

namespace {

SDL_Renderer* software_window_renderer(SDL_Window* window) {
  // Left to itself SDL shows a software window's pixels through a GL texture,
  // which on a software GL costs more than drawing the frame; the window
  // system's own framebuffer takes them for a plain copy.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SDL_Renderer* FrontEnd::make_renderer() {
  // The frame cap sleeps in present_and_wait; vsync would only add a second wait.
  const std::string& wanted = options_.render_driver;
  if (wanted == "software") return software_window_renderer(window_);
  if (!wanted.empty() && wanted != "auto") {
    const int index = driver_index(wanted);
    if (index < 0) log_.warn("no render driver named '" + wanted + "': choosing one");
    if (SDL_Renderer* r = index >= 0 ? SDL_CreateRenderer(window_, index, 0) : nullptr) return r;
    if (index >= 0) log_.warn("render driver '" + wanted + "' failed (" + SDL_GetError() + "): choosing another");
  }
  SDL_Renderer* r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (r) {
    const std::string gl = gl_renderer_of(r);
    if (!is_software_gl(gl)) return r;
    // A GL that rasterises on the CPU draws the same frames several times slower.
    log_.info("GL is a software rasteriser (" + gl + "): drawing with SDL's software renderer");
    SDL_DestroyRenderer(r);
  }
  return software_window_renderer(window_);
}

std::unique_ptr<AudioDevice> FrontEnd::make_audio() {
  if (options_.audio)
    if (auto device = SdlAudioDevice::open(options_.resources_dir, log_)) return device;
  return std::make_unique<SilentAudioDevice>();
}

std::unique_ptr<Toast> FrontEnd::make_toast() { return std::make_unique<SdlToast>(notices_); }
std::unique_ptr<Vibrator> FrontEnd::make_vibrator() { return std::make_unique<SdlVibrator>(notices_); }
std::unique_ptr<Share> FrontEnd::make_share(Toast& toast) { return std::make_unique<SdlShare>(toast, log_); }
std::unique_ptr<OpenUrl> FrontEnd::make_open_url(Toast& toast) { return std::make_unique<SdlOpenUrl>(toast, log_); }

std::function<std::optional<Vec2>(std::string_view)> FrontEnd::picture_size_provider() {
  return make_picture_size_provider(options_.resources_dir, log_);
}

Letterbox FrontEnd::window_letterbox() const {
  int w = options_.window_w, h = options_.window_h;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return Letterbox::fit(w, h);
}

void FrontEnd::point(Engine& engine, int kind, Vec2 window_px) {
  const Vec2 p = window_letterbox().to_design(window_px);
  Input& input = engine.input();
  switch (kind) {
    case kDown:
      input.pointer_down(p);
      held_at_ = p;
      break;
    case kMove:
      input.pointer_move(p);
      held_at_ = p;
      break;
    default:
      input.pointer_up(p);
      held_at_.reset();
      break;
  }
}

bool FrontEnd::pump_events(Engine& engine, const std::function<void()>& on_focus_lost) {
  bool keep_running = true;
  Input& input = engine.input();
  int win_w = options_.window_w, win_h = options_.window_h;
  if (window_) SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_KEYDOWN && IsFullscreenKey(e.key.keysym.sym, e.key.keysym.mod)) {
      if (!e.key.repeat) toggle_fullscreen();
      continue;  // not also Enter for a focused field
    }
    switch (e.type) {
      case SDL_QUIT:
        // Quitting is the last focus loss: the app saves on it.
        if (on_focus_lost) on_focus_lost();
        keep_running = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && on_focus_lost) on_focus_lost();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          force_redraw_ = true;
        // The size to keep is the plain window's, not the whole screen's nor a maximised one's.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          if (const auto plain = plain_window_size()) windowed_size_ = plain;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The kept layers are gone with the targets' contents.
        if (renderer_) renderer_->forget_composed();
        force_redraw_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_) break;
        mouse_held_ = true;
        point(engine, kDown, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        // Moves matter only while pressed (slider drags); idle hovering queues nothing.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_held_) break;
        point(engine, kMove, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_held_) break;
        mouse_held_ = false;
        point(engine, kUp, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        break;
      case SDL_FINGERDOWN:
        if (finger_ || mouse_held_) break;  // one pointer: later fingers are ignored
        finger_ = static_cast<long long>(e.tfinger.fingerId);
        point(engine, kDown, {e.tfinger.x * win_w, e.tfinger.y * win_h});
        break;
      case SDL_FINGERMOTION:
        if (finger_ && *finger_ == static_cast<long long>(e.tfinger.fingerId))
          point(engine, kMove, {e.tfinger.x * win_w, e.tfinger.y * win_h});
        break;
      case SDL_FINGERUP:
        if (finger_ && *finger_ == static_cast<long long>(e.tfinger.fingerId)) {
          finger_.reset();
          point(engine, kUp, {e.tfinger.x * win_w, e.tfinger.y * win_h});
        }
        break;
      case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
          case SDLK_ESCAPE:
          case SDLK_AC_BACK:
            input.set_back_key(true);
            break;
          case SDLK_BACKSPACE:
            if (input.focused_field() && composition_.empty()) input.backspace();
            break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            if (input.focused_field() && composition_.empty()) input.press_enter();
            break;
          case SDLK_v:
            // The clipboard is read here; the engine is handed its text as a paste.
            if ((e.key.keysym.mod & KMOD_CTRL) && input.focused_field() && SDL_HasClipboardText()) {
              char* text = SDL_GetClipboardText();
              const std::string pasted = text ? text : "";
              SDL_free(text);
              input.paste(pasted);
            }
            break;
          case SDLK_a:
            if ((e.key.keysym.mod & KMOD_CTRL) && input.focused_field() && composition_.empty()) input.select_all();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) input.set_back_key(false);
        break;
      case SDL_TEXTINPUT:
        composition_.clear();
        if (input.focused_field()) input.type_text(e.text.text);
        break;
      case SDL_TEXTEDITING:
        composition_ = e.edit.text;
        break;
      default:
        break;
    }
  }
  place_for_frame();
  update_text_input(engine);
  if (renderer_) {
    renderer_->set_pressed_point(held_at_);
    renderer_->set_composition(composition_);
  }
  return keep_running;
}

void FrontEnd::update_text_input(Engine& engine) {
  Node* field = engine.input().focused_field();
  if (field && !text_input_on_) {
    // The input method's candidate window opens under the field.
    const Letterbox box = window_letterbox();
    const Vec2 c = field->world_position();
    const Vec2 h = field->world_half_extents();
    const Vec2 top_left = box.to_window({c.x - h.x, c.y + h.y});
    SDL_Rect rect{static_cast<int>(top_left.x), static_cast<int>(top_left.y), static_cast<int>(2 * h.x * box.scale),
                  static_cast<int>(2 * h.y * box.scale)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
    text_input_on_ = true;
  } else if (!field && text_input_on_) {
    SDL_StopTextInput();
    text_input_on_ = false;
    composition_.clear();
  }
}

void FrontEnd::draw(Engine& engine) {
  skip_present_ = false;
  if (!renderer_) return;
  // A still screen is not drawn again: the window keeps showing the last frame.
  const std::uint64_t signature = renderer_->frame_signature(engine, notices_.get());
  if (signature == last_signature_ && !force_redraw_) {
    skip_present_ = true;
    ++frames_skipped_;
    return;
  }
  renderer_->submit_changes();  // the frame the signature was taken from
  last_signature_ = signature;
  force_redraw_ = false;
  ++frames_drawn_;
}

double FrontEnd::present_and_wait() {
  if (sdl_ && !skip_present_) SDL_RenderPresent(sdl_);
  skip_present_ = false;
  using clock = std::chrono::steady_clock;
  clock::time_point now = clock::now();
  if (next_frame_ == clock::time_point{}) {
    next_frame_ = now;
    last_return_ = now - kFrame;
  }
  next_frame_ += kFrame;
  if (next_frame_ < now) {
    next_frame_ = now;  // behind (a slow frame, a dragged window): start afresh rather than rush
  } else {
    std::this_thread::sleep_until(next_frame_);
  }
  now = clock::now();
  const double dt = std::chrono::duration<double>(now - last_return_).count();
  last_return_ = now;
  return dt;
}

OffscreenRenderer& FrontEnd::offscreen() {
  // Kept between shots: a scripted session takes many, and pictures load once.
  if (!offscreen_) offscreen_ = std::make_unique<OffscreenRenderer>(options_.resources_dir, log_);
  return *offscreen_;
}

FittedText FrontEnd::fitted_text(const Node& node) {
  OffscreenRenderer& o = offscreen();
  if (!o.ok()) return node.text() ? FittedText{node.text()->text, node.text()->size} : FittedText{};
  return o.renderer()->fitted(node);
}

bool FrontEnd::save_screenshot(Engine& engine, const std::filesystem::path& png) {
  if (!offscreen().ok()) return false;
  offscreen_->renderer()->set_toast_panel(options_.toast_panel_picture);
  offscreen_->draw(engine, notices_.get());
  return offscreen_->save_png(png);
}

}  // namespace qv
