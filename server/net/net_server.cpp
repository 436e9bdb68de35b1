// The only Beast/Asio translation unit of the server: the listener, HTTP
// (/healthz, /metrics) and WebSocket sessions that feed the ServerCore.
#include <utility>

#include "server/net/net_server.h"

#include "server/net/hiredis_link.h"
#include "server/net/text_as_binary.h"
#include "server/net/tls_files.h"
#include "server/rooms/redis_directory.h"
#include "server/services/redis_score_store.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qv::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Strand = net::strand<net::io_context::executor_type>;
/// Sockets carry their strand's concrete type: no type-erased executor on the hot path.
using Socket = net::basic_stream_socket<tcp, Strand>;
using HttpStream = beast::basic_stream<tcp, Strand, beast::unlimited_rate_policy>;
/// With --tls-cert and --tls-key every connection is TLS (wss:// and https://).
using TlsStream = beast::ssl_stream<HttpStream>;

constexpr std::size_t kReadChunk = 64 * 1024;

}  // namespace

struct NetServerState {
  NetOptions options;
  LogFn log;
  net::io_context ioc;
  Strand core_strand;
  std::optional<net::ssl::context> tls;
  std::unique_ptr<HiredisLink> redis;
  std::unique_ptr<RedisDirectory> directory;         ///< shared with other nodes; null: this node's rooms only
  std::unique_ptr<RedisScoreStore> redis_store;      ///< the leaderboards, when kept in Redis
  std::unique_ptr<GameServicesCore> redis_services;  ///< the game services over it
  ServerCore core;
  tcp::acceptor acceptor;
  net::steady_timer tick;
  net::steady_timer grace;
  net::steady_timer ready_poll;
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  std::atomic<ConnId> next_id{1};
  std::atomic<bool> stopping{false};
  std::atomic<int> live_sessions{0};
  std::uint16_t bound_port = 0;

  NetServerState(const NetOptions& o, LogFn l)
      : options(o),
        log(std::move(l)),
        ioc(std::max(1, o.threads)),
        core_strand(net::make_strand(ioc)),
        redis(make_redis(o, core_strand, log)),
        directory(redis ? std::make_unique<RedisDirectory>(*redis,
                                                           RedisDirectoryConfig{o.advertise, o.lease_ms, o.seat_ms},
                                                           [l = log](const std::string& line) {
                                                             if (l) l(line);
                                                           })
                        : nullptr),
        redis_store(redis && o.services_on_redis
                        ? std::make_unique<RedisScoreStore>(*redis,
                                                            [l = log](const std::string& line) {
                                                              if (l) l(line);
                                                            })
                        : nullptr),
        redis_services(redis_store ? std::make_unique<GameServicesCore>(*redis_store, o.redis_services, log) : nullptr),
        core(CoreConfig{o.limits, directory.get(), log, redis_services ? redis_services.get() : o.services}),
        acceptor(core_strand),
        tick(core_strand),
        grace(core_strand),
        ready_poll(core_strand) {}

  static std::unique_ptr<HiredisLink> make_redis(const NetOptions& o, Strand& strand, const LogFn& log) {
    if (o.redis.empty()) return nullptr;
    const auto colon = o.redis.rfind(':');
    const std::string host = o.redis.substr(0, colon);
    const auto port = static_cast<std::uint16_t>(std::stoi(o.redis.substr(colon + 1)));
    return std::make_unique<HiredisLink>(strand, host, port, [log](const std::string& line) {
      if (log) log(line);
    });
  }

  std::int64_t now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  }

  /// Sessions share the core's strand when there is one thread: every hand-over is then inline.
  Strand session_executor() {
    if (options.threads <= 1) return core_strand;
    return net::make_strand(ioc);
  }

  void do_accept();
  void on_tick();
  void await_ready();
  void stop();
  void wait_for_sessions(std::int64_t deadline_ms);
};

