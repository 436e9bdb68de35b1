// Helpers for the record tests: a data folder that outlives one TestGame (a
// second game on the same folder is the player starting the app again), and
// direct access to the save file.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "common/context.h"
#include "record/data_manager.h"
#include "support/test_game.h"

namespace qv::test {

class DataDir {
 public:
  DataDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("quorvane-record-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~DataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path save_file() const { return path_ / "playerData.json"; }

  void write_save(const std::string& text) const {
    std::ofstream out(save_file(), std::ios::binary);
    out << text;
  }
  std::string read_save() const {
    std::ifstream in(save_file(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool save_exists() const { return std::filesystem::exists(save_file()); }

  TestGameOptions options() const {
    TestGameOptions o;
    o.data_dir = path_;
    return o;
  }

 private:
  std::filesystem::path path_;
};

inline DataManager& Data(TestGame& game) { return game.ctx().data_manager(); }

}  // namespace qv::test
