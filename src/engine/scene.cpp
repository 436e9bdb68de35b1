/*
 * Builds a scene's root node, named after the scene, or "Scene3" for an unnamed scene number 3.
 */
#include "engine/scene.h"

#include "engine/engine.h"

namespace qv {

Scene::Scene(Engine& engine, int number, std::string name) : engine_(&engine), number_(number), name_(std::move(name)) {
  root_ = std::make_unique<Node>(engine, *this, name_.empty() ? "Scene" + std::to_string(number) : name_);
}

Scene::~Scene() = default;

}  // namespace qv
