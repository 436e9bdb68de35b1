// The only Beast/Asio translation unit of the server: the listener, HTTP
// (/healthz, /metrics) and WebSocket sessions that feed the ServerCore.
#include <utility>

#include "server/net/net_server.h"

#include "server/net/admission.h"
#include "server/net/hiredis_link.h"
#include "server/net/process_metrics.h"
#include "server/net/text_as_binary.h"
#include "server/net/tls_files.h"
#include "server/rooms/metrics_text.h"
#include "server/rooms/redis_directory.h"
#include "server/rooms/redis_match_queue.h"
#include "server/services/redis_score_store.h"

#include "cli/command_line.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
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
constexpr std::uint32_t kMaxHttpHeaderBytes = 8 * 1024;
/// At most one "cannot accept" line a second, however fast accepts fail.
constexpr std::int64_t kAcceptLogEveryMs = 1000;

/// A TLS server context from the certificate chain and key files of `o`; null with
/// `problem` saying which file failed and why.
std::shared_ptr<net::ssl::context> load_tls(const NetOptions& o, std::string& problem) {
  auto tls = std::make_shared<net::ssl::context>(net::ssl::context::tls_server);
  tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 | net::ssl::context::no_sslv3 |
                   net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
  boost::system::error_code ec;
  tls->use_certificate_chain_file(o.tls_cert, ec);
  if (ec) {
    problem = "cannot load the TLS certificate " + tls_file_problem(o.tls_cert, ec.message());
    return nullptr;
  }
  // A key that does not belong to the certificate (a renewal caught half-way) fails here too.
  tls->use_private_key_file(o.tls_key, net::ssl::context::pem, ec);
  if (ec) {
    problem = "cannot load the TLS key " + tls_file_problem(o.tls_key, ec.message());
    return nullptr;
  }
  return tls;
}

}  // namespace

/// A session's output as the server-wide budget sees it (touched on the core's strand).
class OutputQueue {
 public:
  virtual ~OutputQueue() = default;
  /// Bytes this session holds in the server-wide total.
  std::size_t queued() const { return counted_.load(std::memory_order_relaxed); }
  ConnId id() const { return id_; }
  /// Closes the session as a reader too slow for the budget; its bytes leave the total at once.
  virtual void shed() = 0;
  /// Starts writing what was queued while writes were held; `self` is this queue's owner.
  virtual void start_writing(std::shared_ptr<OutputQueue> self) = 0;

 protected:
  explicit OutputQueue(ConnId id) : id_(id) {}
  std::atomic<std::size_t> counted_{0};
  ConnId id_;
};

/// Counters of the edge for /metrics; any thread.
struct EdgeCounters {
  std::atomic<std::uint64_t> accept_failures{0};
  std::atomic<std::uint64_t> refused_server_full{0};
  std::atomic<std::uint64_t> refused_address_full{0};
  std::atomic<std::uint64_t> handshake_timeouts{0};
  std::atomic<std::uint64_t> http_too_large{0};
  std::atomic<std::uint64_t> send_queue_shed{0};
};

/// Sockets on the metrics address: a scraper or two, and an operator's curl.
constexpr std::size_t kMaxMetricsConnections = 64;
constexpr std::size_t kMaxMetricsConnectionsPerAddress = 16;

