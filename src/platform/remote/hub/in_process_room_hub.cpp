// The in-process hub: queues per connection and direction, handed over in time
// order to the ServerCore and to the games' queues.
#include "platform/remote/hub/in_process_room_hub.h"

#include <algorithm>
#include <limits>
#include <random>
#include <utility>

namespace qv::remote {

// std::function copies its target, so the engine sits behind a shared_ptr: copies of the returned
// function draw from one sequence instead of repeating it. min_ms must not exceed max_ms.
FrameDelayFn seeded_delay(std::uint32_t seed, std::int64_t min_ms, std::int64_t max_ms) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine, min_ms, max_ms] { return std::uniform_int_distribution<std::int64_t>(min_ms, max_ms)(*engine); };
}

InProcessRoomHub::InProcessRoomHub(server::CoreConfig config)
    : own_core_(std::make_unique<server::ServerCore>(std::move(config))), core_(own_core_.get()) {}

InProcessRoomHub::InProcessRoomHub(server::ServerCore& core) : core_(&core) {}

InProcessRoomHub::~InProcessRoomHub() {
  // A borrowed core lives on after the hub, so it is told about the connections it still has open.
  // Nothing the sinks do inserts into or erases from links_, which keeps this iteration valid.
  for (auto& [id, link] : links_)
    if (!link.server_closed) core_->close(id, server::CloseReason::Dropped, now_ms_);
}

std::unique_ptr<RoomTransport> InProcessRoomHub::make_transport(MainThreadQueue& queue, std::string name) {
  return std::make_unique<InProcessTransport>(*this, queue, std::move(name));
}

std::size_t InProcessRoomHub::open_connections() const {
  return static_cast<std::size_t>(
      std::count_if(links_.begin(), links_.end(), [](const auto& entry) { return !entry.second.server_closed; }));
}

InProcessRoomHub::Link* InProcessRoomHub::link_of(const InProcessTransport& t) {
  for (auto& [id, link] : links_)
    if (link.transport == &t) return &link;
  return nullptr;
}

// Queues one item with a handover time that never falls below the previous one in the same
// direction. Sent at 100 with delay 300 it is due at 400; the next, sent at 110 with delay 50,
// would be due at 160 but is raised to 400, and `order` keeps it second. Negative delays count as
// 0.
void InProcessRoomHub::push(Link& link, bool to_server, Item::Kind kind, std::string text) {
  std::int64_t& last = to_server ? link.last_to_server_ms : link.last_to_client_ms;
  const std::int64_t delay = delay_ ? std::max<std::int64_t>(0, delay_()) : 0;
  last = std::max(last, now_ms_ + delay);
  Item item;
  item.kind = kind;
  item.at_ms = last;
  item.order = next_order_++;
  item.text = std::move(text);
  (to_server ? link.to_server : link.to_client).push_back(std::move(item));
}

void InProcessRoomHub::connect(InProcessTransport& t, std::uint64_t generation) {
  ++connect_attempts_;
  // No link is made for a failed connect, so the core hears nothing of it; the closed event goes
  // straight to the client's queue without the hub's delay.
  if (!reachable_) {
    t.deliver(generation, Item::Kind::Closed, "server unreachable");
    return;
  }
  const server::ConnId id = next_id_++;
  Link& link = links_[id];
  link.id = id;
  link.transport = &t;
  link.generation = generation;
  // Queued before the core learns of the connection, so a frame the core sends from within open()
  // lines up behind Opened. The link must exist by then too, since the sink looks it up.
  push(link, false, Item::Kind::Opened, {});
  server::Sink sink;
  // The sinks hold the id and look the link up at each call, because tidy may have erased it by
  // then. A frame for a link that is gone or closed is discarded, yet true is still returned.
  sink.send = [this, id](std::string_view frame) {
    auto it = links_.find(id);
    if (it != links_.end() && !it->second.server_closed) push(it->second, false, Item::Kind::Frame, std::string(frame));
    return true;
  };
  sink.close = [this, id](std::uint16_t code, std::string_view reason) {
    auto it = links_.find(id);
    if (it == links_.end()) return;
    // From here frames from either side are ignored, but those already in to_client are still
    // handed over ahead of the Closed item.
    it->second.server_closed = true;
    push(it->second, false, Item::Kind::Closed,
         "closed by the server: " + std::to_string(code) + " " + std::string(reason));
  };
  core_->open(id, std::move(sink), now_ms_);
}

