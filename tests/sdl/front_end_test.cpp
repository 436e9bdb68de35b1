// The window front end under SDL's dummy video driver: pointer and key events
// reach the engine in design coordinates, focus loss and quitting reach the
// app, text input follows the focused field, and sharing lands on the clipboard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/sdl_share.h"
#include "platform/silent_audio.h"

namespace qv::test {
namespace {

class RecordingToast final : public Toast {
 public:
  void show(std::string_view text, ToastLength) override { shown.emplace_back(text); }
  std::vector<std::string> shown;
};

/// Keeps the lines written, to see what was logged.
class CapturingLog final : public Log {
 public:
  void write(LogLevel, std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The drivers are picked through environment variables, which SDL reads when its subsystems
    // start, so this must come before open_window(). Variables that are already set are left
    // alone.
    use_dummy_sdl_drivers();
    resources_ = sdl_test_resources();
    ASSERT_TRUE(std::filesystem::exists(resources_ / "UI/White.png")) << "QV_RESOURCES must name the resources";
    FrontEndOptions options;
    options.resources_dir = resources_;
    options.toast_panel_picture = std::string(res::kPanel);
    options.audio = false;
    front_ = std::make_unique<FrontEnd>(options, log_);
    ASSERT_TRUE(front_->open_window()) << "run with SDL_VIDEODRIVER=dummy";
    // Positions are centres with y pointing up: the button covers x 200 to 400 and y -600 to -400,
    // the field x -300 to 300 and y 450 to 550. The points the tests click are chosen from these
    // ranges, so moving a node means moving them too.
    engine_.scenes().register_scene(1, "Input", [this](Scene& scene) {
      Node& button = scene.root().add_child("PlayGame");
      button.add_image(std::string(res::kWhite));
      button.add_button().on_click = [this] { ++clicks_; };
      button.set_size({200, 200});
      button.set_local_position({300, -500});
      Node& field = scene.root().add_child("NameField");
      field.add_text_field();
      field.set_size({600, 100});
      field.set_local_position({0, 500});
    });
    ASSERT_TRUE(engine_.scenes().load(1));
    engine_.step(1.0 / 60);
  }

  /// One frame of the window loop.
  bool frame() {
    // Events are pumped first so that the update and the drawing below already see them. The
    // result is kept until the end, so the frame that receives a quit is still updated and drawn.
    const bool running = front_->pump_events(engine_, [this] { ++focus_losses_; });
    engine_.update(1.0 / 60);
    front_->draw(engine_);
    engine_.end_frame();
    return running;
  }

  // Goes through the window's current letterbox, so a test can name design points whatever size
  // the window opened at. In a 540 x 960 window {300, -500} becomes pixel (420, 730): half scale
  // from the centre, with y turned downwards. SDL copies the event into its queue, so a local one
  // is enough.
  void push_mouse(Uint32 type, Vec2 design) {
    const Vec2 px = front_->window_letterbox().to_window(design);
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = static_cast<int>(px.x);
    e.button.y = static_cast<int>(px.y);
    SDL_PushEvent(&e);
  }
  // Press and release are pumped in the same frame, so a click must register without a frame
  // between the two.
  void click(Vec2 design) {
    push_mouse(SDL_MOUSEBUTTONDOWN, design);
    push_mouse(SDL_MOUSEBUTTONUP, design);
    frame();
  }
  // The modifier field stays zero, so the key arrives with neither Ctrl nor Alt. Tests of key
  // combinations fill in their own event.
  static void push_key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  static void push_window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }

