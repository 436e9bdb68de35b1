// quorvane-server's command line.
#include "server/net/options.h"

#include <charconv>
#include <cstdlib>
#include <cstdint>
#include <functional>

namespace qv::server {
namespace {

template <typename T>
bool parse_number(const std::string& text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

struct LimitFlag {
  const char* name;
  const char* help;
  std::function<bool(Limits&, const std::string&)> set;
  const char* wants = "a number";  ///< what the error says a refused value should be
};

/// The idle timeout in whole seconds. Below 2 a client would have too little time to
/// answer the ping sent after a quarter of it (with the server's timers at 100 ms).
constexpr std::int64_t kMinIdleTimeoutS = 2;
constexpr std::int64_t kMaxIdleTimeoutS = 86400;

bool set_idle_timeout(Limits& l, const std::string& v) {
  std::int64_t s = 0;
  if (!parse_number(v, s) || s < kMinIdleTimeoutS || s > kMaxIdleTimeoutS) return false;
  l.idle_timeout_ms = s * 1000;
  return true;
}

template <typename T>
std::function<bool(Limits&, const std::string&)> setter(T Limits::*field, T scale = 1) {
  return [field, scale](Limits& l, const std::string& v) {
    T n{};
    if (!parse_number(v, n) || n < 0) return false;
    l.*field = n * scale;
    return true;
  };
}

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

}  // namespace

std::string options_help() {
  std::string out =
      "quorvane-server: WebSocket rooms for realtime matches (protocol: docs/protocol.md)\n\n"
      "usage: quorvane-server [options]\n\n"
      "  --listen HOST:PORT      address to listen on (127.0.0.1:7641); port 0 picks a free\n"
      "                          port, and the first line on stdout names it\n"
      "  --threads N             I/O threads (1); room state is always touched by one thread\n"
      "  --data-dir DIR          keeps the game services (users, leaderboards) in\n"
      "                          DIR/game_services.sqlite ($XDG_DATA_HOME/quorvane-server;\n"
      "                          when another server holds that default, rooms only)\n"
      "  --leaderboard ID        a leaderboard to serve; repeat for more (quorvane_coins)\n"
      "  --no-services           rooms only: no sign-in, no leaderboard\n"
      "  --quiet                 no log line per connection and room event (stderr)\n"
      "  --redis HOST:PORT       share the room directory with other nodes in this Redis;\n"
      "                          the game services keep their users and leaderboards\n"
      "                          there too (not in --data-dir)\n"
      "  --advertise URL         ws://HOST:PORT (or wss://) other nodes send clients to\n"
      "                          (default: the listen address; needed with 0.0.0.0)\n"
      "  --lease-ms N            lease of a room code in Redis, renewed every third (5000)\n"
      "  --seat-ms N             how long a seat reserved by a redirect is kept (10000)\n"
      "  --tls-cert FILE         PEM certificate chain: serve wss:// (and https://) only\n"
      "  --tls-key FILE          PEM private key of that certificate\n"
      "  --trust-proxy ADDR      take the client's address from X-Forwarded-For when the\n"
      "                          peer is ADDR (repeatable; default: trust no proxy)\n"
      "  --help                  this text\n\n"
      "limits:\n";
  for (const LimitFlag& f : limit_flags()) {
    std::string line = "  " + std::string(f.name) + " N";
    line.resize(std::max<std::size_t>(line.size() + 1, 26), ' ');
    out += line + f.help + "\n";
  }
  out +=
      "\nHTTP on the same port: GET /healthz, GET /metrics (Prometheus text).\n"
      "SIGTERM or SIGINT closes every connection with reason \"shutdown\" and exits 0.\n"
      "SIGHUP reloads --tls-cert and --tls-key for new connections (open ones go on);\n"
      "a certificate or key that fails to load is logged and the one in use kept.\n";
  return out;
}

std::filesystem::path default_server_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "quorvane-server";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "quorvane-server";
  return "quorvane-server-data";
}

std::optional<ServerOptions> parse_options(const std::vector<std::string>& args, std::string& error) {
  ServerOptions o;
  const std::vector<LimitFlag> flags = limit_flags();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--no-services") {
      o.no_services = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return std::nullopt;
      if (v.empty()) {
        error = "--data-dir wants a folder";
        return std::nullopt;
      }
      o.data_dir = v;
    } else if (a == "--leaderboard") {
      if (!value(v)) return std::nullopt;
      if (v.empty() || v.size() > 64) {
        error = "--leaderboard wants an id of 1 to 64 bytes";
        return std::nullopt;
      }
      o.boards.insert(v);
    } else if (a == "--listen") {
      if (!value(v)) return std::nullopt;
      const auto colon = v.rfind(':');
      unsigned port = 0;
      if (colon == std::string::npos || !parse_number(v.substr(colon + 1), port) || port > 65535) {
        error = "--listen wants HOST:PORT, got '" + v + "'";
        return std::nullopt;
      }
      o.net.host = v.substr(0, colon);
      if (o.net.host.size() > 2 && o.net.host.front() == '[' && o.net.host.back() == ']')
        o.net.host = o.net.host.substr(1, o.net.host.size() - 2);
      o.net.port = static_cast<std::uint16_t>(port);
    } else if (a == "--redis") {
      if (!value(v)) return std::nullopt;
      const auto colon = v.rfind(':');
      unsigned port = 0;
      if (colon == std::string::npos || colon == 0 || !parse_number(v.substr(colon + 1), port) || port == 0 ||
          port > 65535) {
        error = "--redis wants HOST:PORT, got '" + v + "'";
        return std::nullopt;
      }
      o.net.redis = v;
    } else if (a == "--advertise") {
      if (!value(v)) return std::nullopt;
      if ((v.rfind("ws://", 0) != 0 && v.rfind("wss://", 0) != 0) || v.find_first_of(" \n\r\t") != std::string::npos) {
        error = "--advertise wants ws://HOST:PORT or wss://HOST:PORT, got '" + v + "'";
        return std::nullopt;
      }
      o.net.advertise = v;
    } else if (a == "--lease-ms" || a == "--seat-ms") {
      if (!value(v)) return std::nullopt;
      std::int64_t ms = 0;
      if (!parse_number(v, ms) || ms < 100 || ms > 3600000) {
        error = a + " wants 100 to 3600000, got '" + v + "'";
        return std::nullopt;
      }
      (a == "--lease-ms" ? o.net.lease_ms : o.net.seat_ms) = ms;
    } else if (a == "--tls-cert") {
      if (!value(o.net.tls_cert)) return std::nullopt;
    } else if (a == "--tls-key") {
      if (!value(o.net.tls_key)) return std::nullopt;
    } else if (a == "--trust-proxy") {
      if (!value(v)) return std::nullopt;
      if (v.empty() || v.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos) {
        error = "--trust-proxy wants an IP address, got '" + v + "'";
        return std::nullopt;
      }
      o.net.trusted_proxies.push_back(v);
    } else if (a == "--threads") {
      if (!value(v)) return std::nullopt;
      if (!parse_number(v, o.net.threads) || o.net.threads < 1 || o.net.threads > 256) {
        error = "--threads wants 1 to 256";
        return std::nullopt;
      }
    } else {
      bool known = false;
      for (const LimitFlag& f : flags) {
        if (a != f.name) continue;
        known = true;
        if (!value(v)) return std::nullopt;
        if (!f.set(o.net.limits, v)) {
          error = a + " wants " + f.wants + ", got '" + v + "'";
          return std::nullopt;
        }
      }
      if (!known) {
        error = "unknown option " + a + " (see --help)";
        return std::nullopt;
      }
    }
  }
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