namespace {
/// Closes the TCP socket under any stream of ours.
template <class Stream>
void close_socket(Stream& stream) {
  auto& lowest = beast::get_lowest_layer(stream);
  beast::error_code ignored;
  if constexpr (requires { lowest.socket(); })
    lowest.socket().close(ignored);
  else
    lowest.close(ignored);
}

/// Counts a session while it lives, so that a shutdown knows when all are gone.
class LiveCount {
 public:
  explicit LiveCount(std::atomic<int>& n) : n_(n) { ++n_; }
  ~LiveCount() { --n_; }
  LiveCount(const LiveCount&) = delete;
  LiveCount& operator=(const LiveCount&) = delete;

 private:
  std::atomic<int>& n_;
};
}  // namespace

namespace {

/// One WebSocket connection after the upgrade, over a plain socket or TLS.
template <class Next>
class WsSession : public std::enable_shared_from_this<WsSession<Next>> {
 public:
  using std::enable_shared_from_this<WsSession<Next>>::shared_from_this;
  WsSession(NetServerState& srv, Next&& stream, ConnId id)
      : srv_(srv), live_(srv.live_sessions), ws_(std::move(stream)), cutoff_(ws_.get_executor()), id_(id) {}

  void run(http::request<http::string_body> req) {
    websocket::stream_base::timeout t{};
    t.handshake_timeout = std::chrono::seconds(5);
    // The core pings and closes idle connections (with a reason); this only cuts a
    // socket the core has stopped hearing from for longer still.
    t.idle_timeout = std::chrono::milliseconds(srv_.options.limits.idle_timeout_ms + 5000);
    t.keep_alive_pings = false;
    ws_.set_option(t);
    ws_.read_message_max(0);  // the frame limit is checked here, to close with a reason
    ws_.auto_fragment(false);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "quorvane-server"); }));
    auto self = shared_from_this();
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind != websocket::frame_type::pong) return;
      net::dispatch(srv_.core_strand,
                    [self = shared_from_this()] { self->srv_.core.alive(self->id_, self->srv_.now_ms()); });
    });
    ws_.async_accept(req, [self](beast::error_code ec) { self->on_accept(ec); });
  }

 private:
  void on_accept(beast::error_code ec) {
    if (ec) return;
    net::dispatch(srv_.core_strand, [self = shared_from_this()] {
      Sink sink{[self](std::string_view frame) { return self->queue(frame); },
                [self](std::uint16_t code, std::string_view reason) { self->close_from_core(code, reason); },
                [self] { net::dispatch(self->ws_.get_executor(), [self] { self->ping(); }); }};
      if (self->srv_.core.open(self->id_, std::move(sink), self->srv_.now_ms()))
        net::dispatch(self->ws_.get_executor(), [self] { self->do_read(); });
    });
  }

  void do_read() {
    ws_.async_read_some(in_, kReadChunk,
                        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
  }

  void on_read(beast::error_code ec) {
    if (ec) {
      const CloseReason why = ec == websocket::error::closed ? CloseReason::Bye : CloseReason::Dropped;
      net::dispatch(srv_.core_strand,
                    [self = shared_from_this(), why] { self->srv_.core.close(self->id_, why, self->srv_.now_ms()); });
      return;
    }
    if (in_.size() > srv_.options.limits.max_frame_bytes) {
      net::dispatch(srv_.core_strand, [self = shared_from_this()] {
        self->srv_.core.close(self->id_, CloseReason::FrameTooLarge, self->srv_.now_ms());
      });
      close_from_core(close_code(CloseReason::FrameTooLarge), close_name(CloseReason::FrameTooLarge));
      return;
    }
    if (!ws_.is_message_done()) return do_read();
    // Text frames reach Beast marked binary (so that a frame that is not UTF-8 is the core's to refuse).
    const FrameKind kind = ws_.next_layer().take_was_text() ? FrameKind::Text : FrameKind::Binary;
    net::dispatch(srv_.core_strand, [self = shared_from_this(), kind] {
      const auto data = self->in_.cdata();
      self->srv_.core.receive(self->id_, std::string_view(static_cast<const char*>(data.data()), data.size()),
                              self->srv_.now_ms(), kind);
      net::dispatch(self->ws_.get_executor(), [self] {
        self->in_.consume(self->in_.size());
        self->do_read();
      });
    });
  }

  /// One ping at a time, none once closing; the pong reaches the core through the control callback.
  void ping() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (closing_ || pinging_) return;
      pinging_ = true;
    }
    ws_.async_ping({}, [self = shared_from_this()](beast::error_code) {
      std::lock_guard<std::mutex> lock(self->mu_);
      self->pinging_ = false;
    });
  }

  /// Called on the core's strand; false when the send queue is full.
  bool queue(std::string_view frame) {
    bool start = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (closing_) return true;
      if (queued_bytes_ + frame.size() > srv_.options.limits.max_send_queue_bytes) return false;
      std::string buf;
      if (!spare_.empty()) {
        buf = std::move(spare_.back());
        spare_.pop_back();
      }
      buf.assign(frame.data(), frame.size());
      queue_.push_back(std::move(buf));
      queued_bytes_ += frame.size();
      if (!writing_) start = writing_ = true;
    }
    if (start) net::dispatch(ws_.get_executor(), [self = shared_from_this()] { self->do_write(); });
    return true;
  }

  void close_from_core(std::uint16_t code, std::string_view reason) {
    bool start = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (closing_) return;
      closing_ = true;
      close_ = websocket::close_reason(static_cast<websocket::close_code>(code),
                                       beast::string_view(reason.data(), reason.size()));
      // A reader that fell behind gets nothing more but the close.
      if (reason == close_name(CloseReason::SendQueueFull)) queue_.clear();
      if (!writing_) start = writing_ = true;
    }
    if (start) net::dispatch(ws_.get_executor(), [self = shared_from_this()] { self->do_write(); });
    // A close that cannot be written (the peer reads nothing) ends with the socket.
    net::dispatch(ws_.get_executor(), [self = shared_from_this()] {
      self->cutoff_.expires_after(std::chrono::seconds(1));
      self->cutoff_.async_wait([weak = std::weak_ptr<WsSession>(self)](beast::error_code ec) {
        auto s = weak.lock();
        if (ec || !s) return;
        close_socket(s->ws_);
      });
    });
  }

  /// Writes everything queued as one frame: several coalesced frames become one array.
  void do_write() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (queue_.empty()) {
        if (closing_ && !close_sent_) {
          close_sent_ = true;
          ws_.async_close(close_, [self = shared_from_this()](beast::error_code) {});
        } else {
          writing_ = false;
        }
        return;
      }
      if (queue_.size() == 1) {
        out_.swap(queue_[0]);
      } else {
        out_.clear();
        out_ += '[';
        for (std::size_t i = 0; i < queue_.size(); ++i) {
          std::string_view f = queue_[i];
          if (f.size() >= 2 && f.front() == '[') f = f.substr(1, f.size() - 2);
          if (f.empty()) continue;
          if (out_.size() > 1) out_ += ',';
          out_ += f;
        }
        out_ += ']';
      }
      writing_bytes_ = 0;
      for (std::string& s : queue_) {
        writing_bytes_ += s.size();
        if (spare_.size() < 8) spare_.push_back(std::move(s));
      }
      if (queue_.size() == 1) writing_bytes_ = out_.size();
      queue_.clear();
    }
    ws_.text(true);
    ws_.async_write(net::buffer(out_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      {
        std::lock_guard<std::mutex> lock(self->mu_);
        self->queued_bytes_ -= self->writing_bytes_;
      }
      if (ec) return;  // the read side reports the drop
      self->do_write();
    });
  }

  NetServerState& srv_;
  LiveCount live_;
  websocket::stream<TextAsBinary<Next>> ws_;
  net::steady_timer cutoff_;
  ConnId id_;
  beast::flat_buffer in_;
  std::mutex mu_;
  std::vector<std::string> queue_;
  std::vector<std::string> spare_;
  std::string out_;
  std::size_t queued_bytes_ = 0;
  std::size_t writing_bytes_ = 0;
  bool writing_ = false;
  bool closing_ = false;
  bool close_sent_ = false;
  bool pinging_ = false;
  websocket::close_reason close_;
};