void InProcessRoomHub::send(InProcessTransport& t, std::string frame) {
  Link* link = link_of(t);
  if (!link || link->server_closed) return;
  push(*link, true, Item::Kind::Frame, std::move(frame));
}

void InProcessRoomHub::close(InProcessTransport& t) {
  Link* link = link_of(t);
  if (!link) return;
  link->transport = nullptr;  // nothing more reaches the client
  link->to_client.clear();
  // The close travels behind the frames already sent, so the core receives those before it sees
  // the goodbye.
  if (!link->server_closed) push(*link, true, Item::Kind::Closed, {});
}

void InProcessRoomHub::forget(InProcessTransport& t) {
  close(t);
  // Compares pointers, not names: when a second transport took the same name, the entry belongs to
  // it and must survive the first one's destruction.
  for (auto it = by_name_.begin(); it != by_name_.end();) {
    if (it->second == &t)
      it = by_name_.erase(it);
    else
      ++it;
  }
}

// Unlike close, nothing in flight survives and the core is told at once. Both flags change before
// the calls that follow them, so a frame the core sends while closing is discarded, and the link
// no longer points at the transport once its Closed event is posted.
void InProcessRoomHub::cut(Link& link, std::string_view cause) {
  link.to_server.clear();
  link.to_client.clear();
  if (!link.server_closed) {
    link.server_closed = true;
    core_->close(link.id, server::CloseReason::Dropped, now_ms_);
  }
  if (InProcessTransport* t = link.transport) {
    link.transport = nullptr;
    t->deliver(link.generation, Item::Kind::Closed, std::string(cause));
  }
}

void InProcessRoomHub::drop(std::string_view name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return;
  if (Link* link = link_of(*it->second)) cut(*link, "connection dropped");
  tidy();
}

void InProcessRoomHub::drop_all() {
  // cut leaves the map alone and tidy erases afterwards; erasing inside this loop would invalidate
  // its iterator.
  for (auto& [id, link] : links_) cut(link, "connection dropped");
  tidy();
}

// A link goes once the server side is closed, the client is detached and both queues are empty.
// Until then it stays, for instance while a Closed item still waits for its time. This erases
// links, so callers must not use a Link reference after it.
void InProcessRoomHub::tidy() {
  for (auto it = links_.begin(); it != links_.end();) {
    const Link& l = it->second;
    if (l.server_closed && !l.transport && l.to_server.empty() && l.to_client.empty())
      it = links_.erase(it);
    else
      ++it;
  }
}

