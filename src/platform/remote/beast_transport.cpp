// BeastTransport: one io_context on one thread; a Session per connection.
//
// Threads: the game's main thread calls connect/send/close and runs the posted
// events; the network thread owns every Session. The two meet only through
// asio::post (main -> network) and MainThreadQueue::post (network -> main). A
// connection's generation number, checked on the main thread, silences events of
// connections that were closed or replaced.
#include <utility>  // before Boost.Asio with g++ 12 in C++20

#include "platform/remote/beast_transport.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <optional>
#include <thread>

namespace qv::remote {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

constexpr std::size_t kMaxBatchBytes = 32 * 1024;  ///< well under the server's 64 KiB frame limit
constexpr auto kConnectTimeout = std::chrono::seconds(5);

// Trims blanks, then takes one outer pair of brackets off, so that the elements of an array
// message can be spliced into a larger array. `[{"a":1},{"b":2}]` gives `{"a":1},{"b":2}`, a lone
// object comes back as it is, and `[]` gives an empty view. The result points into the caller's
// text, which must stay alive while it is used.
std::string_view inner_of(std::string_view message) {
  std::size_t b = 0;
  std::size_t e = message.size();
  while (b < e && (message[b] == ' ' || message[b] == '\n' || message[b] == '\r' || message[b] == '\t')) ++b;
  while (e > b && (message[e - 1] == ' ' || message[e - 1] == '\n' || message[e - 1] == '\r' || message[e - 1] == '\t'))
    --e;
  message = message.substr(b, e - b);
  if (message.size() >= 2 && message.front() == '[' && message.back() == ']') {
    message = message.substr(1, message.size() - 2);
    while (!message.empty() && (message.front() == ' ' || message.front() == '\n')) message.remove_prefix(1);
  }
  return message;
}

}  // namespace

WsAddress parse_ws_address(std::string_view address) {
  WsAddress out;
  constexpr std::string_view kPlain = "ws://";
  constexpr std::string_view kTls = "wss://";
  std::string_view rest;
  if (address.substr(0, kPlain.size()) == kPlain) {
    rest = address.substr(kPlain.size());
  } else if (address.substr(0, kTls.size()) == kTls) {
    rest = address.substr(kTls.size());
    out.tls = true;
    out.port = "443";
  } else {
    return out;
  }
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) out.target = std::string(rest.substr(slash));
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    out.port = std::string(authority.substr(colon + 1));
    authority = authority.substr(0, colon);
  }
  if (authority.empty() || out.port.empty()) return out;
  out.host = std::string(authority);
  out.ok = true;
  return out;
}

// `{"a":1}` and `[{"b":2},{"c":3}]` become `[{"a":1},{"b":2},{"c":3}]`. A count of zero, or
// several messages that are all empty arrays, gives `[]`; a single message is copied without being
// looked at.
std::string join_messages(const std::string* messages, std::size_t count) {
  if (count == 1) return messages[0];
  std::string frame = "[";
  // The comma depends on what has been written and not on `i`, because a skipped empty message
  // would otherwise leave a stray comma.
  bool first = true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view inner = inner_of(messages[i]);
    if (inner.empty()) continue;
    if (!first) frame += ',';
    first = false;
    frame += inner;
  }
  frame += ']';
  return frame;
}

struct BeastTransport::Impl {
  enum class Kind { Opened, Frame, Closed };

  /// What the transport needs of a connection, whichever stream it runs on.
  struct SessionBase {
    explicit SessionBase(std::uint64_t g) : generation(g) {}
    virtual ~SessionBase() = default;
    virtual void start() = 0;
    virtual void send(std::string frame) = 0;
    virtual void close() = 0;
    std::uint64_t generation;
  };

  /// One connection, owned by the network thread: ws:// on TCP, wss:// on TLS over TCP.
  template <class Ws>
  struct Session final : SessionBase, std::enable_shared_from_this<Session<Ws>> {
    using std::enable_shared_from_this<Session<Ws>>::shared_from_this;
    static constexpr bool kTls = !std::is_same_v<Ws, websocket::stream<beast::tcp_stream>>;