/// An HTTP connection (plain or TLS): answers /healthz and /metrics, or hands over to WebSocket.
template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  using std::enable_shared_from_this<HttpSession<Stream>>::shared_from_this;
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  HttpSession(NetServerState& srv, Socket&& socket) requires(!kTls)
      : srv_(srv), live_(srv.live_sessions), stream_(std::move(socket)) {}
  HttpSession(NetServerState& srv, Socket&& socket, net::ssl::context& tls) requires(kTls)
      : srv_(srv), live_(srv.live_sessions), stream_(HttpStream(std::move(socket)), tls) {}

  void run() {
    if constexpr (kTls) {
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
      stream_.async_handshake(net::ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
        if (!ec) self->do_read();
      });
    } else {
      do_read();
    }
  }

 private:
  void do_read() {
    req_ = {};
    beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
    http::async_read(stream_, buffer_, req_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
  }

  void on_read(beast::error_code ec) {
    if (ec) return;
    if (websocket::is_upgrade(req_)) {
      beast::get_lowest_layer(stream_).expires_never();
      const ConnId id = srv_.next_id.fetch_add(1);
      if constexpr (kTls)
        std::make_shared<WsSession<TlsStream>>(srv_, std::move(stream_), id)->run(std::move(req_));
      else
        std::make_shared<WsSession<Socket>>(srv_, stream_.release_socket(), id)->run(std::move(req_));
      return;
    }
    const std::string target(req_.target());
    if (req_.method() == http::verb::get && target == "/metrics") {
      net::dispatch(srv_.core_strand, [self = shared_from_this()] {
        std::string body = self->srv_.core.render_metrics();
        net::dispatch(self->stream_.get_executor(), [self, b = std::move(body)]() mutable {
          self->respond(http::status::ok, "text/plain; version=0.0.4", std::move(b));
        });
      });
      return;
    }
    if (req_.method() == http::verb::get && target == "/healthz") {
      // Ready only while rooms can be created and joined here (the shared directory answers).
      net::dispatch(srv_.core_strand, [self = shared_from_this()] {
        const bool ready = self->srv_.core.ready();
        net::dispatch(self->stream_.get_executor(), [self, ready] {
          if (ready)
            self->respond(http::status::ok, "text/plain", "ok\n");
          else
            self->respond(http::status::service_unavailable, "text/plain", "not ready\n");
        });
      });
      return;
    }
    respond(http::status::not_found, "text/plain", "not found\n");
  }

  void respond(http::status status, const char* type, std::string body) {
    res_ = {};
    res_.result(status);
    res_.version(req_.version());
    res_.set(http::field::server, "quorvane-server");
    res_.set(http::field::content_type, type);
    res_.keep_alive(req_.keep_alive());
    res_.body() = std::move(body);
    res_.prepare_payload();
    http::async_write(stream_, res_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      if (!self->res_.keep_alive()) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
        return;
      }
      self->do_read();
    });
  }

  NetServerState& srv_;
  LiveCount live_;
  Stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> req_;
  http::response<http::string_body> res_;
};

}  // namespace

