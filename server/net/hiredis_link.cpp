// hiredis's asynchronous API on the node's Asio loop.
#include "server/net/hiredis_link.h"

#include <sys/socket.h>

#include <hiredis/async.h>
#include <hiredis/hiredis.h>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <utility>
#include <vector>

namespace qv::server {
namespace {

namespace net = boost::asio;

// Runs one hiredis connection on an Asio strand and keeps it alive. hiredis reports through C
// hooks which socket events it wants. Each wish becomes a one-shot async_wait whose handler calls
// back into hiredis, and that in turn yields replies and state changes. Freeing a hooked context
// ends in cleanup(), which forgets the socket and arms the retry timer, so reconnecting starts
// from there. A second timer watches the age of the oldest unanswered command. State has no lock,
// so the methods must run on the executor; handlers test a weak pointer to alive_ before touching
// the object.
HiredisLink* link_of(void* privdata) { return static_cast<HiredisLink*>(privdata); }
HiredisLink* link_of(const redisAsyncContext* ac) { return static_cast<HiredisLink*>(ac->data); }

// Boxes the callback so that it can pass through hiredis's void* argument; on_reply() takes it
// back and deletes it.
struct Pending {
  std::function<void(const RedisReply&)> done;
};

// Makes a deep copy, because hiredis frees its reply once the callback returns, before the posted
// handler runs. Arrays recurse: a reply of "a" and nil becomes an Array holding a String and a
// Nil.
RedisReply convert(const redisReply* r) {
  RedisReply out;
  if (!r) return out;  // Disconnected
  switch (r->type) {
    case REDIS_REPLY_STRING:
      out.kind = RedisReply::Kind::String;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_STATUS:
      out.kind = RedisReply::Kind::String;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.kind = RedisReply::Kind::Error;
      out.text.assign(r->str, r->len);
      break;
    case REDIS_REPLY_INTEGER:
      out.kind = RedisReply::Kind::Integer;
      out.integer = r->integer;
      break;
    case REDIS_REPLY_NIL:
      out.kind = RedisReply::Kind::Nil;
      break;
    case REDIS_REPLY_ARRAY:
      out.kind = RedisReply::Kind::Array;
      out.elements.reserve(r->elements);
      for (std::size_t i = 0; i < r->elements; ++i) out.elements.push_back(convert(r->element[i]));
      break;
    default:
      out.kind = RedisReply::Kind::Error;
      out.text = "unexpected reply type";
      break;
  }
  return out;
}

}  // namespace

HiredisLink::HiredisLink(Executor executor, std::string host, std::uint16_t port, LogFn log, std::int64_t retry_ms,
                         std::int64_t answer_ms)
    : executor_(std::move(executor)),
      host_(std::move(host)),
      port_(port),
      log_(std::move(log)),
      retry_ms_(retry_ms),
      answer_ms_(answer_ms),
      retry_(executor_),
      watchdog_(executor_) {}

HiredisLink::~HiredisLink() { stop(); }

void HiredisLink::start() {
  stopped_ = false;
  connect();
  watch_answers();
}

void HiredisLink::watch_answers() {
  // Checks four times per answer limit, but at most every 50 ms. With 2000 ms the timer fires
  // every 500 ms, so a silent Redis is noticed roughly 2000 to 2500 ms after the command was sent.
  watchdog_.expires_after(std::chrono::milliseconds(std::max<std::int64_t>(50, answer_ms_ / 4)));
  watchdog_.async_wait([this, alive = std::weak_ptr<char>(alive_)](boost::system::error_code ec) {
    // The order matters: alive is tested before stopped_, which is a member and may be gone with
    // the object.
    if (ec || alive.expired() || stopped_) return;
    if (ctx_ && connected_ && !waiting_.empty() &&
        std::chrono::steady_clock::now() - waiting_.front() > std::chrono::milliseconds(answer_ms_)) {
      if (log_)
        log_.warn("redis " + host_ + ":" + std::to_string(port_) + ": no answer for " + std::to_string(answer_ms_) +
                  " ms; reconnecting");
      // From here command() answers at once instead of queueing on a dead link, and the next check
      // does not shut the socket again.
      connected_ = false;
      // Shut the socket: hiredis reads the end of the stream on its usual path, answers
      // every waiting command with no reply and frees the context; then we reconnect.
      ::shutdown(ctx_->c.fd, SHUT_RDWR);
      // Without a pending read wait nothing would notice the end of the stream.
      if (!reading_) add_read();
    }
    watch_answers();
  });
}

void HiredisLink::stop() {
  // Must come before the free below: cleanup() runs inside it and would otherwise schedule a
  // reconnect.
  stopped_ = true;
  retry_.cancel();
  watchdog_.cancel();
  if (ctx_) {
    redisAsyncContext* ac = ctx_;
    // Pending callbacks run now with no reply; `stopped_` keeps them from the core.
    redisAsyncFree(ac);
  }
  connected_ = false;
}

void HiredisLink::connect() {
  // One context at a time: a second one would overwrite ctx_ and socket_ while hiredis still uses
  // the first.
  if (stopped_ || ctx_) return;
  redisAsyncContext* ac = redisAsyncConnect(host_.c_str(), port_);
  if (!ac) return schedule_retry();
  if (ac->err) {
    if (log_ && report_down_)
      log_.warn("redis " + host_ + ":" + std::to_string(port_) + ": " + ac->errstr + "; retrying");
    report_down_ = false;
    // The hooks are not set yet, so this free does not reach cleanup() and the retry has to be
    // scheduled here.
    redisAsyncFree(ac);
    return schedule_retry();
  }
  ctx_ = ac;
  ac->data = this;
  ac->ev.data = this;
  ac->ev.addRead = [](void* p) { link_of(p)->add_read(); };
  ac->ev.delRead = [](void* p) { link_of(p)->del_read(); };
  ac->ev.addWrite = [](void* p) { link_of(p)->add_write(); };
  ac->ev.delWrite = [](void* p) { link_of(p)->del_write(); };
  ac->ev.cleanup = [](void* p) { link_of(p)->cleanup(); };
  // Must exist before the connect callback is set: that call leads to add_write(), and
  // wait_write() does nothing without a socket, so the connect would never be seen to finish.
  socket_ = std::make_unique<net::posix::stream_descriptor>(executor_, ac->c.fd);
  redisAsyncSetDisconnectCallback(
      ac, [](const redisAsyncContext* c, int status) { link_of(c)->on_disconnect(status, c->errstr); });
  // Setting the connect callback asks for the first write event, which tells the connect is done.
  redisAsyncSetConnectCallback(ac, [](const redisAsyncContext* c, int status) { link_of(c)->on_connect(status); });
}

void HiredisLink::schedule_retry() {
  if (stopped_) return;
  retry_.expires_after(std::chrono::milliseconds(retry_ms_));
  retry_.async_wait([this, alive = std::weak_ptr<char>(alive_)](boost::system::error_code ec) {
    if (ec || alive.expired()) return;
    connect();
  });
}

void HiredisLink::on_connect(int status) {
  if (status != REDIS_OK) {
    // hiredis frees the context after this callback (and calls cleanup).
    if (log_ && report_down_) log_.warn("redis " + host_ + ":" + std::to_string(port_) + ": cannot connect; retrying");
    report_down_ = false;
    return;
  }
  connected_ = true;
  if (log_) log_.notice("redis " + host_ + ":" + std::to_string(port_) + ": connected");
  report_down_ = true;
}

// The loss is logged here, so report_down_ is cleared to keep failed retries quiet until
// on_connect() sets it again.
void HiredisLink::on_disconnect(int status, const char* error) {
  connected_ = false;
  if (log_ && !stopped_)
    log_.warn("redis " + host_ + ":" + std::to_string(port_) + ": connection lost" +
              (status == REDIS_OK ? std::string() : std::string(" (") + error + ")") + "; retrying");
  report_down_ = false;
}

void HiredisLink::cleanup() {
  // The context is going away: stop watching its socket without closing it (hiredis does).
  want_read_ = want_write_ = false;
  if (socket_) {
    boost::system::error_code ignored;
    socket_->cancel(ignored);
    // Gives up the descriptor without closing it; destroying socket_ while it still owned the
    // descriptor would close it a second time under hiredis.
    socket_->release();
    socket_.reset();
  }
  // Tells the wait handlers, which may be further up the stack in a hiredis call, that the context
  // must not be used again.
  ctx_ = nullptr;
  connected_ = false;
  waiting_.clear();
  schedule_retry();
}

void HiredisLink::add_read() {
  want_read_ = true;
  if (!reading_) wait_read();
}

void HiredisLink::add_write() {
  want_write_ = true;
  if (!writing_) wait_write();
}

void HiredisLink::wait_read() {
  if (!socket_) return;
  reading_ = true;
  socket_->async_wait(net::posix::descriptor_base::wait_read,
                      [this, alive = std::weak_ptr<char>(alive_)](boost::system::error_code ec) {
                        if (alive.expired()) return;
                        // Cleared before hiredis runs, since it may call add_read() from inside
                        // the read and that must be able to start a new wait.
                        reading_ = false;
                        if (ec || !ctx_ || !want_read_) return;
                        redisAsyncHandleRead(ctx_);
                        // A wait fires once, so it is renewed here unless the read freed the
                        // context, dropped its interest or already started another wait.
                        if (ctx_ && want_read_ && !reading_) wait_read();
                      });
}

void HiredisLink::wait_write() {
  if (!socket_) return;
  writing_ = true;
  socket_->async_wait(net::posix::descriptor_base::wait_write,
                      [this, alive = std::weak_ptr<char>(alive_)](boost::system::error_code ec) {
                        if (alive.expired()) return;
                        writing_ = false;
                        if (ec || !ctx_ || !want_write_) return;
                        redisAsyncHandleWrite(ctx_);
                        if (ctx_ && want_write_ && !writing_) wait_write();
                      });
}

void HiredisLink::command(std::vector<std::string> argv, std::function<void(const RedisReply&)> done) {
  if (!connected_ || !ctx_) {
    // Posted rather than called, so that the callback never runs inside the caller's own call to
    // command().
    net::post(executor_, [done = std::move(done)] { done(RedisReply{}); });
    return;
  }
  // Separate lengths let arguments hold zero bytes. The pointers into argv need to last only for
  // the call, as hiredis formats the command into its own buffer.
  std::vector<const char*> args;
  std::vector<std::size_t> lens;
  args.reserve(argv.size());
  lens.reserve(argv.size());
  for (const std::string& a : argv) {
    args.push_back(a.data());
    lens.push_back(a.size());
  }
  auto* pending = new Pending{std::move(done)};
  const int rc = redisAsyncCommandArgv(
      ctx_, [](redisAsyncContext* c, void* reply, void* priv) { link_of(c)->on_reply(reply, priv); }, pending,
      static_cast<int>(args.size()), args.data(), lens.data());
  if (rc != REDIS_OK) {
    // hiredis did not take the command and will not call on_reply() for it, so the box is
    // reclaimed here.
    std::unique_ptr<Pending> own(pending);
    net::post(executor_, [done = std::move(own->done)] { done(RedisReply{}); });
    return;
  }
  // Recorded only for accepted commands, so that each reply removes the time of its own command
  // from the front.
  waiting_.push_back(std::chrono::steady_clock::now());
}

void HiredisLink::on_reply(void* reply, void* privdata) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(privdata));
  if (!waiting_.empty()) waiting_.pop_front();
  if (stopped_) return;
  // Answers go to the core after hiredis has returned, never from inside it.
  net::post(executor_, [done = std::move(pending->done), r = convert(static_cast<redisReply*>(reply))] { done(r); });
}

}  // namespace qv::server