  std::filesystem::path resources_;
  StderrLog log_{LogLevel::Warning};
  Engine engine_;
  // Declared after log_ and engine_, so it is destroyed before them.
  std::unique_ptr<FrontEnd> front_;
  // Raised by the button's callback; focus_losses_ is raised by the callback that frame() hands to
  // pump_events().
  int clicks_ = 0;
  int focus_losses_ = 0;
};

TEST_F(FrontEndTest, ClickOnTheButtonsPixelClicksItAndElsewhereDoesNot) {
  click({300, -500});
  EXPECT_EQ(clicks_, 1);
  click({300, -300});  // just above it
  EXPECT_EQ(clicks_, 1);
  // Pressed on the button, released away from it: no click, as on the phone.
  push_mouse(SDL_MOUSEBUTTONDOWN, {300, -500});
  push_mouse(SDL_MOUSEBUTTONUP, {-300, 0});
  frame();
  EXPECT_EQ(clicks_, 1);
}

// The second frame has no key event to pump, so the key can still read as held only if the state
// lasts until the key-up event.
TEST_F(FrontEndTest, EscapeIsTheBackKeyWhileHeld) {
  push_key(SDL_KEYDOWN, SDLK_ESCAPE);
  frame();
  EXPECT_TRUE(engine_.input().back_key_held());
  frame();
  EXPECT_TRUE(engine_.input().back_key_held()) << "held, not a one-frame press";
  push_key(SDL_KEYUP, SDLK_ESCAPE);
  frame();
  EXPECT_FALSE(engine_.input().back_key_held());
}

// Both events arrive through the same callback, so the count goes from 1 to 2; what tells them
// apart is the result of pump_events(), true for the focus loss and false for the quit.
TEST_F(FrontEndTest, FocusLossAndQuitReachTheAppAsFocusLoss) {
  push_window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(frame());
  EXPECT_EQ(focus_losses_, 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(frame()) << "quitting must end the loop";
  EXPECT_EQ(focus_losses_, 2) << "quitting must let the app save";
}

// Focus moves in the frame that handles the click or Enter, and SDL's text input is checked one
// frame later, which leaves the front end a frame to follow it.
TEST_F(FrontEndTest, TypingGoesToTheFocusedFieldAndTextInputFollowsFocus) {
  Node* field = engine_.find_active("NameField");
  frame();
  EXPECT_FALSE(SDL_IsTextInputActive()) << "text input must be off with no field focused";
  click({0, 500});
  ASSERT_EQ(engine_.input().focused_field(), field);
  frame();
  EXPECT_TRUE(SDL_IsTextInputActive());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  SDL_strlcpy(text.text.text, "Zoë", sizeof text.text.text);
  SDL_PushEvent(&text);
  frame();
  EXPECT_EQ(field->text_field()->text, "Zoë");
  // The last letter takes two bytes in UTF-8, so Backspace must remove a whole character: erasing
  // one byte would leave a broken sequence instead of "Zo".
  push_key(SDL_KEYDOWN, SDLK_BACKSPACE);
  frame();
  EXPECT_EQ(field->text_field()->text, "Zo");
  push_key(SDL_KEYDOWN, SDLK_RETURN);
  frame();
  EXPECT_EQ(engine_.input().focused_field(), nullptr);
  frame();
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(FrontEndTest, CtrlVPastesTheClipboardCtrlASelectsAllAndEnterSubmits) {
  Node* field = engine_.find_active("NameField");
  TextField& f = *field->text_field();
  f.digits_only = true;  // as Join Room's code field
  f.char_limit = 7;
  std::string submitted;
  f.on_submit = [&submitted](const std::string& text) { submitted = text; };
  // Puts the modifier into the event itself, since no real key is down for SDL to report.
  auto ctrl = [](SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);
  };
  click({0, 500});
  ASSERT_EQ(engine_.input().focused_field(), field);
  // The friend's copied invitation, as Share put it on the clipboard.
  RecordingToast toast;
  front_->make_share(toast)->share_text(
      {"Join and play with me", "Quorvane", "My Room id is Id : 4821907 Come and Play with me. I am waiting", ""});
  // The clipboard holds the whole invitation, and its only digits are the room number. The
  // digits-only field drops the rest, and the seven that remain just fit the limit.
  ctrl(SDLK_v);
  frame();
  EXPECT_EQ(f.text, "4821907");
  // The field is already at its limit of 7, so the next paste can show up only by replacing the
  // selected text, not by adding to it.
  ctrl(SDLK_a);
  frame();
  EXPECT_TRUE(engine_.input().all_selected());
  ASSERT_EQ(SDL_SetClipboardText("1112223"), 0);
  ctrl(SDLK_v);
  frame();
  EXPECT_EQ(f.text, "1112223") << "the paste replaced the selected code";
  push_key(SDL_KEYDOWN, SDLK_v);  // a plain v is typing (SDL_TEXTINPUT), not a paste
  frame();
  EXPECT_EQ(f.text, "1112223");
  push_key(SDL_KEYDOWN, SDLK_RETURN);
  frame();
  EXPECT_EQ(submitted, "1112223");
  EXPECT_EQ(engine_.input().focused_field(), nullptr);
}

TEST_F(FrontEndTest, StillScreenIsNotRedrawnButAChangeIs) {
  frame();
  // Read after a first frame has brought the window up to date, so the checks below count from
  // there: no more draws for five still frames, one for the moved button, one for the toast.
  const auto drawn = front_->frames_drawn();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(front_->frames_drawn(), drawn) << "an unchanged screen was drawn again";
  engine_.find_active("PlayGame")->set_local_x(250);
  frame();
  EXPECT_EQ(front_->frames_drawn(), drawn + 1);
  auto toast = front_->make_toast();
  toast->show("Board Applied Succefully");
  frame();
  EXPECT_EQ(front_->frames_drawn(), drawn + 2) << "a new toast must be drawn";
}

TEST_F(FrontEndTest, ShareCopiesTheTextAndSaysSo) {
  RecordingToast toast;
  auto share = front_->make_share(toast);
  // The third value is the message, and it alone must reach the clipboard.
  share->share_text({"Quorvane", "Invite", "Join my room 1234567", "Share Via"});
  // SDL returns a copy that the caller must release with SDL_free.
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "Join my room 1234567");
  SDL_free(clip);
  ASSERT_EQ(toast.shown.size(), 1u);
  EXPECT_EQ(toast.shown[0], "Copied to clipboard");
}

TEST_F(FrontEndTest, AddressWithoutAHandlerIsToastedCopiedAndLogged) {
  RecordingToast toast;
  CapturingLog log;
  SdlOpenUrl open(toast, log, [] { return false; });
  // The clipboard gets the address unchanged, while the toast shows it without the "mailto:"
  // prefix and the "?subject=Feedback" query.
  EXPECT_FALSE(open.open("mailto:support@example.com?subject=Feedback"));
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "mailto:support@example.com?subject=Feedback");
  SDL_free(clip);
  ASSERT_EQ(toast.shown.size(), 1u);
  EXPECT_EQ(toast.shown[0], CopiedAddressToast("mailto:support@example.com?subject=Feedback"));
  EXPECT_EQ(toast.shown[0], "Copied to clipboard: support@example.com");
  // A web address is shown whole: a long one on lines the toast's width holds.
  const struct {
    const char* url;
    const char* toast;
  } cases[] = {
      {"https://example.com/store", "Copied to clipboard: https://example.com/store"},
      {"https://play.google.com/store/apps/details?id=com.quorvane.game",
       "Copied to clipboard:\nhttps://play.google.com/store/\napps/details?id=com.quorvane.\ngame"},
      // A piece longer than a line is cut where the line ends.
      {"https://x.io/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "Copied to clipboard:\nhttps://x.io/\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\naaaaaaaaaaa"},
  };
  for (const auto& c : cases) {
    const std::string shown = CopiedAddressToast(c.url);
    EXPECT_EQ(shown, c.toast);
    // Every line of the address fits, and nothing of it is lost.
    std::string joined;
    // The first colon belongs to the toast's own words, ahead of the one in "https:". Adding 2
    // steps over it and the space or line break that follows, to the start of the address.
    std::size_t from = shown.find(':') + 2;
    // The last line has no line break, so its end is the end of the text, and the next start lies
    // one past that and stops the loop. For the first case the address starts at 21 and the text
    // ends at 46: one line of 25 characters, then 47 ends it.
    for (std::size_t nl; from <= shown.size(); from = nl + 1) {
      nl = shown.find('\n', from);
      if (nl == std::string::npos) nl = shown.size();
      EXPECT_LE(nl - from, kToastAddressLine) << c.url;
      joined += shown.substr(from, nl - from);
    }
    EXPECT_EQ(joined, c.url);
  }
  // Stops the test here if nothing was logged, because the next line reads the first entry.
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines[0].find("could not open 'mailto:support@example.com"), std::string::npos);
}