void NetServerState::do_accept() {
  acceptor.async_accept(session_executor(), [this](beast::error_code ec, Socket socket) {
    if (ec) {
      if (!stopping && ec != net::error::operation_aborted) {
        log("accept failed: " + ec.message());
        do_accept();
      }
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    if (tls)
      std::make_shared<HttpSession<TlsStream>>(*this, std::move(socket), *tls)->run();
    else
      std::make_shared<HttpSession<HttpStream>>(*this, std::move(socket))->run();
    do_accept();
  });
}

void NetServerState::on_tick() {
  core.advance(now_ms());
  if (directory) directory->advance(now_ms());
  tick.expires_after(std::chrono::milliseconds(options.tick_ms));
  tick.async_wait([this](beast::error_code ec) {
    if (!ec && !stopping) on_tick();
  });
}

void NetServerState::await_ready() {
  // The directory is looked at more often than the tick, so that "ready" follows the link at once.
  if (directory) directory->advance(now_ms());
  if (core.ready()) {
    if (options.on_ready) options.on_ready(bound_port);
    return;
  }
  ready_poll.expires_after(std::chrono::milliseconds(5));
  ready_poll.async_wait([this](beast::error_code ec) {
    if (!ec && !stopping) await_ready();
  });
}

void NetServerState::stop() {
  if (stopping.exchange(true)) return;
  net::dispatch(core_strand, [this] {
    beast::error_code ignored;
    acceptor.close(ignored);
    tick.cancel();
    ready_poll.cancel();
    core.close_all(CloseReason::Shutdown, now_ms());
    if (log) log("shutting down");
    // Sessions end as their closes complete; whatever hangs is cut off after the grace period.
    wait_for_sessions(now_ms() + options.shutdown_grace_ms);
  });
}

void NetServerState::wait_for_sessions(std::int64_t deadline_ms) {
  if (live_sessions.load() == 0 || now_ms() >= deadline_ms) {
    ioc.stop();
    return;
  }
  grace.expires_after(std::chrono::milliseconds(10));
  grace.async_wait([this, deadline_ms](beast::error_code) { wait_for_sessions(deadline_ms); });
}

NetServer::NetServer(std::unique_ptr<NetServerState> impl) : impl_(std::move(impl)) {}

NetServer::~NetServer() {
  stop();
  impl_->ioc.stop();
}

std::unique_ptr<NetServer> NetServer::create(const NetOptions& options, LogFn log) {
  auto impl = std::make_unique<NetServerState>(options, std::move(log));
  beast::error_code ec;
  const auto address = net::ip::make_address(options.host, ec);
  if (ec) {
    if (impl->log) impl->log("cannot listen on " + options.host + ": not an IP address");
    return nullptr;
  }
  const tcp::endpoint endpoint(address, options.port);
  impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    if (impl->log)
      impl->log("cannot listen on " + options.host + ":" + std::to_string(options.port) + ": " + ec.message());
    return nullptr;
  }
  if (!options.tls_cert.empty()) {
    auto& tls = impl->tls.emplace(net::ssl::context::tls_server);
    tls.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 | net::ssl::context::no_sslv3 |
                    net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
    tls.use_certificate_chain_file(options.tls_cert, ec);
    if (ec) {
      if (impl->log) impl->log("cannot load the TLS certificate " + tls_file_problem(options.tls_cert, ec.message()));
      return nullptr;
    }
    tls.use_private_key_file(options.tls_key, net::ssl::context::pem, ec);
    if (ec) {
      if (impl->log) impl->log("cannot load the TLS key " + tls_file_problem(options.tls_key, ec.message()));
      return nullptr;
    }
  }
  impl->bound_port = impl->acceptor.local_endpoint(ec).port();
  NetServerState* raw = impl.get();
  if (raw->directory) {
    std::string advertised = options.advertise;
    if (advertised.empty()) {
      const bool v6 = options.host.find(':') != std::string::npos;
      advertised = std::string(raw->tls ? "wss://" : "ws://") + (v6 ? "[" + options.host + "]" : options.host) + ":" +
                   std::to_string(raw->bound_port);
    }
    raw->directory->advertise(advertised);
    if (raw->log) raw->log("room directory on redis " + options.redis + "; this node is " + advertised);
    if (raw->log && raw->redis_services) raw->log("game services on redis " + options.redis);
  }
  net::dispatch(raw->core_strand, [raw] {
    if (raw->redis) raw->redis->start();
    raw->do_accept();
    raw->on_tick();
    raw->await_ready();
  });
  return std::unique_ptr<NetServer>(new NetServer(std::move(impl)));
}

std::uint16_t NetServer::port() const { return impl_->bound_port; }

void NetServer::run() {
  std::vector<std::thread> extra;
  for (int i = 1; i < impl_->options.threads; ++i) extra.emplace_back([this] { impl_->ioc.run(); });
  impl_->ioc.run();
  for (std::thread& t : extra) t.join();
}

void NetServer::stop() { impl_->stop(); }

}  // namespace qv::server
