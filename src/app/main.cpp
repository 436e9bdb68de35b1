// quorvane: the game. Reads the command line, makes the App with the desktop
// front end's services, and runs frames: in a window at up to 60 per second,
// or headless on virtual time as fast as the machine allows.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/headless_run.h"
#include "app/replay_playback.h"
#include "app/room_server_link.h"
#include "app/screenshot_file.h"
#include "app/script_runner.h"
#include "cli/command_line.h"
#include "common/config.h"
#include "common/resources.h"
#include "common/scenes.h"
#include "record/data_manager.h"
#include "platform/desktop/data_folder_lock.h"
#include "platform/desktop/desktop_storage.h"
#include "platform/desktop/xdg_dirs.h"
#include "platform/log.h"
#include "platform/sdl/front_end.h"

namespace {

constexpr double kHeadlessFrame_s = 1.0 / 60.0;

// The signal that asked this process to end, 0 while none has. A handler may only
// set a flag; the frame loops see it and quit the way a player does (saving).
volatile std::sig_atomic_t g_stop_signal = 0;

extern "C" void request_stop(int signal_number) { g_stop_signal = signal_number; }

/// SIGTERM, SIGINT and SIGHUP (the terminal that started the game was closed) end every
/// kind of run through the quitting path, which saves. Installed before SDL starts, which
/// then leaves them as they are.
void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = request_stop;
  sigemptyset(&action.sa_mask);
  for (const int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
}

bool stop_requested() { return g_stop_signal != 0; }

/// The exit status of a run a signal ended: the shell's 128 + signal number.
int stopped_status() { return 128 + g_stop_signal; }

struct CommandLine {
  qv::AppOptions app;
  bool headless = false;
  bool real_time = false;  ///< --real-time: a headless run follows the wall clock
  std::optional<std::filesystem::path> screenshot;
  double after_s = 0;
  std::optional<std::filesystem::path> script;
  std::optional<std::filesystem::path> replay;  ///< --replay FILE: play it back first
};

constexpr const char* kUsage =
    "usage: quorvane [--data-dir DIR] [--offline] [--headless] [--scene N]\n"
    "                [--screenshot FILE --after SECONDS] [--script FILE]\n"
    "                [--seed N] [--set key=value ...] [--resources DIR]\n"
    "                [--server ws[s]://HOST:PORT] [--real-time] [--replay FILE]";

template <class T>
bool parse_number(std::string_view text, T& out) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

std::filesystem::path default_resources(const char* argv0) {
  // Beside the executable first (a copied build), then an installed layout, else the build tree's.
  // Every look is without throwing: a folder that cannot be searched is just not it.
  std::error_code ec;
  const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (!ec && std::filesystem::exists(exe.parent_path() / "resources" / "quorvane.conf", ec))
    return exe.parent_path() / "resources";
  // Installed: PREFIX/bin/quorvane and PREFIX/share/quorvane.
  if (!ec && std::filesystem::exists(exe.parent_path().parent_path() / "share" / "quorvane" / "quorvane.conf", ec))
    return exe.parent_path().parent_path() / "share" / "quorvane";
  (void)argv0;
#ifdef QV_DEFAULT_RESOURCES
  return QV_DEFAULT_RESOURCES;
#else
  return "resources";
#endif
}

/// Every option of the game, each writing into `cl`; the --help text is made from the same table.
qv::cli::CommandLine options(CommandLine& cl) {
  using qv::cli::Problem;
  qv::cli::CommandLine o("quorvane", "a casual board game: snakes and ladders, tic-tac-toe and a meta-game");
  o.set_usage(kUsage);
  o.value("--data-dir", "DIR",
          "keeps the player record, the preferences, the analytics and the log in DIR "
          "($XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane; the log apart in "
          "$XDG_STATE_HOME/quorvane); one game per folder",
          [&cl](std::string_view v) -> Problem {
            // An empty value (an unset variable in a script) must never fall back to the real folder.
            if (v.empty()) return "--data-dir needs a folder, got an empty value";
            cl.app.data_dir = std::filesystem::path(v);
            return {};
          });
  o.flag("--offline", "the game sees no network connection", [&cl] { cl.app.offline = true; });
  o.flag("--headless",
         "no window and no sound, on virtual time as fast as the machine allows: "
         "until the --script ends, the --screenshot is taken, or --after SECONDS",
         [&cl] { cl.headless = true; });
  o.value("--scene", "N",
          "open scene N directly (0 splash, 1 menu, 2 loading, 3 bet match, "
          "5 robot match, 6 two players on one device, 7 tic-tac-toe)",
          [&cl](std::string_view v) -> Problem {
            if (!parse_number(v, cl.app.start_scene) || cl.app.start_scene < qv::scene::kSplash ||
                cl.app.start_scene > qv::scene::kTicTac)
              return "--scene needs a scene number from " + std::to_string(qv::scene::kSplash) + " to " +
                     std::to_string(qv::scene::kTicTac) + ", got \"" + std::string(v) + "\"";
            return {};
          });
  o.value("--screenshot", "FILE", "save the screen as PNG after --after SECONDS (drawn offscreen), then exit",
          [&cl](std::string_view v) {
            cl.screenshot = std::filesystem::path(v);
            return Problem();
          });
  o.value("--after", "SECONDS", "how long to run before the screenshot, or at all headless (0)",
          [&cl](std::string_view v) -> Problem {
            // from_chars reads "nan" and "inf" too; a run that never ends is refused.
            if (!parse_number(v, cl.after_s) || !std::isfinite(cl.after_s) || cl.after_s < 0)
              return "--after needs a number of seconds, got \"" + std::string(v) + "\"";
            return {};
          });
  o.value("--script", "FILE", "act as a player would, one command a line (see README.md)", [&cl](std::string_view v) {
    cl.script = std::filesystem::path(v);
    return Problem();
  });
  o.value("--seed", "N", "seed of the run's random source (0: from the clock)", [&cl](std::string_view v) -> Problem {
    if (!parse_number(v, cl.app.seed)) return "--seed needs a whole number, got \"" + std::string(v) + "\"";
    return {};
  });
  o.value("--set", "KEY=VALUE",
          "override a build setting for this run; repeat for more (the keys are "
          "in quorvane.conf)",
          [&cl](std::string_view v) {
            cl.app.settings.emplace_back(v);
            return Problem();
          });
  o.value("--resources", "DIR", "the folder of pictures, sounds and quorvane.conf (found beside the game)",
          [&cl](std::string_view v) -> Problem {
            std::error_code ec;
            if (!std::filesystem::is_directory(v, ec))
              return "--resources needs a folder, and \"" + std::string(v) + "\" is none (" +
                     (ec ? ec.message() : std::string("not a folder")) + ")";
            cl.app.resources_dir = std::filesystem::path(v);
            return {};
          });
  o.value("--server", "ws[s]://HOST:PORT",
          "where the rooms are (setting server_address); on this machine with\n"
          "nothing answering, the game serves them itself",
          [&cl](std::string_view v) -> Problem {
            if (!qv::ParseServerAddress(v))
              return "--server needs ws://HOST:PORT or wss://HOST:PORT, got \"" + std::string(v) + "\"";
            cl.app.server_address = std::string(v);
            return {};
          });
  o.flag("--real-time", "a headless run follows the wall clock (and may use rooms)", [&cl] { cl.real_time = true; });
  o.value("--replay", "FILE", "play a replay back first (a damaged FILE: exit status 2)", [&cl](std::string_view v) {
    cl.replay = std::filesystem::path(v);
    return Problem();
  });
  o.set_epilogue(
      "The log goes to standard error and quorvane.log (in --data-dir, else in\n"
      "$XDG_STATE_HOME/quorvane). Exit status: 0 done, 1 a script error or a screenshot\n"
      "not saved, 2 bad usage or an unusable file or folder, 128 + N ended by signal N\n"
      "(SIGTERM, SIGINT and SIGHUP save first).\n");
  return o;
}

/// Saves the --screenshot of what `engine` shows, whole or not at all; false
/// (said on standard error) when it was not saved.
bool save_screenshot(const std::filesystem::path& png, qv::FrontEnd& front_end, qv::Engine& engine, qv::Log& log) {
  const bool saved = qv::SaveScreenshotWhole(
      png, [&](const std::filesystem::path& file) { return front_end.save_screenshot(engine, file); }, log);
  if (!saved) std::fprintf(stderr, "quorvane: the screenshot %s was not saved\n", png.c_str());
  return saved;
}

/// Runs the script (if any) before each frame; nullopt without one. `shown`
/// names the engine on the screen now (a playback's while one runs), which a
/// `shot` draws.
std::optional<qv::ScriptRunner> make_runner(const std::vector<std::string>& lines, bool has_script,
                                            qv::FrontEnd& front_end, std::function<qv::Engine&()> shown, qv::Log& log) {
  if (!has_script) return std::nullopt;
  qv::ScriptRunner runner(
      lines,
      [&front_end, shown = std::move(shown), &log](const std::filesystem::path& png) {
        return qv::SaveScreenshotWhole(
            png, [&](const std::filesystem::path& file) { return front_end.save_screenshot(shown(), file); }, log);
      },
      std::cout, std::cerr);
  runner.set_text_fitter([&front_end](const qv::Node& node) {
    qv::FittedText f = front_end.fitted_text(node);
    return std::pair<std::string, float>{std::move(f.text), f.size};
  });
  return runner;
}

/// A person plays in a window, at up to 60 frames a second.
int run_windowed(const CommandLine& cl, qv::FrontEnd& front_end, qv::PlatformOverrides overrides,
                 const std::vector<std::string>& script, std::unique_ptr<qv::ReplayPlayback> playback, qv::Log& log) {
  qv::App app(cl.app, std::move(overrides));
  app.engine().set_picture_size_provider(front_end.picture_size_provider());
  // A replay given on the command line plays first; the game starts when the player leaves it.
  bool started = false;
  if (!playback) {
    app.start();
    started = true;
  }
  // A tap in the profile's replay list: the playback takes the window after the frame.
  std::optional<std::filesystem::path> asked;
  app.context().play_replay = [&asked](const std::filesystem::path& file) { asked = file; };
  std::optional<qv::ScriptRunner> runner = make_runner(
      script, cl.script.has_value(), front_end,
      [&app, &playback]() -> qv::Engine& { return playback ? playback->engine() : app.engine(); }, log);
  double dt = kHeadlessFrame_s;
  const auto opened = std::chrono::steady_clock::now();
  long frames = 0;
  while (!stop_requested()) {
    if (asked) {
      qv::ReplayFileRead read = qv::ReadReplayFile(*asked);
      if (read.replay) {
        log.info("playing back " + asked->string() + " (" + read.replay->mode + ", " +
                 std::to_string(read.replay->moves.size()) + " turns)");
        const qv::PlayerData& player = app.context().data_manager().playerData;
        playback = std::make_unique<qv::ReplayPlayback>(
            std::move(*read.replay),
            qv::ReplayPlaybackOptions{
                .resources_dir = cl.app.resources_dir, .player_name = player.name, .player_avatar = player.avatar});
      } else {
        app.context().show_toast("This replay cannot be played back");
        log.warn("replay " + asked->string() + ": " + read.error);
      }
      asked.reset();
    }
    if (playback) {
      if (playback->engine().scenes().active_number() < 0) {
        playback->engine().set_picture_size_provider(front_end.picture_size_provider());
        playback->start();
      }
      // The game waits, untouched, while its replay plays in the sandbox; a
      // script acts on what is on the screen, the playback.
      if (runner) {
        runner->before_frame(playback->app(), dt);
        if (runner->quit_requested()) break;
      }
      if (!front_end.pump_events(playback->engine(), [] {})) break;
      playback->update(dt);
      front_end.draw(playback->engine());
      playback->end_frame();
      if (playback->ended()) playback.reset();
      if (!playback && !started) {
        app.start();
        started = true;
      }
      dt = front_end.present_and_wait();
      ++frames;
      continue;
    }
    if (runner) {
      runner->before_frame(app, dt);
      if (runner->quit_requested()) break;
    }
    if (!front_end.pump_events(app.engine(), [&] { app.focus_lost(); })) break;
    app.update(dt);
    app.context().prefs().retry_pending();
    front_end.draw(app.engine());
    app.end_frame();
    if (app.quit_requested()) break;
    dt = front_end.present_and_wait();
    ++frames;
  }
  // How the window kept pace: the frame rate a measurement of its cost quotes.
  const double open_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
  char line[200];
  std::snprintf(line, sizeof line, "window: %ld frames in %.1f s (%.1f a second), %llu drawn, %llu unchanged, with %s",
                frames, open_s, open_s > 0 ? frames / open_s : 0.0,
                static_cast<unsigned long long>(front_end.frames_drawn()),
                static_cast<unsigned long long>(front_end.frames_skipped()), front_end.render_driver().c_str());
  qv::StderrLog().info(line);
  app.shutdown();
  if (stop_requested()) return stopped_status();
  return runner && runner->error_count() > 0 ? 1 : 0;
}

/// No window: virtual time, as fast as the machine allows, until the script
/// ends, the screenshot is taken or --after seconds have passed.
int run_headless(const CommandLine& cl, qv::FrontEnd& front_end, qv::PlatformOverrides overrides,
                 const std::vector<std::string>& script, qv::Log& log) {
  // The game's dates move with virtual time, so "wait 3600" in a script is an
  // hour for the daily reward, the spin timer, the reward track and the season.
  qv::HeadlessRun run(cl.app, std::move(overrides), {.frame_s = kHeadlessFrame_s, .dates_follow_virtual_time = true});
  run.engine().set_picture_size_provider(front_end.picture_size_provider());
  run.start();
  std::optional<qv::ScriptRunner> runner = make_runner(
      script, cl.script.has_value(), front_end, [&run]() -> qv::Engine& { return run.engine(); }, log);
  int status = 0;
  double dt = run.frame_s();
  auto last = std::chrono::steady_clock::now();
  while (!stop_requested()) {
    if (cl.real_time) {
      // With --real-time a frame lasts what it lasts on the wall clock (at most
      // 60 a second), so waits and timers keep pace with a game across the network.
      std::this_thread::sleep_until(last + std::chrono::duration<double>(kHeadlessFrame_s));
      const auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    if (runner) {
      runner->before_frame(run.app(), dt);
      if (runner->quit_requested() || (runner->finished() && !cl.screenshot)) break;
    }
    run.frame(dt);
    run.ctx().prefs().retry_pending();
    const bool time_is_up = run.elapsed_s() + 1e-9 >= cl.after_s;
    if (cl.screenshot && time_is_up) {
      if (!save_screenshot(*cl.screenshot, front_end, run.engine(), log)) status = 1;
      break;
    }
    if (run.app().quit_requested()) break;
    // A run without script or screenshot lasts --after seconds.
    if (!runner && !cl.screenshot && time_is_up) break;
  }
  run.app().shutdown();
  if (stop_requested()) return stopped_status();
  if (runner && runner->error_count() > 0) status = 1;
  return status;
}

/// A replay played back with no window: on virtual time until the script ends
/// or the screenshot is taken (--after SECONDS of playback).
int run_replay_headless(const CommandLine& cl, qv::FrontEnd& front_end, qv::ReplayPlayback& playback,
                        const std::vector<std::string>& script, qv::Log& log) {
  playback.engine().set_picture_size_provider(front_end.picture_size_provider());
  playback.start();
  std::optional<qv::ScriptRunner> runner = make_runner(
      script, cl.script.has_value(), front_end, [&playback]() -> qv::Engine& { return playback.engine(); }, log);
  int status = 0;
  double elapsed_s = 0;
  while (!stop_requested() && !playback.ended()) {
    if (runner) {
      runner->before_frame(playback.app(), kHeadlessFrame_s);
      if (runner->quit_requested() || (runner->finished() && !cl.screenshot)) break;
    }
    playback.frame(kHeadlessFrame_s);
    elapsed_s += kHeadlessFrame_s;
    const bool time_is_up = elapsed_s + 1e-9 >= cl.after_s;
    if (cl.screenshot && time_is_up) {
      if (!save_screenshot(*cl.screenshot, front_end, playback.engine(), log)) status = 1;
      break;
    }
    if (!runner && !cl.screenshot && time_is_up) break;
  }
  if (stop_requested()) return stopped_status();
  if (runner && runner->error_count() > 0) status = 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  install_stop_handlers();
  std::optional<CommandLine> cl{std::in_place};
  cl->app.resources_dir = default_resources(argv[0]);
  if (const std::optional<int> status = options(*cl).parse_or_exit_status(argc, argv)) return *status;
  // A misspelt key or a value of the wrong form stops the run before anything starts.
  const std::vector<qv::SettingProblem> problems = qv::check_settings(cl->app.settings);
  for (const qv::SettingProblem& p : problems) std::fprintf(stderr, "quorvane: --set: %s\n", p.message().c_str());
  if (!problems.empty()) return 2;

  // One data folder, one game: a second game on the same folder would overwrite the first one's progress.
  // The folder is resolved once, to an absolute path, and the App is given that.
  std::unique_ptr<qv::DataFolderLock> lock;
  const std::optional<std::filesystem::path> dir =
      qv::resolve_data_dir(cl->app.data_dir.value_or(std::filesystem::path{}));
  if (cl->app.data_dir) {
    // A folder the player named must be usable: quietly keeping nothing would lose the run.
    std::string why = dir ? qv::data_dir_problem(*dir) : "the working folder cannot be named";
    if (!why.empty()) {
      std::fprintf(stderr, "quorvane: --data-dir %s cannot be used: %s\n", cl->app.data_dir->c_str(), why.c_str());
      return 2;
    }
    cl->app.data_dir = *dir;
  }
  if (dir) {
    std::string why;
    lock = qv::DataFolderLock::acquire(*dir, why);
    if (!lock) {
      std::fprintf(stderr, "quorvane: %s\n", why.c_str());
      // Started from a menu, a player sees no standard error: a game that would open a window says it there.
      if (!cl->headless && !cl->screenshot) qv::ShowErrorMessageBox("Quorvane cannot start", why);
      return 2;
    }
  }

  // A person's game reads the system's and the player's settings files, and keeps its log with the
  // other state; a --headless run depends on nothing of the machine's, and --data-dir keeps everything.
  if (!cl->headless) cl->app.settings_files = qv::settings_files();
  if (!cl->app.data_dir) cl->app.log_dir = qv::resolve_state_dir();

  std::vector<std::string> script;
  if (cl->script && !qv::ScriptRunner::read_file(*cl->script, script, std::cerr)) return 2;

  std::unique_ptr<qv::ReplayPlayback> playback;
  if (cl->replay) {
    qv::ReplayFileRead read = qv::ReadReplayFile(*cl->replay);
    if (!read.replay) {
      std::fprintf(stderr, "quorvane: --replay %s cannot be played back: %s\n", cl->replay->c_str(),
                   read.error.c_str());
      return 2;
    }
    playback = std::make_unique<qv::ReplayPlayback>(std::move(*read.replay),
                                                    qv::ReplayPlaybackOptions{.resources_dir = cl->app.resources_dir});
  }

  qv::StderrLog log;
  qv::FrontEndOptions fe_options;
  fe_options.resources_dir = cl->app.resources_dir;
  fe_options.toast_panel_picture = std::string(qv::res::kPanel);
  fe_options.audio = !cl->headless;
  // A window a person played in opens next time at the size they left it; runs without one keep nothing.
  if (dir && !cl->headless && !cl->screenshot) fe_options.window_size_file = *dir / qv::kWindowSizeFileName;
  {
    // The window is made before the App, which reads the same settings again.
    qv::Config settings;
    settings.load_file(cl->app.resources_dir / "quorvane.conf", log);
    for (const std::filesystem::path& file : cl->app.settings_files) settings.load_file(file, log);
    for (const std::string& line : cl->app.settings) settings.set_line(line);
    fe_options.render_driver = settings.get_string("render_driver", "auto");
  }
  qv::FrontEnd front_end(fe_options, log);

  // A screenshot run draws offscreen only; a window is for a person to play in.
  bool windowed = !cl->headless && !cl->screenshot;
  bool no_display = false;
  if (windowed && !front_end.open_window()) {
    no_display = true;
    windowed = false;
  }
  if (!windowed && !cl->script && !cl->screenshot && cl->after_s <= 0) {
    std::fprintf(stderr, "%s",
                 no_display ? "quorvane: no display found, so no window can open. To run without one, use --headless "
                              "with --script FILE, --screenshot FILE --after SECONDS, or --after SECONDS\n"
                            : "quorvane: without a window there is nothing to look at; give --script FILE, "
                              "--screenshot FILE --after SECONDS, or --after SECONDS to run that long\n");
    return 2;
  }
  if (no_display) log.warn("no display: running headless (see --headless)");

  // Rooms need a clock that keeps pace with the other game: a window's, or --real-time.
  cl->app.remote_rooms = windowed || cl->real_time;
  // The game as a player starts it (from the splash) asks for consent and, now and then, for a
  // rating, in its window or headless. --scene N is a look at one screen: no pop-up covers it.
  cl->app.in_window_prompts = cl->app.start_scene == 0;

  qv::PlatformOverrides overrides;
  overrides.audio = windowed ? front_end.make_audio() : nullptr;
  auto toast = front_end.make_toast();
  qv::Toast& toast_ref = *toast;
  overrides.toast = std::move(toast);
  overrides.share = front_end.make_share(toast_ref);
  overrides.open_url = front_end.make_open_url(toast_ref);
  overrides.vibrator = front_end.make_vibrator();

  if (playback && !windowed) return run_replay_headless(*cl, front_end, *playback, script, log);
  return windowed ? run_windowed(*cl, front_end, std::move(overrides), script, std::move(playback), log)
                  : run_headless(*cl, front_end, std::move(overrides), script, log);
}
