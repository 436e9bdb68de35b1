// The node's connection to Redis: hiredis's asynchronous client driven by the
// node's own Asio loop (hiredis 0.14 has no Asio adapter; this is it). Nothing
// blocks: the socket is watched with async_wait and hiredis reads or writes when
// it is ready. Replies are posted to the given executor (the core's strand), never
// run inside hiredis. A lost connection is retried every `retry_ms`; a Redis that
// stops answering (the oldest command waits past `answer_ms`) is disconnected, so
// every waiting command is answered Disconnected and the players hear a refusal.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "server/rooms/log_fn.h"
#include "server/rooms/redis_link.h"

struct redisAsyncContext;

namespace qv::server {

class HiredisLink final : public RedisLink {
 public:
  using Executor = boost::asio::strand<boost::asio::io_context::executor_type>;

  HiredisLink(Executor executor, std::string host, std::uint16_t port, LogFn log, std::int64_t retry_ms = 500,
              std::int64_t answer_ms = 2000);
  ~HiredisLink() override;
  HiredisLink(const HiredisLink&) = delete;
  HiredisLink& operator=(const HiredisLink&) = delete;

  /// Starts connecting (call on the executor).
  void start();
  /// Drops the connection for good; pending commands are answered Disconnected.
  void stop();

  bool connected() const override { return connected_; }
  void command(std::vector<std::string> argv, std::function<void(const RedisReply&)> done) override;

  // hiredis's hooks (C callbacks reach the link through these)
  void on_connect(int status);
  void on_disconnect(int status, const char* error);
  void on_reply(void* reply, void* privdata);
  void add_read();
  void del_read() { want_read_ = false; }
  void add_write();
  void del_write() { want_write_ = false; }
  void cleanup();

 private:
  void connect();
  void schedule_retry();
  void wait_read();
  void wait_write();
  void watch_answers();

  Executor executor_;
  std::string host_;
  std::uint16_t port_;
  LogFn log_;
  std::int64_t retry_ms_;
  std::int64_t answer_ms_;
  redisAsyncContext* ctx_ = nullptr;
  /// When each command still waiting for its answer was sent (Redis answers in order).
  std::deque<std::chrono::steady_clock::time_point> waiting_;
  std::unique_ptr<boost::asio::posix::stream_descriptor> socket_;
  boost::asio::steady_timer retry_;
  boost::asio::steady_timer watchdog_;
  bool connected_ = false;
  bool stopped_ = false;
  bool want_read_ = false;
  bool want_write_ = false;
  bool reading_ = false;  ///< an async_wait for reading is pending
  bool writing_ = false;
  bool report_down_ = true;  ///< one log line per outage
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace qv::server