struct NetServerState {
  NetOptions options;
  LogFn log;
  /// Before the io_context: sockets give their place back as they die, the io_context's last ones too.
  Admission admission;
  /// The sockets of the metrics address (--metrics-listen): few, apart from the players'.
  Admission metrics_admission{kMaxMetricsConnections, kMaxMetricsConnectionsPerAddress};
  EdgeCounters edge;
  net::io_context ioc;
  Strand core_strand;
  /// The TLS context new connections take; null without TLS. SIGHUP swaps it for one
  /// made from the files anew, while each connection keeps the context it began with.
  std::shared_ptr<net::ssl::context> tls;
  std::mutex tls_mu;
  std::unique_ptr<HiredisLink> redis;
  std::unique_ptr<RedisDirectory> directory;         ///< shared with other nodes; null: this node's rooms only
  std::unique_ptr<RedisMatchQueue> queue;            ///< the quick-match queue shared with them, with the directory
  std::unique_ptr<RedisScoreStore> redis_store;      ///< the leaderboards, when kept in Redis
  std::unique_ptr<GameServicesCore> redis_services;  ///< the game services over it
  ServerCore core;
  tcp::acceptor acceptor;
  tcp::acceptor metrics_acceptor;  ///< open only with options.metrics_host
  net::steady_timer tick;
  net::steady_timer grace;
  net::steady_timer ready_poll;
  net::steady_timer accept_backoff;
  net::steady_timer accept_backoff_metrics;
  std::int64_t accept_logged_ms = -kAcceptLogEveryMs;
  std::uint64_t accept_failures_unlogged = 0;
  /// Every WebSocket session the core knows, for the server-wide output budget (core strand only).
  std::unordered_map<ConnId, std::weak_ptr<OutputQueue>> outputs;
  /// While a connection's next message has come whole already, the writes that its
  /// messages start wait for the last of them (core strand only): one frame, one
  /// system call and one wake of the reader for a run of calls sent one a frame.
  ConnId holding_for = 0;  ///< the connection whose message is being handled with more behind it; 0: none
  std::vector<std::pair<ConnId, std::shared_ptr<OutputQueue>>> held_writes;  ///< by the connection they wait for
  std::atomic<std::size_t> queued_total{0};
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  std::atomic<ConnId> next_id{1};
  std::atomic<bool> stopping{false};
  std::atomic<int> live_sessions{0};
  std::uint16_t bound_port = 0;
  std::uint16_t metrics_bound_port = 0;

  NetServerState(const NetOptions& o, LogFn l)
      : options(o),
        log(std::move(l)),
        admission(o.limits.max_connections, o.limits.max_connections_per_address),
        ioc(std::max(1, o.threads)),
        core_strand(net::make_strand(ioc)),
        redis(make_redis(o, core_strand, log)),
        directory(redis ? std::make_unique<RedisDirectory>(*redis,
                                                           RedisDirectoryConfig{o.advertise, o.lease_ms, o.seat_ms},
                                                           // Every line of the directory is a problem
                                                           [l = log](const std::string& line) { l.warn(line); })
                        : nullptr),
        queue(redis
                  ? std::make_unique<RedisMatchQueue>(*redis, RedisMatchQueueConfig{o.advertise, o.lease_ms, o.seat_ms},
                                                      // Every line of the queue is a problem, as the directory's
                                                      [l = log](const std::string& line) { l.warn(line); })
                  : nullptr),
        redis_store(redis && o.services_on_redis
                        ? std::make_unique<RedisScoreStore>(*redis,
                                                            // Every line of the store is a failure
                                                            [l = log](const std::string& line) { l.error(line); })
                        : nullptr),
        redis_services(redis_store ? std::make_unique<GameServicesCore>(*redis_store, o.redis_services, log) : nullptr),
        core(CoreConfig{o.limits, directory.get(), log, redis_services ? redis_services.get() : o.services, nullptr,
                        queue.get()}),
        acceptor(core_strand),
        metrics_acceptor(core_strand),
        tick(core_strand),
        grace(core_strand),
        ready_poll(core_strand),
        accept_backoff(core_strand),
        accept_backoff_metrics(core_strand) {}

  static std::unique_ptr<HiredisLink> make_redis(const NetOptions& o, Strand& strand, const LogFn& log) {
    if (o.redis.empty()) return nullptr;
    const auto colon = o.redis.rfind(':');
    const std::string host = o.redis.substr(0, colon);
    const auto port = static_cast<std::uint16_t>(std::stoi(o.redis.substr(colon + 1)));
    return std::make_unique<HiredisLink>(strand, host, port, log);
  }

  // Counts from the building of this state on the steady clock, so setting the wall clock moves no
  // timeout. The deadline made in stop() is on the same scale.
  std::int64_t now_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  }

  /// Sessions share the core's strand when there is one thread: every hand-over is then inline.
  Strand session_executor() {
    if (options.threads <= 1) return core_strand;
    return net::make_strand(ioc);
  }

  std::shared_ptr<net::ssl::context> current_tls() {
    std::lock_guard<std::mutex> lock(tls_mu);
    return tls;
  }
  void do_accept();
  void do_accept_metrics();
  /// The body of GET /metrics: the core's, the edge's, the process's and the build's (core strand).
  std::string render_all_metrics() const;
  void accept_failed(const boost::system::error_code& ec);
  /// Starts the writes waiting for the end of `reader`'s run of messages (0: all of them; core strand).
  void release_writes(ConnId reader);
  bool make_room_for(std::size_t need, const OutputQueue& self);
  std::string render_edge_metrics() const;
  void on_tick();
  void await_ready();
  void stop();
  void wait_for_sessions(std::int64_t deadline_ms);
};

