// quorvane-server's command line.
#include "server/net/options.h"

#include <charconv>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <tuple>

#include "cli/command_line.h"

namespace qv::server {
namespace {

// Parses the whole of `text` as one number, independent of the locale. `from_chars` skips no
// blanks and takes no leading '+', so " 5" and "+5" fail, as do an empty text and a value too
// large for T.
template <typename T>
bool parse_number(std::string_view text, T& out) {
  // On success `end` is where the digits stopped; comparing it with the end of the text refuses
  // "12x". In that case `out` already holds 12, so callers must not use it after a false return.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// One row of the limits table. `set` parses the text and stores it in the Limits it is given, or
// returns false; command_line() then builds the error from `name` and `wants`.
struct LimitFlag {
  const char* name;
  const char* help;
  std::function<bool(Limits&, const std::string&)> set;
  const char* wants = "a number";  ///< what the error says a refused value should be
};

/// The idle timeout in whole seconds. Below 2 a client would have too little time to
/// answer the ping sent after a quarter of it (with the server's timers at 100 ms).
constexpr std::int64_t kMinIdleTimeoutS = 2;
// One day. The upper bound also keeps the conversion to milliseconds far from overflow.
constexpr std::int64_t kMaxIdleTimeoutS = 86400;

// Has its own function because the flag is in seconds while the field is in milliseconds, and
// because it has a range: "60" stores 60000, "1" is refused and leaves the limit as it was.
bool set_idle_timeout(Limits& l, const std::string& v) {
  std::int64_t s = 0;
  if (!parse_number(v, s) || s < kMinIdleTimeoutS || s > kMaxIdleTimeoutS) return false;
  l.idle_timeout_ms = s * 1000;
  return true;
}

// Makes the `set` of a plain numeric limit. T is deduced from the field, so the text is parsed in
// the field's own type and a number that does not fit it is refused rather than cut down.
template <typename T>
std::function<bool(Limits&, const std::string&)> setter(T Limits::*field, T scale = 1) {
  // Both captures are copies, so the function stays valid after setter() has returned.
  return [field, scale](Limits& l, const std::string& v) {
    T n{};
    // Zero is accepted. For an unsigned field the `n < 0` test is never true, but there
    // `from_chars` already refuses the minus sign.
    if (!parse_number(v, n) || n < 0) return false;
    l.*field = n * scale;
    return true;
  };
}

// The figures in parentheses are help text only: without the flag, the limit is whatever Limits
// starts with, so a changed default has to be changed here too. A row without a fourth string
// keeps "a number" as its `wants`.
std::vector<LimitFlag> limit_flags() {
  return {
      {"--max-frame-bytes", "largest WebSocket message (65536)", setter(&Limits::max_frame_bytes)},
      {"--max-msgs-per-s", "messages per second per connection (200)", setter(&Limits::max_msgs_per_s)},
      {"--msg-burst", "message burst per connection (2048)", setter(&Limits::msg_burst)},
      {"--idle-timeout-s", "close a silent connection after this, 2 to 86400 (60)", set_idle_timeout,
       "2 to 86400 (seconds: a silent client is pinged after a quarter of it and needs time to answer)"},
      {"--max-send-queue-bytes", "bytes queued to a slow reader before it is closed (4194304)",
       setter(&Limits::max_send_queue_bytes)},
      {"--max-connections", "TCP connections, upgraded or not (20000)", setter(&Limits::max_connections)},
      {"--max-connections-per-address", "TCP connections from one client address (256)",
       setter(&Limits::max_connections_per_address)},
      {"--handshake-timeout-ms", "from accept to the WebSocket upgrade, TLS included (5000)",
       setter(&Limits::handshake_timeout_ms)},
      {"--max-http-body-bytes", "HTTP request body; larger ones get 413 (1024)", setter(&Limits::max_http_body_bytes)},
      {"--max-total-send-queue-bytes", "output queued to all clients; the slowest reader goes first (67108864)",
       setter(&Limits::max_total_send_queue_bytes)},
      {"--max-rooms", "rooms (10000)", setter(&Limits::max_rooms)},
      {"--creates-per-min-per-address", "room creations a minute from one client address (30)",
       setter(&Limits::creates_per_min_per_address)},
      {"--creates-per-min-per-conn", "room creations a minute on one connection (10)",
       setter(&Limits::creates_per_min_per_conn)},
      {"--max-nickname-bytes", "nickname length in bytes of UTF-8 (128)", setter(&Limits::max_nickname_bytes)},
      {"--max-properties", "custom properties per player (32)", setter(&Limits::max_properties)},
      {"--max-property-bytes", "key + JSON value of one property (1024)", setter(&Limits::max_property_bytes)},
      {"--max-players", "players per room, and what 0 asks for (16)", setter(&Limits::max_players)},
      {"--max-player-ttl-ms", "longest player time-to-live (300000)", setter(&Limits::max_player_ttl_ms)},
      {"--max-kept-calls", "calls kept per player until acknowledged (1024)", setter(&Limits::max_kept_calls)},
      {"--max-kept-bytes", "bytes of calls kept per player (1048576)", setter(&Limits::max_kept_bytes)},
      {"--max-total-kept-bytes", "calls kept for all players; the oldest abandoned slots go first (67108864)",
       setter(&Limits::max_total_kept_bytes)},
      {"--ack-grace-ms", "a player whose oldest unacknowledged call is older is behind on acks (5000)",
       setter(&Limits::ack_grace_ms)},
  };
}

using cli::Problem;

/// HOST:PORT, or [V6]:PORT; the host may be a name (resolved when listening).
Problem parse_host_port(std::string_view option, std::string_view v, std::string& host, std::uint16_t& port) {
  // The last colon separates the port, so the colons inside a bracketed IPv6 address stay with the
  // host: "[::1]:7641" splits into "[::1]" and "7641".
  const auto colon = v.rfind(':');
  unsigned n = 0;
  // `n` is wider than a port, so 70000 parses and is then refused by the range test instead of
  // wrapping in the cast below. Port 0 passes; an empty host does not.
  if (colon == std::string_view::npos || colon == 0 || !parse_number(v.substr(colon + 1), n) || n > 65535)
    return std::string(option) + " wants HOST:PORT, got '" + std::string(v) + "'";
  std::string_view h = v.substr(0, colon);
  // The host is stored without its brackets, "[::1]" as "::1"; parse_options relies on this when
  // it compares the host with "::".
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  host = std::string(h);
  port = static_cast<std::uint16_t>(n);
  return {};
}

/// Every option of the server, each writing into `o`; the --help text is made from the same table.
cli::CommandLine command_line(ServerOptions& o) {
  // The handlers below capture `o` by reference and run during parse(), so `o` must outlive the
  // returned CommandLine.
  cli::CommandLine cl("quorvane-server", "WebSocket rooms for realtime matches (docs/protocol.md)");
  cl.value("--listen", "HOST:PORT",
           "address to listen on (127.0.0.1:7641); HOST may be a name "
           "(localhost); port 0 picks a free port, and the first line on "
           "stdout names it",
           [&o](std::string_view v) { return parse_host_port("--listen", v, o.net.host, o.net.port); });
  cl.value("--metrics-listen", "HOST:PORT",
           "serve GET /metrics (and /healthz) here, in clear, and no longer on --listen, "
           "so that the node's figures need not face the players",
           [&o](std::string_view v) {
             return parse_host_port("--metrics-listen", v, o.net.metrics_host, o.net.metrics_port);
           });
  cl.value("--threads", "N", "I/O threads (1); room state is always touched by one thread",
           [&o](std::string_view v) -> Problem {
             // Parses straight into the option, so a refused number such as 500 is already stored
             // when the error is returned; parse_options hands out no options after BadUsage.
             if (!parse_number(v, o.net.threads) || o.net.threads < 1 || o.net.threads > 256)
               return "--threads wants 1 to 256, got '" + std::string(v) + "'";
             return {};
           });
  cl.value("--data-dir", "DIR",
           "keeps the game services (users, leaderboards) in "
           "DIR/game_services.sqlite ($XDG_DATA_HOME/quorvane-server; "
           "when another server holds that default, rooms only)",
           [&o](std::string_view v) -> Problem {
             if (v.empty()) return "--data-dir wants a folder";
             o.data_dir = std::string(v);
             return {};
           });
  cl.value("--leaderboard", "ID", "a leaderboard to serve; repeat for more (quorvane_coins)",
           [&o](std::string_view v) -> Problem {
             if (v.empty() || v.size() > 64) return "--leaderboard wants an id of 1 to 64 bytes";
             // Each use adds an id instead of replacing the one before.
             o.boards.insert(std::string(v));
             return {};
           });
  cl.flag("--no-services", "rooms only: no sign-in, no leaderboard", [&o] { o.no_services = true; });
  cl.value("--log-level", "LEVEL",
           "debug, info (a line per connection and room event), notice "
           "(start, stop, the link to Redis), warning or error (info); "
           "lines go to stderr with the UTC time and the level",
           [&o](std::string_view v) -> Problem {
             const std::optional<LogLevel> level = parse_log_level(v);
             if (!level) return "--log-level wants debug, info, notice, warning or error, got '" + std::string(v) + "'";
             o.log_level = *level;
             return {};
           });
  // Writes the same field as --log-level, so with both given the handler that runs last decides.
  cl.flag("--quiet", "--log-level notice: no line per connection and room event",
          [&o] { o.log_level = LogLevel::Notice; });
  cl.value("--redis", "HOST:PORT",
           "share the room directory with other nodes in this Redis; "
           "the game services keep their users and leaderboards "
           "there too (not in --data-dir)",
           [&o](std::string_view v) -> Problem {
             // Splits like parse_host_port, but refuses port 0, since this is an address to
             // connect to and not one to bind. The text is kept whole because NetOptions::redis
             // takes HOST:PORT.
             const auto colon = v.rfind(':');
             unsigned port = 0;
             if (colon == std::string_view::npos || colon == 0 || !parse_number(v.substr(colon + 1), port) ||
                 port == 0 || port > 65535)
               return "--redis wants HOST:PORT, got '" + std::string(v) + "'";
             o.net.redis = std::string(v);
             return {};
           });
  cl.value("--advertise", "URL",
           "ws://HOST:PORT (or wss://) other nodes send clients to "
           "(default: the listen address; needed with 0.0.0.0)",
           [&o](std::string_view v) -> Problem {
             // `rfind` with position 0 can match only at the start, which makes it a prefix test.
             if ((v.rfind("ws://", 0) != 0 && v.rfind("wss://", 0) != 0) ||
                 v.find_first_of(" \n\r\t") != std::string_view::npos)
               return "--advertise wants ws://HOST:PORT or wss://HOST:PORT, got '" + std::string(v) + "'";
             o.net.advertise = std::string(v);
             return {};
           });
  // Both options are std::int64_t members of NetOptions with the same range, so one handler serves
  // them through a pointer to member.
  for (const auto& [name, field, help] :
       {std::tuple{"--lease-ms", &NetOptions::lease_ms, "lease of a room code in Redis, renewed every third (5000)"},
        std::tuple{"--seat-ms", &NetOptions::seat_ms, "how long a seat reserved by a redirect is kept (10000)"}}) {
    // The name and the member pointer are copied into the handler, because the list they are bound
    // to is gone when parse() runs it.
    cl.value(name, "N", help, [&o, option = std::string(name), member = field](std::string_view v) -> Problem {
      std::int64_t ms = 0;
      if (!parse_number(v, ms) || ms < 100 || ms > 3600000)
        return option + " wants 100 to 3600000, got '" + std::string(v) + "'";
      o.net.*member = ms;
      return {};
    });
  }
  // Only the path is stored here. That certificate and key come together is checked in
  // parse_options, since the two options may be given in either order.
  cl.value("--tls-cert", "FILE", "PEM certificate chain: serve wss:// (and https://) only", [&o](std::string_view v) {
    o.net.tls_cert = std::string(v);
    return Problem();
  });
  cl.value("--tls-key", "FILE", "PEM private key of that certificate", [&o](std::string_view v) {
    o.net.tls_key = std::string(v);
    return Problem();
  });
  cl.value("--trust-proxy", "ADDR",
           "take the client's address from X-Forwarded-For when the "
           "peer is ADDR (repeatable; default: trust no proxy)",
           [&o](std::string_view v) -> Problem {
             // Looks at the characters only: digits, hex letters, dots and colons. A name such as
             // "localhost" is refused at its first letter.
             if (v.empty() || v.find_first_not_of("0123456789abcdefABCDEF.:") != std::string_view::npos)
               return "--trust-proxy wants an IP address, got '" + std::string(v) + "'";
             o.net.trusted_proxies.emplace_back(v);
             return {};
           });
  cl.section("limits:");
  // The table is a temporary that lives until the loop ends; `f` is not const so that its `set`
  // can be moved into the handler.
  for (LimitFlag& f : limit_flags()) {
    cl.value(f.name, "N", f.help,
             [&o, name = std::string(f.name), wants = std::string(f.wants),
              set = std::move(f.set)](std::string_view v) -> Problem {
               // A refused value is reported with the row's own words: "--max-rooms x" gives
               // "--max-rooms wants a number, got 'x'".
               if (!set(o.net.limits, std::string(v)))
                 return name + " wants " + wants + ", got '" + std::string(v) + "'";
               return {};
             });
  }
  cl.set_epilogue(
      "HTTP on the same port: GET /healthz, GET /metrics (Prometheus text; on\n"
      "--metrics-listen instead when that is given).\n"
      "SIGTERM or SIGINT closes every connection with reason \"shutdown\" and exits 0.\n"
      "SIGHUP reloads --tls-cert and --tls-key for new connections (open ones go on);\n"
      "a certificate or key that fails to load is logged and the one in use kept.\n");
  return cl;
}

}  // namespace

// The table needs some options to bind to, but nothing is parsed here, so no handler runs and
// `unused` keeps its defaults.
std::string options_help() {
  ServerOptions unused;
  return command_line(unused).help();
}

std::string options_version() {
  ServerOptions unused;
  return command_line(unused).version_line();
}

// Takes the first that is set and not empty: $XDG_DATA_HOME, then $HOME/.local/share. Without
// either the result is a relative path, which depends on the working directory. Nothing is created
// here.
std::filesystem::path default_server_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "quorvane-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "quorvane-server";
  return "quorvane-server-data";
}

// Returns the options, or nullopt with `error` filled in; on success `error` is left untouched.
// The checks that involve two options come after the parse, when all values are known.
std::optional<ServerOptions> parse_options(const std::vector<std::string>& args, std::string& error) {
  ServerOptions o;
  cli::CommandLine cl = command_line(o);
  switch (cl.parse(args)) {
    // Help and version return before those checks, so they do not fail over an incomplete
    // combination of other options.
    case cli::CommandLine::Outcome::Help:
      o.help = true;
      return o;
    case cli::CommandLine::Outcome::Version:
      o.version = true;
      return o;
    case cli::CommandLine::Outcome::BadUsage:
      error = cl.error();
      return std::nullopt;
    case cli::CommandLine::Outcome::Run:
      break;
  }
  // True when exactly one of the two is empty; both or neither is fine.
  if (o.net.tls_cert.empty() != o.net.tls_key.empty()) {
    error = "--tls-cert and --tls-key go together";
    return std::nullopt;
  }
  if (!o.net.redis.empty() && o.net.advertise.empty() && (o.net.host == "0.0.0.0" || o.net.host == "::")) {
    error =
        "--redis with --listen " + o.net.host + " needs --advertise: other nodes cannot send clients to " + o.net.host;
    return std::nullopt;
  }
  return o;
}

}  // namespace qv::server