    Session(Impl& o, std::uint64_t g, WsAddress a) requires(!kTls)
        : SessionBase(g), owner(o), address(std::move(a)), resolver(o.ioc), ws(o.ioc) {}
    Session(Impl& o, std::uint64_t g, WsAddress a, asio::ssl::context& tls) requires(kTls)
        : SessionBase(g), owner(o), address(std::move(a)), resolver(o.ioc), ws(o.ioc, tls) {}

    Impl& owner;
    WsAddress address;
    tcp::resolver resolver;
    Ws ws;
    beast::flat_buffer buffer;
    std::deque<std::string> outbox;
    // `async_write` is given a view of this string, so it must stay unchanged until the write's
    // handler has run.
    std::string in_flight;
    bool open = false;
    bool writing = false;
    bool closing = false;  ///< the owner asked to close: no more events
    // Set once and not cleared: the session has failed or is being shut down. Handlers that come
    // in late with an error end quietly because of it, and a session posts at most one Closed
    // event.
    bool done = false;

    void start() override {
      // Each handler holds `self`, which keeps the session alive after the transport has dropped
      // its own pointer, until the last pending operation has ended.
      auto self = shared_from_this();
      resolver.async_resolve(
          address.host, address.port,
          [self](beast::error_code ec, const tcp::resolver::results_type& results) { self->on_resolve(ec, results); });
    }

    void on_resolve(beast::error_code ec, const tcp::resolver::results_type& results) {
      if (ec) return fail("cannot resolve " + address.host + ": " + ec.message());
      if (closing) return;
      // The deadline is set once and also runs through the TLS handshake, so connecting and that
      // handshake share the five seconds. Name resolution comes before it and is not covered.
      beast::get_lowest_layer(ws).expires_after(kConnectTimeout);
      auto self = shared_from_this();
      beast::get_lowest_layer(ws).async_connect(
          results, [self](beast::error_code e, const tcp::endpoint&) { self->on_connect(e); });
    }