namespace {
/// Closes the TCP socket under any stream of ours.
template <class Stream>
void close_socket(Stream& stream) {
  // Under TLS the lowest layer is Beast's basic_stream, which has socket(); otherwise it is the
  // bare socket. The test below picks the call at compile time.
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
  // An upgraded connection is counted twice for a moment (1, 2, 1), because its WsSession is made
  // while the HttpSession still lives. The count therefore does not touch zero during the
  // hand-over.
  explicit LiveCount(std::atomic<int>& n) : n_(n) { ++n_; }
  ~LiveCount() { --n_; }
  LiveCount(const LiveCount&) = delete;
  LiveCount& operator=(const LiveCount&) = delete;

 private:
  std::atomic<int>& n_;
};

/// A socket's place in the admission counts, given back when the socket's last owner dies.
class AdmissionTicket {
 public:
  AdmissionTicket(Admission& admission, std::string key) : admission_(&admission), key_(std::move(key)) {}
  AdmissionTicket(AdmissionTicket&& other) noexcept
      : admission_(std::exchange(other.admission_, nullptr)), key_(std::move(other.key_)) {}
  AdmissionTicket(const AdmissionTicket&) = delete;
  AdmissionTicket& operator=(const AdmissionTicket&) = delete;
  AdmissionTicket& operator=(AdmissionTicket&&) = delete;
  ~AdmissionTicket() {
    if (admission_) admission_->release(key_);
  }
  /// Counts the socket under the client's address from now on; false when that address is full.
  bool move_to(const std::string& address) {
    if (!admission_->move(key_, address)) return false;
    key_ = address;
    return true;
  }

 private:
  Admission* admission_;
  std::string key_;
};
}  // namespace

namespace {

/// One WebSocket connection after the upgrade, over a plain socket or TLS.
template <class Next>
class WsSession : public OutputQueue, public std::enable_shared_from_this<WsSession<Next>> {
 public:
  using std::enable_shared_from_this<WsSession<Next>>::shared_from_this;
  WsSession(NetServerState& srv, Next&& stream, ConnId id, AdmissionTicket&& ticket, std::string address)
      : OutputQueue(id),
        srv_(srv),
        live_(srv.live_sessions),
        ticket_(std::move(ticket)),
        address_(std::move(address)),
        ws_(std::move(stream)),
        cutoff_(ws_.get_executor()) {}

  void start_writing(std::shared_ptr<OutputQueue> self) override {
    write_on_own_executor(std::static_pointer_cast<WsSession>(std::move(self)));
  }

