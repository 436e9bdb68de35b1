// How the server's parts write their log: one line at a level, no newline, e.g.
// log.info("conn 7 (203.0.113.5) joined room 1234567 as actor 2"). The program
// that runs the server decides where lines go and which levels it keeps (the
// executable: standard error with the UTC time and the level; the game's
// embedded server: the game's log). A header of its own so that who only hands a
// log over (the embedded server's caller) needs nothing else of the core.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qv::server {

/// Syslog's order: `Notice` is what an operator wants to see even when quiet (the
/// node's start and stop, the link to Redis coming and going).
enum class LogLevel { Debug, Info, Notice, Warning, Error };

/// "debug", "info", "notice", "warning", "error".
std::string_view log_level_name(LogLevel level);
/// The level of one of those names; nullopt for any other text.
std::optional<LogLevel> parse_log_level(std::string_view name);

/// One line as the server's executable writes it: "2027-01-03T13:40:00.123Z [info] conn 7 (…) open",
/// the time in UTC to the millisecond, then the level, then the text.
std::string format_log_line(std::chrono::system_clock::time_point when, LogLevel level, std::string_view line);

/// Where a part of the server writes its lines. Empty (the default, or nullptr): no log.
class LogFn {
 public:
  using Sink = std::function<void(LogLevel level, std::string_view line)>;

  LogFn() = default;
  LogFn(std::nullptr_t) {}  // NOLINT: "no log" reads as nullptr at the call sites
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, LogLevel, std::string_view> &&
                                              !std::is_same_v<std::decay_t<F>, LogFn>>>
  LogFn(F sink) : sink_(std::move(sink)) {}  // NOLINT: a lambda is a log

  explicit operator bool() const { return static_cast<bool>(sink_); }

  void write(LogLevel level, std::string_view line) const {
    if (sink_) sink_(level, line);
  }
  void debug(std::string_view line) const { write(LogLevel::Debug, line); }
  void info(std::string_view line) const { write(LogLevel::Info, line); }
  void notice(std::string_view line) const { write(LogLevel::Notice, line); }
  void warn(std::string_view line) const { write(LogLevel::Warning, line); }
  void error(std::string_view line) const { write(LogLevel::Error, line); }

 private:
  Sink sink_;
};

}  // namespace qv::server