    void on_connect(beast::error_code ec) {
      if (ec) return fail("cannot connect to " + address.host + ":" + address.port + ": " + ec.message());
      if (closing) return;
      beast::error_code ignored;
      beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true), ignored);
      if constexpr (kTls) {
        // The server's certificate must be valid for the host we asked for (SNI too).
        auto& tls_stream = ws.next_layer();
        if (!SSL_set_tlsext_host_name(tls_stream.native_handle(), address.host.c_str()))
          return fail("TLS: cannot set the server name " + address.host);
        tls_stream.set_verify_mode(asio::ssl::verify_peer);
        tls_stream.set_verify_callback(asio::ssl::host_name_verification(address.host));
        auto self = shared_from_this();
        tls_stream.async_handshake(asio::ssl::stream_base::client, [self](beast::error_code e) {
          if (e) return self->fail("TLS handshake with " + self->address.host + " failed: " + e.message());
          if (self->closing) return;
          self->upgrade();
        });
        return;
      }
      upgrade();
    }

    void upgrade() {
      // The TCP stream's deadline is lifted because the WebSocket stream applies timeouts of its
      // own from here on; left in place, it would cut a working connection.
      beast::get_lowest_layer(ws).expires_never();
      ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
      websocket::permessage_deflate pmd;
      pmd.client_enable = false;
      ws.set_option(pmd);
      auto self = shared_from_this();
      ws.async_handshake(address.host + ":" + address.port, address.target,
                         [self](beast::error_code e) { self->on_handshake(e); });
    }

    void on_handshake(beast::error_code ec) {
      if (ec) return fail("WebSocket handshake failed: " + ec.message());
      if (closing) return finish_close();
      // `flush` does nothing while `open` is false, so the flag comes first. Opened is posted
      // before the first read starts and so is queued ahead of any Frame; `flush` then sends what
      // `send` collected while connecting.
      open = true;
      ws.text(true);
      owner.post_event(generation, Kind::Opened, {});
      read();
      flush();
    }

    void read() {
      auto self = shared_from_this();
      ws.async_read(buffer, [self](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    // Keeps one read pending: each message that arrives starts the next read, and an error ends
    // the chain. The error may also follow our own close, in which case `fail` finds `done` set
    // and reports nothing.
    void on_read(beast::error_code ec) {
      if (ec) {
        const auto& reason = ws.reason();
        std::string cause = ec == websocket::error::closed ? "closed by the server: " + std::to_string(reason.code) +
                                                                 " " + std::string(reason.reason)
                                                           : "connection lost: " + ec.message();
        return fail(cause);
      }
      if (ws.got_text()) owner.post_event(generation, Kind::Frame, beast::buffers_to_string(buffer.data()));
      // The text has been copied into the event by now. Without this call the next message would
      // be appended to the old one.
      buffer.consume(buffer.size());
      read();
    }

    void send(std::string frame) override {
      if (done || closing) return;
      outbox.push_back(std::move(frame));
      flush();
    }

    // Runs after a message is queued, after the handshake, after each successful write and on
    // close. Once the outbox is empty and `closing` is set it goes on to the closing handshake,
    // which is how a close waits for queued messages.
    void flush() {
      if (!open || writing || done) return;
      if (outbox.empty()) {
        if (closing) finish_close();
        return;
      }
      std::size_t count = 0;
      std::size_t bytes = 0;
      // `count == 0` lets a message over the limit go out alone instead of blocking the queue.
      // With 20, 10 and 5 KiB waiting, the first two make 30 KiB and leave together; the third
      // would bring it to 35 KiB, so it waits for the next write.
      while (count < outbox.size() && (count == 0 || bytes + outbox[count].size() < kMaxBatchBytes))
        bytes += outbox[count++].size();
      std::vector<std::string> batch(std::make_move_iterator(outbox.begin()),
                                     std::make_move_iterator(outbox.begin() + static_cast<std::ptrdiff_t>(count)));
      outbox.erase(outbox.begin(), outbox.begin() + static_cast<std::ptrdiff_t>(count));
      in_flight = join_messages(batch.data(), batch.size());
      writing = true;
      auto self = shared_from_this();
      ws.async_write(asio::buffer(in_flight), [self](beast::error_code ec, std::size_t) {
        self->writing = false;
        if (ec) return self->fail("send failed: " + ec.message());
        self->flush();
      });
    }

    /// The owner closes: what is queued still goes out, then a normal close.
    void close() override {
      if (done) return;
      closing = true;
      // Nothing can be sent before the handshake is over, so queued messages are dropped here.
      // Cancelling the resolver and closing the socket end the pending step early, and its handler
      // then stops at `done` or `closing`.
      if (!open) {
        done = true;
        resolver.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        return;
      }
      flush();
    }

    void finish_close() {
      if (done) return;
      // Set before `async_close` so that the pending read, which ends when the connection closes,
      // does not report a lost connection.
      done = true;
      auto self = shared_from_this();
      ws.async_close(websocket::close_code::normal, [self](beast::error_code) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws).socket().close(ignored);
      });
    }

    void fail(std::string cause) {
      if (done) return;
      done = true;
      if (!closing) owner.post_event(generation, Kind::Closed, std::move(cause));
      beast::error_code ignored;
      beast::get_lowest_layer(ws).socket().close(ignored);
    }
  };

  explicit Impl(MainThreadQueue& q) : queue(q), work(asio::make_work_guard(ioc)) {
    thread = std::thread([this] {
      for (;;) {
        try {
          // While `work` is held, `run` does not return for lack of handlers. A normal return
          // therefore means shutdown and ends the thread.
          ioc.run();
          return;
        } catch (const std::exception&) {
          // A handler threw (Boost does on allocation failure): keep serving.
        }
      }
    });
  }

  ~Impl() {
    asio::post(ioc, [this] {
      if (session) session->close();
      session.reset();
    });
    asio::post(ioc, [this] { ioc.stop(); });
    work.reset();
    // Joined before any member is destroyed, since handlers use the members and a `std::thread`
    // destroyed while joinable ends the program.
    thread.join();
  }

  /// Network thread -> main thread; dropped there unless `generation` is current.
  void post_event(std::uint64_t generation, Kind kind, std::string text) {
    std::weak_ptr<char> token = alive;
    queue.post([this, token, generation, kind, text = std::move(text)] {
      // The token is tested first because the other tests read members of this object, which may
      // be gone. Connections are numbered from 1, so 0 stands for no connection.
      if (token.expired() || generation != current || generation == 0) return;
      if (kind == Kind::Opened) {
        if (auto fn = events.opened) fn();
      } else if (kind == Kind::Frame) {
        if (auto fn = events.frame) fn(text);
      } else {
        // Cleared before the callback runs, so that a `connect` made from inside it keeps its new
        // number. The callbacks are copied first for the same reason: `connect` replaces `events`.
        current = 0;
        if (auto fn = events.closed) fn(text);
      }
    });
  }

  MainThreadQueue& queue;
  asio::io_context ioc;
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::shared_ptr<SessionBase> session;   ///< network thread only
  std::optional<asio::ssl::context> tls;  ///< made at the first wss:// connection; network thread only
  std::thread thread;

  // main thread only
  Events events;
  std::uint64_t current = 0;
  std::uint64_t made = 0;
  std::shared_ptr<char> alive = std::make_shared<char>();
};

