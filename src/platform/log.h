// Where the game writes its log lines (the platform's log).
//
// Every expected failure (I/O, parsing, a platform service that answered with an
// error) ends up here as one line that says what happened and what to do.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
 public:
  virtual ~Log() = default;
  /// Writes one line; implementations add the time and level.
  virtual void write(LogLevel level, std::string_view line) = 0;

  void debug(std::string_view line) { write(LogLevel::Debug, line); }
  void info(std::string_view line) { write(LogLevel::Info, line); }
  void warn(std::string_view line) { write(LogLevel::Warning, line); }
  void error(std::string_view line) { write(LogLevel::Error, line); }
};

/// A value read from a file or a peer, made fit for one log line: control characters shown as
/// \xNN, and text past `max_bytes` cut with its full size said (a damaged preference may hold
/// hundreds of megabytes, which must not be copied into the log at every start).
std::string LogExcerpt(std::string_view text, std::size_t max_bytes = 80);

/// Writes to standard error; the default log of the programs.
class StderrLog final : public Log {
 public:
  /// Lines below `min_level` are dropped.
  explicit StderrLog(LogLevel min_level = LogLevel::Info) : min_level_(min_level) {}
  void write(LogLevel level, std::string_view line) override;

 private:
  LogLevel min_level_;
};

/// Writes every line to each of its logs, in the order they were added (the
/// desktop game: standard error and the log file). A log added later sees the
/// lines from then on; the first one is there from the start, so nothing that
/// holds this log misses a line while the others are still being made.
class TeeLog final : public Log {
 public:
  explicit TeeLog(std::unique_ptr<Log> first);
  /// Adds `more` (owned from now on).
  void add(std::unique_ptr<Log> more);
  void write(LogLevel level, std::string_view line) override;

 private:
  std::vector<std::unique_ptr<Log>> logs_;
};

/// Hands each line to `inner` one at a time, so that several threads may write (the game's
/// embedded room server logs from its own thread). The App's log is one of these.
class LockedLog final : public Log {
 public:
  explicit LockedLog(std::unique_ptr<Log> inner) : inner_(std::move(inner)) {}
  void write(LogLevel level, std::string_view line) override;

 private:
  std::mutex mutex_;
  std::unique_ptr<Log> inner_;
};

}  // namespace qv