  void shed() override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      uncounted_ = true;
      srv_.queued_total -= counted_.exchange(0);
    }
    srv_.core.close(id_, CloseReason::SendQueueFull, srv_.now_ms());
    close_from_core(close_code(CloseReason::SendQueueFull), close_name(CloseReason::SendQueueFull));
  }

  void run(http::request<http::string_body> req) {
    websocket::stream_base::timeout t{};
    t.handshake_timeout = std::chrono::milliseconds(srv_.options.limits.handshake_timeout_ms);
    // The core pings and closes idle connections (with a reason, and the socket goes a
    // second later whatever the peer does). Beast's own idle timer is off: without its
    // keep-alive pings it fires once, a fixed time after the upgrade, however busy the
    // connection is, and would cut every healthy client then.
    t.idle_timeout = websocket::stream_base::none();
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
                [self](std::uint16_t code, std::string_view reason) {
                  self->srv_.outputs.erase(self->id_);
                  self->close_from_core(code, reason);
                },
                [self] { net::dispatch(self->ws_.get_executor(), [self] { self->ping(); }); }};
      if (self->srv_.core.open(self->id_, std::move(sink), self->srv_.now_ms(), self->address_)) {
        self->srv_.outputs[self->id_] = std::weak_ptr<OutputQueue>(self);
        net::dispatch(self->ws_.get_executor(), [self] { self->do_read(); });
      }
    });
  }

  // The read loop and the write loop hand their owning pointer on from step to step
  // (moved, not copied): every copy would be two atomic operations a message.
  using Self = std::shared_ptr<WsSession>;

  void do_read() { do_read(shared_from_this()); }
  void do_read(Self self) {
    ws_.async_read_some(in_, kReadChunk, [self = std::move(self)](beast::error_code ec, std::size_t) mutable {
      WsSession& s = *self;
      s.on_read(ec, std::move(self));
    });
  }

  void on_read(beast::error_code ec, Self self) {
    if (ec) {
      const CloseReason why = ec == websocket::error::closed ? CloseReason::Bye : CloseReason::Dropped;
      net::dispatch(srv_.core_strand, [self = shared_from_this(), why] {
        self->srv_.release_writes(self->id_);
        self->srv_.outputs.erase(self->id_);
        self->srv_.core.close(self->id_, why, self->srv_.now_ms());
      });
      return;
    }
    if (in_.size() > srv_.options.limits.max_frame_bytes) {
      net::dispatch(srv_.core_strand, [self = shared_from_this()] {
        self->srv_.release_writes(self->id_);
        self->srv_.outputs.erase(self->id_);
        self->srv_.core.close(self->id_, CloseReason::FrameTooLarge, self->srv_.now_ms());
      });
      close_from_core(close_code(CloseReason::FrameTooLarge), close_name(CloseReason::FrameTooLarge));
      return;
    }
    if (!ws_.is_message_done()) return do_read(std::move(self));
    // Text frames reach Beast marked binary (so that a frame that is not UTF-8 is the core's to refuse).
    const FrameKind kind = ws_.next_layer().take_was_text() ? FrameKind::Text : FrameKind::Binary;
    const bool more = ws_.next_layer().more_buffered();
    net::dispatch(srv_.core_strand, [self = std::move(self), kind, more]() mutable {
      WsSession& s = *self;
      s.srv_.holding_for = more ? s.id_ : 0;
      const auto data = s.in_.cdata();
      s.srv_.core.receive(s.id_, std::string_view(static_cast<const char*>(data.data()), data.size()), s.srv_.now_ms(),
                          kind);
      s.srv_.holding_for = 0;
      if (!more) s.srv_.release_writes(s.id_);
      net::dispatch(s.ws_.get_executor(), [self = std::move(self)]() mutable {
        WsSession& me = *self;
        me.in_.consume(me.in_.size());
        me.do_read(std::move(self));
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
    // Over the server-wide budget the slowest readers go first; false when that is this one.
    if (srv_.queued_total.load() + frame.size() > srv_.options.limits.max_total_send_queue_bytes &&
        !srv_.make_room_for(frame.size(), *this))
      return false;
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
      count(frame.size());
      if (!writing_) start = writing_ = true;
    }
    if (start) {
      if (srv_.holding_for != 0)
        srv_.held_writes.emplace_back(srv_.holding_for, shared_from_this());
      else
        write_on_own_executor(shared_from_this());
    }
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
      if (reason == close_name(CloseReason::SendQueueFull)) {
        std::size_t dropped = 0;
        for (const std::string& f : queue_) dropped += f.size();
        queue_.clear();
        queued_bytes_ -= dropped;
        uncount(dropped);
      }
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

  void write_on_own_executor(Self self) {
    net::dispatch(ws_.get_executor(), [self = std::move(self)]() mutable {
      WsSession& s = *self;
      s.do_write(std::move(self));
    });
  }

  void do_write() { do_write(shared_from_this()); }
  /// Writes everything queued as one frame: several coalesced frames become one array.
  void do_write(Self self) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (queue_.empty()) {
        if (closing_ && !close_sent_) {
          close_sent_ = true;
          ws_.async_close(close_, [self = std::move(self)](beast::error_code) {});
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
    ws_.async_write(net::buffer(out_), [self = std::move(self)](beast::error_code ec, std::size_t) mutable {
      WsSession& s = *self;
      {
        std::lock_guard<std::mutex> lock(s.mu_);
        s.queued_bytes_ -= s.writing_bytes_;
        s.uncount(s.writing_bytes_);
      }
      if (ec) return;  // the read side reports the drop
      s.do_write(std::move(self));
    });
  }

  /// Adds to / takes from the server-wide total (mu_ held); nothing once shed.
  void count(std::size_t n) {
    if (uncounted_) return;
    counted_ += n;
    srv_.queued_total += n;
  }
  void uncount(std::size_t n) {
    if (uncounted_) return;
    n = std::min(n, counted_.load());
    counted_ -= n;
    srv_.queued_total -= n;
  }

  NetServerState& srv_;
  LiveCount live_;
  AdmissionTicket ticket_;
  std::string address_;  ///< the client's, for the core's limits per address
  websocket::stream<TextAsBinary<Next>> ws_;
  net::steady_timer cutoff_;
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
  bool uncounted_ = false;  ///< shed: its bytes left the server-wide total
  websocket::close_reason close_;
};

/// An HTTP connection (plain or TLS): answers /healthz and /metrics, or hands over to WebSocket.
template <class Stream>
class HttpSession : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  using std::enable_shared_from_this<HttpSession<Stream>>::shared_from_this;
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  /// `metrics_only`: a socket of the metrics address, which answers /metrics and /healthz and nothing else.
  HttpSession(NetServerState& srv, Socket&& socket, AdmissionTicket&& ticket, std::string peer,
              bool metrics_only = false) requires(!kTls)
      : srv_(srv),
        live_(srv.live_sessions),
        ticket_(std::move(ticket)),
        peer_(std::move(peer)),
        metrics_only_(metrics_only),
        stream_(std::move(socket)) {}
  HttpSession(NetServerState& srv, Socket&& socket, AdmissionTicket&& ticket, std::string peer,
              std::shared_ptr<net::ssl::context> tls) requires(kTls)
      : srv_(srv),
        live_(srv.live_sessions),
        ticket_(std::move(ticket)),
        peer_(std::move(peer)),
        tls_(std::move(tls)),
        stream_(HttpStream(std::move(socket)), *tls_) {}

  void run() {
    // One deadline from the accept to the upgrade (the TLS handshake included): a socket
    // that never upgrades does not hold its place.
    beast::get_lowest_layer(stream_).expires_after(std::chrono::milliseconds(srv_.options.limits.handshake_timeout_ms));
    if constexpr (kTls) {
      stream_.async_handshake(net::ssl::stream_base::server, [self = shared_from_this()](beast::error_code ec) {
        if (ec == beast::error::timeout) ++self->srv_.edge.handshake_timeouts;
        if (!ec) self->do_read();
      });
    } else {
      do_read();
    }
  }

 private:
  void do_read() {
    req_ = {};
    parser_.emplace();
    parser_->body_limit(srv_.options.limits.max_http_body_bytes);
    parser_->header_limit(kMaxHttpHeaderBytes);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
  }

  void on_read(beast::error_code ec) {
    if (ec == http::error::body_limit || ec == http::error::header_limit) {
      // Nothing here takes a body: a large one is refused before it is read.
      ++srv_.edge.http_too_large;
      req_ = {};
      req_.version(11);
      req_.keep_alive(false);
      return respond(ec == http::error::body_limit ? http::status::payload_too_large
                                                   : http::status::request_header_fields_too_large,
                     "text/plain", "too large\n");
    }
    if (ec == beast::error::timeout) ++srv_.edge.handshake_timeouts;
    if (ec) return;
    req_ = parser_->release();
    if (websocket::is_upgrade(req_) && !metrics_only_) {
      const beast::string_view forwarded = req_["X-Forwarded-For"];
      const std::string address =
          client_address(peer_, srv_.options.trusted_proxies, std::string_view(forwarded.data(), forwarded.size()));
      if (!ticket_.move_to(address)) {
        ++srv_.edge.refused_address_full;
        req_.keep_alive(false);
        return respond(http::status::service_unavailable, "text/plain", "too many connections from this address\n");
      }
      beast::get_lowest_layer(stream_).expires_never();
      const ConnId id = srv_.next_id.fetch_add(1);
      if constexpr (kTls)
        std::make_shared<WsSession<TlsStream>>(srv_, std::move(stream_), id, std::move(ticket_), address)
            ->run(std::move(req_));
      else
        std::make_shared<WsSession<Socket>>(srv_, stream_.release_socket(), id, std::move(ticket_), address)
            ->run(std::move(req_));
      return;
    }
    const std::string target(req_.target());
    // With a metrics address of its own, the players' port does not show the node's figures.
    const bool serves_metrics = metrics_only_ || srv_.options.metrics_host.empty();
    if (req_.method() == http::verb::get && target == "/metrics" && serves_metrics) {
      net::dispatch(srv_.core_strand, [self = shared_from_this()] {
        std::string body = self->srv_.render_all_metrics();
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
      beast::get_lowest_layer(self->stream_)
          .expires_after(std::chrono::milliseconds(self->srv_.options.limits.handshake_timeout_ms));
      self->do_read();
    });
  }

  NetServerState& srv_;
  LiveCount live_;
  AdmissionTicket ticket_;
  std::string peer_;  ///< the TCP peer's address
  bool metrics_only_ = false;
  std::shared_ptr<net::ssl::context> tls_;  ///< TLS: the context this connection began with
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::request<http::string_body> req_;
  http::response<http::string_body> res_;
};

}  // namespace

void NetServerState::do_accept() {
  acceptor.async_accept(session_executor(), [this](beast::error_code ec, Socket socket) {
    if (ec) {
      if (!stopping && ec != net::error::operation_aborted) accept_failed(ec);
      return;
    }
    beast::error_code ignored;
    const tcp::endpoint peer_endpoint = socket.remote_endpoint(ignored);
    const std::string peer = ignored ? std::string() : peer_endpoint.address().to_string();
    // A trusted proxy's sockets count in the total now and under their client once its request names it.
    const auto& proxies = options.trusted_proxies;
    const bool proxy = std::find(proxies.begin(), proxies.end(), peer) != proxies.end();
    const Admission::Verdict verdict = admission.admit(proxy ? std::string() : peer);
    if (verdict != Admission::Verdict::Admitted) {
      ++(verdict == Admission::Verdict::ServerFull ? edge.refused_server_full : edge.refused_address_full);
      socket.close(ignored);
      do_accept();
      return;
    }
    AdmissionTicket ticket(admission, proxy ? std::string() : peer);
    socket.set_option(tcp::no_delay(true), ignored);
    if (auto context = current_tls())
      std::make_shared<HttpSession<TlsStream>>(*this, std::move(socket), std::move(ticket), peer, std::move(context))
          ->run();
    else
      std::make_shared<HttpSession<HttpStream>>(*this, std::move(socket), std::move(ticket), peer)->run();
    do_accept();
  });
}

void NetServerState::do_accept_metrics() {
  metrics_acceptor.async_accept(core_strand, [this](beast::error_code ec, Socket socket) {
    if (ec) {
      if (stopping || ec == net::error::operation_aborted) return;
      // Out of file handles: the players' acceptor logs and backs off; this one only waits.
      ++edge.accept_failures;
      accept_backoff_metrics.expires_after(std::chrono::milliseconds(100));
      accept_backoff_metrics.async_wait([this](beast::error_code wait_ec) {
        if (!wait_ec && !stopping) do_accept_metrics();
      });
      return;
    }
    beast::error_code ignored;
    const tcp::endpoint peer_endpoint = socket.remote_endpoint(ignored);
    const std::string peer = ignored ? std::string() : peer_endpoint.address().to_string();
    if (metrics_admission.admit(peer) != Admission::Verdict::Admitted) {
      socket.close(ignored);
      do_accept_metrics();
      return;
    }
    AdmissionTicket ticket(metrics_admission, peer);
    std::make_shared<HttpSession<HttpStream>>(*this, std::move(socket), std::move(ticket), peer, true)->run();
    do_accept_metrics();
  });
}

std::string NetServerState::render_all_metrics() const {
  return core.render_metrics() + render_edge_metrics() + render_process_metrics() +
         render_build_info(cli::build_version());
}

void NetServerState::accept_failed(const boost::system::error_code& ec) {
  ++edge.accept_failures;
  const std::int64_t now = now_ms();
  if (now - accept_logged_ms >= kAcceptLogEveryMs) {
    std::string line = "cannot accept a connection: " + ec.message();
    if (accept_failures_unlogged > 0)
      line += " (" + std::to_string(accept_failures_unlogged) + " more in the last second)";
    log.error(line);
    accept_logged_ms = now;
    accept_failures_unlogged = 0;
  } else {
    ++accept_failures_unlogged;
  }
  // Out of file handles or memory, the next accept would fail the same way at once:
  // wait for sockets to close rather than spin.
  const bool exhausted = ec == net::error::no_descriptors || ec == std::errc::too_many_files_open_in_system ||
                         ec == net::error::no_buffer_space || ec == net::error::no_memory;
  accept_backoff.expires_after(std::chrono::milliseconds(exhausted ? 100 : 1));
  accept_backoff.async_wait([this](beast::error_code wait_ec) {
    if (!wait_ec && !stopping) do_accept();
  });
}

bool NetServerState::make_room_for(std::size_t need, const OutputQueue& self) {
  const std::size_t budget = options.limits.max_total_send_queue_bytes;
  while (queued_total.load() + need > budget) {
    std::shared_ptr<OutputQueue> slowest;
    for (auto it = outputs.begin(); it != outputs.end();) {
      std::shared_ptr<OutputQueue> q = it->second.lock();
      if (!q) {
        it = outputs.erase(it);
        continue;
      }
      if (!slowest || q->queued() > slowest->queued()) slowest = std::move(q);
      ++it;
    }
    if (!slowest || slowest.get() == &self || slowest->queued() <= self.queued()) return false;
    ++edge.send_queue_shed;
    outputs.erase(slowest->id());
    if (log) log.warn("conn " + std::to_string(slowest->id()) + " shed: the slowest reader over the output budget");
    slowest->shed();
  }
  return true;
}

std::string NetServerState::render_edge_metrics() const {
  std::string out;
  auto metric = [&out](const char* name, const char* type, const char* help, std::uint64_t value) {
    AppendMetric(out, name, type, help, value);
  };
  const std::size_t tcp = admission.total();
  const std::size_t upgraded = core.metrics().connections;
  metric("qv_tcp_connections", "gauge", "TCP connections, upgraded or not.", tcp);
  metric("qv_connections_pending", "gauge", "TCP connections not yet upgraded to WebSocket.",
         tcp > upgraded ? tcp - upgraded : 0);
  metric("qv_accept_failures_total", "counter", "Accepts that failed (out of file handles, ...).",
         edge.accept_failures.load());
  metric("qv_handshake_timeouts_total", "counter", "Sockets closed for not upgrading within the handshake deadline.",
         edge.handshake_timeouts.load());
  metric("qv_http_too_large_total", "counter", "HTTP requests refused for a body or header over the limit.",
         edge.http_too_large.load());
  metric("qv_send_queue_bytes", "gauge", "Output queued to every client, not yet written.", queued_total.load());
  metric("qv_send_queue_budget", "gauge", "The server-wide budget of queued output.",
         options.limits.max_total_send_queue_bytes);
  metric("qv_send_queue_shed_total", "counter", "Slowest readers closed to keep the output budget.",
         edge.send_queue_shed.load());
  out += "# HELP qv_connections_refused_total TCP connections refused at once, by reason.\n";
  out += "# TYPE qv_connections_refused_total counter\n";
  out +=
      "qv_connections_refused_total{reason=\"server_full\"} " + std::to_string(edge.refused_server_full.load()) + "\n";
  out += "qv_connections_refused_total{reason=\"address_full\"} " + std::to_string(edge.refused_address_full.load()) +
         "\n";
  return out;
}

void NetServerState::release_writes(ConnId reader) {
  if (held_writes.empty()) return;
  std::vector<std::shared_ptr<OutputQueue>> now;
  for (auto it = held_writes.begin(); it != held_writes.end();) {
    if (reader != 0 && it->first != reader) {
      ++it;
      continue;
    }
    now.push_back(std::move(it->second));
    it = held_writes.erase(it);
  }
  for (std::shared_ptr<OutputQueue>& q : now) {
    OutputQueue& output = *q;
    output.start_writing(std::move(q));
  }
}

void NetServerState::on_tick() {
  // Nothing waits past a tick, whatever became of the connection whose messages held the writes.
  release_writes(0);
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
    accept_backoff.cancel();
    metrics_acceptor.close(ignored);
    accept_backoff_metrics.cancel();
    tick.cancel();
    ready_poll.cancel();
    core.close_all(CloseReason::Shutdown, now_ms());
    log.notice("shutting down");
    // Sessions end as their closes complete; whatever hangs is cut off after the grace period.
    wait_for_sessions(now_ms() + options.shutdown_grace_ms);
  });
}

void NetServerState::wait_for_sessions(std::int64_t deadline_ms) {
  // Looked at every 10 ms. A stop at 4000 with a grace of 2000 ends at about 6000 even if sessions
  // remain; ioc.stop() then makes run() return on all its threads.
  if (live_sessions.load() == 0 || now_ms() >= deadline_ms) {
    ioc.stop();
    return;
  }
  grace.expires_after(std::chrono::milliseconds(10));
  grace.async_wait([this, deadline_ms](beast::error_code) { wait_for_sessions(deadline_ms); });
}

NetServer::NetServer(std::unique_ptr<NetServerState> impl) : impl_(std::move(impl)) {}

// Does not wait for run(), which must have returned before, since its threads use this state.
NetServer::~NetServer() {
  stop();
  impl_->ioc.stop();
}

namespace {

/// Binds `acceptor` to HOST:PORT and listens; false (logged) when it cannot. HOST is an
/// address or a name (`localhost`), which is resolved here; a name with several
/// addresses is bound on its first IPv4 one, else its first.
bool listen_on(tcp::acceptor& acceptor, net::io_context& ioc, const std::string& host, std::uint16_t port,
               const LogFn& log) {
  beast::error_code ec;
  tcp::endpoint endpoint;
  if (const auto address = net::ip::make_address(host, ec); !ec) {
    endpoint = tcp::endpoint(address, port);
  } else {
    tcp::resolver resolver(ioc);
    const auto found =
        resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) {
      log.error("cannot listen on " + host + ": not an IP address nor a name of this machine (" +
                (ec ? ec.message() : std::string("no address")) + ")");
      return false;
    }
    endpoint = found.begin()->endpoint();
    for (const auto& entry : found) {
      if (entry.endpoint().address().is_v4()) {
        endpoint = entry.endpoint();
        break;
      }
    }
  }
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    log.error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<NetServer> NetServer::create(const NetOptions& options, LogFn log) {
  auto impl = std::make_unique<NetServerState>(options, std::move(log));
  if (!listen_on(impl->acceptor, impl->ioc, options.host, options.port, impl->log)) return nullptr;
  if (!options.metrics_host.empty()) {
    if (!listen_on(impl->metrics_acceptor, impl->ioc, options.metrics_host, options.metrics_port, impl->log))
      return nullptr;
    beast::error_code ec;
    impl->metrics_bound_port = impl->metrics_acceptor.local_endpoint(ec).port();
    impl->log.notice("metrics on " + options.metrics_host + ":" + std::to_string(impl->metrics_bound_port));
  }
  beast::error_code ec;
  if (!options.tls_cert.empty()) {
    std::string problem;
    impl->tls = load_tls(options, problem);
    if (!impl->tls) {
      impl->log.error(problem);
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
    raw->queue->advertise(advertised);
    raw->log.notice("room directory on redis " + options.redis + "; this node is " + advertised);
    if (raw->redis_services) raw->log.notice("game services on redis " + options.redis);
  }
  net::dispatch(raw->core_strand, [raw] {
    if (raw->redis) raw->redis->start();
    raw->do_accept();
    if (raw->metrics_acceptor.is_open()) raw->do_accept_metrics();
    raw->on_tick();
    raw->await_ready();
  });
  return std::unique_ptr<NetServer>(new NetServer(std::move(impl)));
}

std::uint16_t NetServer::port() const { return impl_->bound_port; }

std::uint16_t NetServer::metrics_port() const { return impl_->metrics_bound_port; }

void NetServer::run() {
  std::vector<std::thread> extra;
  // The calling thread is one of them: 4 in the options starts 3 here. The joins below mean that
  // no handler is still running when run() returns.
  for (int i = 1; i < impl_->options.threads; ++i) extra.emplace_back([this] { impl_->ioc.run(); });
  impl_->ioc.run();
  for (std::thread& t : extra) t.join();
}

void NetServer::stop() { impl_->stop(); }

bool NetServer::reload_tls() {
  NetServerState& s = *impl_;
  if (!s.current_tls()) {
    s.log.warn("nothing to reload: this server serves no TLS");
    return false;
  }
  std::string problem;
  auto fresh = load_tls(s.options, problem);
  if (!fresh) {
    s.log.error(problem + " (the certificate in use is kept)");
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(s.tls_mu);
    s.tls = std::move(fresh);
  }
  s.log.notice("TLS certificate " + s.options.tls_cert + " reloaded: new connections use it");
  return true;
}

}  // namespace qv::server