BeastTransport::BeastTransport(MainThreadQueue& queue) : impl_(std::make_unique<Impl>(queue)) {}

BeastTransport::~BeastTransport() {
  impl_->alive.reset();
  impl_.reset();
}

void BeastTransport::connect(std::string_view address, Events events) {
  // Zeroes the old number before the new callbacks are stored, so nothing still queued from the
  // old connection can reach them.
  close();
  Impl& impl = *impl_;
  impl.events = std::move(events);
  impl.current = ++impl.made;
  const std::uint64_t generation = impl.current;
  WsAddress parsed = parse_ws_address(address);
  if (!parsed.ok) {
    impl.post_event(generation, Impl::Kind::Closed,
                    "bad server address '" + std::string(address) + "'; expected ws://HOST:PORT or wss://HOST:PORT");
    return;
  }
  asio::post(impl.ioc, [&impl, generation, parsed = std::move(parsed)]() mutable {
    // A session that failed by itself can still be held here, as `close` skips a connection whose
    // number is already 0. Closing it again returns at `done`.
    if (impl.session) impl.session->close();
    if (parsed.tls) {
      if (!impl.tls) {
        // The system's trusted certificates (SSL_CERT_FILE / SSL_CERT_DIR may point elsewhere).
        impl.tls.emplace(asio::ssl::context::tls_client);
        impl.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                              asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                              asio::ssl::context::no_tlsv1_1);
        beast::error_code ignored;
        impl.tls->set_default_verify_paths(ignored);
      }
      impl.session = std::make_shared<Impl::Session<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>>(
          impl, generation, std::move(parsed), *impl.tls);
    } else {
      impl.session =
          std::make_shared<Impl::Session<websocket::stream<beast::tcp_stream>>>(impl, generation, std::move(parsed));
    }
    impl.session->start();
  });
}

void BeastTransport::send(std::string frame) {
  Impl& impl = *impl_;
  if (impl.current == 0) return;
  const std::uint64_t generation = impl.current;
  asio::post(impl.ioc, [&impl, generation, frame = std::move(frame)]() mutable {
    // Compared again on this thread, so a frame meant for one connection cannot leave on its
    // successor.
    if (impl.session && impl.session->generation == generation) impl.session->send(std::move(frame));
  });
}

void BeastTransport::close() {
  Impl& impl = *impl_;
  if (impl.current == 0) return;
  const std::uint64_t generation = impl.current;
  // Takes effect at once on the main thread: events already queued are dropped when they run, so
  // `closed` is not called for a close asked for here.
  impl.current = 0;
  asio::post(impl.ioc, [&impl, generation] {
    if (impl.session && impl.session->generation == generation) {
      impl.session->close();
      impl.session.reset();
    }
  });
}

}  // namespace qv::remote