// The dummy driver appears twice, refused by default and accepted when asked for by name. An empty
// request does not stop a real driver, and no driver at all shows nothing.
TEST(ShowsAWindow, OnlyARealDriverOrOneAskedForByName) {
  const struct {
    const char* driver;
    const char* asked_for;
    bool shows;
  } cases[] = {{"x11", nullptr, true},    {"wayland", "", true},     {"offscreen", nullptr, false},
               {"dummy", nullptr, false}, {"evdev", nullptr, false}, {"dummy", "dummy", true},
               {nullptr, nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver ? c.driver : "(none)");
    EXPECT_EQ(ShowsAWindow(c.driver, c.asked_for), c.shows);
  }
}

TEST_F(FrontEndTest, AudioOffGivesTheSilentDevice) {
  auto audio = front_->make_audio();
  // The cast gives null for any other kind of device, so this checks the type and not just that a
  // device came back.
  EXPECT_NE(dynamic_cast<SilentAudioDevice*>(audio.get()), nullptr);
}

TEST_F(FrontEndTest, ScreenshotWorksBesideTheWindowAndShowsItsToast) {
  auto toast = front_->make_toast();
  toast->show("No Internet!");
  const auto png = std::filesystem::temp_directory_path() / "qv_front_end_shot.png";
  // A picture left by an earlier run would otherwise let the size check pass without a new one
  // being written.
  std::filesystem::remove(png);
  ASSERT_TRUE(front_->save_screenshot(engine_, png));
  const auto size = read_png_size(png);
  ASSERT_TRUE(size.has_value());
  // The picture has the full design size, not the size of the window, which opens at 540 x 960 or
  // smaller.
  EXPECT_EQ(size->x, 1080);
  EXPECT_EQ(size->y, 1920);
  std::filesystem::remove(png);
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// --- the window's size, place and full screen -----------------------------------------

/// The newest window SDL has open (the one a front end just made).
SDL_Window* newest_window() {
  SDL_Window* found = nullptr;
  // SDL hands out window ids in rising order, so the last match is the newest window. The result
  // is null if none is open.
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
  return found;
}

TEST_F(FrontEndTest, TheWindowOpensInsideTheDisplaysUsableAreaInTheDesignsShape) {
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  const ScreenRect r = front_->window_rect();
  EXPECT_GE(r.y, usable.y) << "the top bar is on the screen";
  EXPECT_LE(r.y + r.h, usable.y + usable.h) << "and the bottom bar";
  EXPECT_GE(r.x, usable.x);
  EXPECT_LE(r.x + r.w, usable.x + usable.w);
  // Below 992 usable rows the window may not keep its full height of 960.
  if (usable.h < 960 + 32) {
    EXPECT_LT(r.h, 960) << "shrunk to fit";
  }
  // The shape is 0.5625; the tolerance allows for sides rounded to whole pixels.
  EXPECT_NEAR(static_cast<double>(r.w) / r.h, 540.0 / 960.0, 0.005);
  // Taps still land on what is drawn under them at the fitted size.
  click({300, -500});
  EXPECT_EQ(clicks_, 1);
}

// Either Alt key and either Enter key will do, while F11 needs no modifier.
TEST(FullscreenKey, F11OrEnterWithAlt) {
  EXPECT_TRUE(IsFullscreenKey(SDLK_F11, KMOD_NONE));
  EXPECT_TRUE(IsFullscreenKey(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullscreenKey(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_FALSE(IsFullscreenKey(SDLK_RETURN, KMOD_NONE)) << "Enter alone submits a field";
  EXPECT_FALSE(IsFullscreenKey(SDLK_RETURN, KMOD_LCTRL));
  EXPECT_FALSE(IsFullscreenKey(SDLK_F10, KMOD_NONE));
}

TEST_F(FrontEndTest, FullscreenKeysSwitchTheWindowAndEnterThenReachesNoField) {
  ASSERT_FALSE(front_->fullscreen());
  push_key(SDL_KEYDOWN, SDLK_F11);
  frame();
  EXPECT_TRUE(front_->fullscreen());
  engine_.input().focus(engine_.scenes().active()->root().find_child("NameField"));
  int submits = 0;
  ASSERT_NE(engine_.input().focused_field(), nullptr);
  // Counts the ends of editing. The Enter that leaves full screen must be used up by the switch,
  // or it would also end the edit and drop the focus.
  engine_.input().focused_field()->text_field()->on_end_edit = [&](const std::string&) { ++submits; };
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_RETURN;
  e.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&e);
  frame();
  EXPECT_FALSE(front_->fullscreen());
  EXPECT_EQ(submits, 0);
  EXPECT_NE(engine_.input().focused_field(), nullptr) << "still editing";
}

// Each front end opened here stands for one run of the program. The size is written by the time
// the front end is destroyed, so the tests close it with a block before they read the file.
class WindowSizeKept : public ::testing::Test {
 protected:
  void SetUp() override {
    use_dummy_sdl_drivers();
    // One folder per process: ctest runs these tests side by side, and the same heap address in
    // two processes (the sanitizers lay memory out alike) named the same folder for both.
    dir_ = std::filesystem::temp_directory_path() / ("quorvane-front-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    options_.resources_dir = sdl_test_resources();
    options_.audio = false;
    options_.window_size_file = dir_ / kWindowSizeFileName;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::unique_ptr<FrontEnd> open() {
    auto fe = std::make_unique<FrontEnd>(options_, log_);
    // A fatal assertion cannot be used in a function that returns a value, so a failed opening is
    // recorded and the test goes on.
    EXPECT_TRUE(fe->open_window());
    return fe;
  }
  // Gives an empty string when the file does not exist.
  std::string kept() {
    std::ifstream in(options_.window_size_file);
    std::string line;
    std::getline(in, line);
    return line;
  }

  std::filesystem::path dir_;
  FrontEndOptions options_;
  StderrLog log_{LogLevel::Warning};
};

TEST_F(WindowSizeKept, TheNextRunOpensAtTheSizeThePlayerLeftTheWindowAt) {
  {
    auto fe = open();
    const ScreenRect first = fe->window_rect();
    ASSERT_GT(first.w, 0);
    // No frame runs between this resize and the end of the block, so the new size must be picked
    // up without pump_events().
    SDL_SetWindowSize(newest_window(), 300, 600);
  }
  EXPECT_EQ(kept(), "300 600");
  {
    auto fe = open();
    const ScreenRect r = fe->window_rect();
    EXPECT_EQ(r.w, 300);
    EXPECT_EQ(r.h, 600);
    // Full screen is not a size to keep: leaving it in full screen keeps the window's.
    fe->toggle_fullscreen();
  }
  EXPECT_EQ(kept(), "300 600");
}

TEST_F(WindowSizeKept, AKeptSizeLargerThanTheDisplayOpensFittedAndStaysKept) {
  // The temporary stream closes at the end of this statement, so the size is on disk before the
  // front end reads it.
  std::ofstream(options_.window_size_file) << "3000 4000\n";
  {
    auto fe = open();
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const ScreenRect r = fe->window_rect();
    EXPECT_LE(r.h, usable.h);
    // 3000 by 4000 is a ratio of 0.75, so the fitted window keeps the shape of the kept size and
    // not that of the design.
    EXPECT_NEAR(static_cast<double>(r.w) / r.h, 0.75, 0.01);
  }
  EXPECT_EQ(kept(), "3000 4000") << "a later, larger display still gets the player's size";
}

TEST_F(WindowSizeKept, NoFileNoKeeping) {
  // An empty path turns keeping off. SetUp has already made the folder, so it exists and must
  // still be empty after a resize and a close.
  options_.window_size_file.clear();
  {
    auto fe = open();
    SDL_SetWindowSize(newest_window(), 300, 600);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
}  // namespace qv::test