// Each pass performs one step, the earliest due item or one timer run, then looks again, because
// either can queue new items or move the deadline. With now_ms 1000, an item at 400 and a deadline
// at 250, the clock goes to 250 for the timers, to 400 for the item, and ends at 1000. An earlier
// now_ms is raised to the current time.
void InProcessRoomHub::advance_to(std::int64_t now_ms) {
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  now_ms = std::max(now_ms, now_ms_);
  for (int guard = 0; guard < 1000000; ++guard) {
    Link* best = nullptr;
    bool best_to_server = false;
    // Times never decrease within a queue, so comparing the fronts is enough to find the earliest
    // item; equal times fall back to sending order.
    for (auto& [id, link] : links_) {
      for (const bool to_server : {true, false}) {
        const std::deque<Item>& q = to_server ? link.to_server : link.to_client;
        if (q.empty()) continue;
        const Item& front = q.front();
        if (!best) {
          best = &link;
          best_to_server = to_server;
          continue;
        }
        const Item& b = best_to_server ? best->to_server.front() : best->to_client.front();
        if (front.at_ms < b.at_ms || (front.at_ms == b.at_ms && front.order < b.order)) {
          best = &link;
          best_to_server = to_server;
        }
      }
    }
    std::int64_t at = kNever;
    if (best) at = (best_to_server ? best->to_server.front() : best->to_client.front()).at_ms;
    if (at > now_ms) at = kNever;
    // A connection here has no pings: each is alive until it is handed over.
    const std::int64_t alive_at = std::min(at, now_ms);
    for (auto& [id, link] : links_)
      if (!link.server_closed) core_->alive(id, alive_at);
    const std::int64_t deadline = core_->next_deadline_ms();
    // The deadline must be strictly earlier to go first: at equal times the item is handed over
    // before the timers run, so a frame arriving exactly at a deadline still counts.
    if (deadline <= now_ms && deadline < at) {
      now_ms_ = std::max(now_ms_, deadline);
      core_->advance(now_ms_);
      tidy();
      continue;
    }
    if (at == kNever) break;
    now_ms_ = std::max(now_ms_, at);
    std::deque<Item>& q = best_to_server ? best->to_server : best->to_client;
    // Taken out of the queue before the core runs, since receive may push onto this link's queues
    // through the sink.
    Item item = std::move(q.front());
    q.pop_front();
    Link& link = *best;
    if (best_to_server) {
      if (item.kind == Item::Kind::Frame && !link.server_closed) {
        core_->receive(link.id, item.text, now_ms_);
      } else if (item.kind == Item::Kind::Closed && !link.server_closed) {
        link.server_closed = true;
        core_->close(link.id, server::CloseReason::Bye, now_ms_);
      }
    } else if (InProcessTransport* t = link.transport) {
      if (item.kind == Item::Kind::Closed) link.transport = nullptr;
      t->deliver(link.generation, item.kind, std::move(item.text));
    }
    tidy();
  }
  // The clock reaches now_ms even when nothing was due, so the next push is timed from there.
  now_ms_ = now_ms;
  core_->advance(now_ms_);
  tidy();
}

// --- the client end ----------------------------------------------------------------

InProcessTransport::InProcessTransport(InProcessRoomHub& hub, MainThreadQueue& queue, std::string name)
    : hub_(hub), queue_(queue), name_(std::move(name)) {
  hub_.by_name_[name_] = this;
}

InProcessTransport::~InProcessTransport() { hub_.forget(*this); }

void InProcessTransport::connect(std::string_view /*address*/, Events events) {
  // Detaches any former connection first. The number from connections_ is not reused, so events
  // still queued for the old connection fail the generation check in deliver.
  close();
  events_ = std::move(events);
  generation_ = ++connections_;
  hub_.connect(*this, generation_);
}

void InProcessTransport::send(std::string frame) {
  // Frames sent before the Opened event has run on the queue are dropped, not held back.
  if (!open_) return;
  hub_.send(*this, std::move(frame));
}

void InProcessTransport::close() {
  if (generation_ == 0) return;
  hub_.close(*this);
  generation_ = 0;
  open_ = false;
}

void InProcessTransport::deliver(std::uint64_t generation, InProcessRoomHub::Item::Kind kind, std::string text) {
  // The posted task may outlive the transport. Its weak_ptr expires with alive_, and that test
  // must come first because the others read members through `this`.
  std::weak_ptr<char> alive = alive_;
  queue_.post([this, alive, generation, kind, text = std::move(text)] {
    if (alive.expired() || generation != generation_ || generation == 0) return;
    using Kind = InProcessRoomHub::Item::Kind;
    // Copies: a handler may connect again and replace `events_` while it runs.
    if (kind == Kind::Opened) {
      open_ = true;
      if (auto fn = events_.opened) fn();
    } else if (kind == Kind::Frame) {
      if (auto fn = events_.frame) fn(text);
    } else {
      // Reset before the handler runs, so a handler that connects again does not have its new
      // generation overwritten.
      open_ = false;
      generation_ = 0;
      if (auto fn = events_.closed) fn(text);
    }
  });
}

}  // namespace qv::remote
