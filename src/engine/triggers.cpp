#include "engine/triggers.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace qv {

void TriggerWorld::add(Node& node) {
  TriggerArea* t = node.trigger();
  if (!t) return;
  if (t->body) {
    bodies_.push_back(&node);
  } else if (t->is_static) {
    static_areas_.push_back(&node);
    grid_dirty_ = true;
  } else {
    moving_areas_.push_back(&node);
  }
}

void TriggerWorld::remove(Node& node) {
  auto drop = [&](std::vector<Node*>& list) { std::erase(list, &node); };
  drop(bodies_);
  const auto before = static_areas_.size();
  drop(static_areas_);
  if (static_areas_.size() != before) grid_dirty_ = true;
  drop(moving_areas_);
  std::erase_if(contacts_, [&](const Contact& c) { return c.body == &node || c.area == &node; });
}

TriggerWorld::Box TriggerWorld::box_of(const Node& node) {
  const Vec2 p = node.world_position();
  const Vec2 s = node.world_scale();
  const Vec2 h = node.trigger()->half_extents;
  const float hx = std::abs(h.x * s.x);
  const float hy = std::abs(h.y * s.y);
  return {p.x - hx, p.y - hy, p.x + hx, p.y + hy};
}

bool TriggerWorld::overlaps(const Box& a, const Box& b) {
  // Strict: a body shrunk to nothing touches nothing.
  return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y &&
         a.max_x > a.min_x && a.max_y > a.min_y;
}

void TriggerWorld::rebuild_grid() {
  grid_.clear();
  static_boxes_.clear();
  float largest = 1;
  for (Node* n : static_areas_) {
    static_boxes_.push_back(box_of(*n));
    const Box& b = static_boxes_.back();
    largest = std::max({largest, b.max_x - b.min_x, b.max_y - b.min_y});
  }
  cell_size_ = largest;
  for (std::uint32_t i = 0; i < static_boxes_.size(); ++i) {
    const Box& b = static_boxes_[i];
    const int x0 = static_cast<int>(std::floor(b.min_x / cell_size_));
    const int x1 = static_cast<int>(std::floor(b.max_x / cell_size_));
    const int y0 = static_cast<int>(std::floor(b.min_y / cell_size_));
    const int y1 = static_cast<int>(std::floor(b.max_y / cell_size_));
    for (int cx = x0; cx <= x1; ++cx)
      for (int cy = y0; cy <= y1; ++cy) grid_[cell_key(cx, cy)].push_back(i);
  }
  stamp_.assign(static_areas_.size(), 0);
  grid_dirty_ = false;
}

void TriggerWorld::advance(double game_dt_s) {
  accumulator_s_ += game_dt_s;
  while (accumulator_s_ >= kStep_s - 1e-9) {
    accumulator_s_ -= kStep_s;
    step();
  }
}

void TriggerWorld::test_pair(Node* body, const Box& body_box, Node* area, const Box& area_box) {
  if (!area->active_in_hierarchy() || !overlaps(body_box, area_box)) return;
  for (Contact& c : contacts_) {
    if (c.body == body && c.area == area) {
      if (!c.seen) events_.push_back({EventKind::Stay, body, area});
      c.seen = true;
      return;
    }
  }
  contacts_.push_back({body, area, true});
  events_.push_back({EventKind::Enter, body, area});
}

void TriggerWorld::reclassify() {
  // add() runs inside Node::add_trigger, before the caller can set `is_static`
  // (or change `body`) on the part it gets back: sort the lists again whenever
  // a flag no longer matches the list its node is in.
  auto kind_of = [](const Node* n) {
    const TriggerArea* t = n->trigger();
    return t->body ? 0 : (t->is_static ? 1 : 2);
  };
  std::vector<Node*>* lists[] = {&bodies_, &static_areas_, &moving_areas_};
  bool stale = false;
  for (int k = 0; k < 3 && !stale; ++k)
    for (const Node* n : *lists[k])
      if (kind_of(n) != k) {
        stale = true;
        break;
      }
  if (!stale) return;
  std::vector<Node*> all;
  for (auto* list : lists) {
    all.insert(all.end(), list->begin(), list->end());
    list->clear();
  }
  for (Node* n : all) lists[kind_of(n)]->push_back(n);
  grid_dirty_ = true;
}

void TriggerWorld::step() {
  reclassify();
  if (grid_dirty_) rebuild_grid();
  events_.clear();
  for (Contact& c : contacts_) c.seen = false;

  for (Node* body : bodies_) {
    if (!body->active_in_hierarchy()) continue;
    const Box bb = box_of(*body);
    ++query_;
    const int x0 = static_cast<int>(std::floor(bb.min_x / cell_size_));
    const int x1 = static_cast<int>(std::floor(bb.max_x / cell_size_));
    const int y0 = static_cast<int>(std::floor(bb.min_y / cell_size_));
    const int y1 = static_cast<int>(std::floor(bb.max_y / cell_size_));
    for (int cx = x0; cx <= x1; ++cx) {
      for (int cy = y0; cy <= y1; ++cy) {
        auto it = grid_.find(cell_key(cx, cy));
        if (it == grid_.end()) continue;
        for (std::uint32_t i : it->second) {
          if (stamp_[i] == query_) continue;  // an area spanning two cells is tested once
          stamp_[i] = query_;
          test_pair(body, bb, static_areas_[i], static_boxes_[i]);
        }
      }
    }
    for (Node* area : moving_areas_) test_pair(body, bb, area, box_of(*area));
  }

  // Stays first collected in discovery order; put enters before stays, leaves last.
  std::stable_partition(events_.begin(), events_.end(), [](const Event& e) { return e.kind == EventKind::Enter; });
  for (const Contact& c : contacts_)
    if (!c.seen) events_.push_back({EventKind::Exit, c.body, c.area});
  std::erase_if(contacts_, [](const Contact& c) { return !c.seen; });

  for (std::size_t i = 0; i < events_.size(); ++i) {
    const Event e = events_[i];
    TriggerArea* area = e.area->trigger();
    TriggerArea* body = e.body->trigger();
    if (!area || !body) continue;
    switch (e.kind) {
      case EventKind::Enter:
        if (area->on_enter) area->on_enter(*e.body);
        if (body->on_enter) body->on_enter(*e.area);
        break;
      case EventKind::Stay:
        if (area->on_stay) area->on_stay(*e.body);
        if (body->on_stay) body->on_stay(*e.area);
        break;
      case EventKind::Exit:
        if (area->on_exit) area->on_exit(*e.body);
        if (body->on_exit) body->on_exit(*e.area);
        break;
    }
  }
}

}  // namespace qv
