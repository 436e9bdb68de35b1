// Recording fakes of the platform services that a test cannot use for real.
// Each remembers what it was asked, in order, for the test to check.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/open_url.h"
#include "platform/reachability.h"
#include "platform/share.h"
#include "platform/toast.h"
#include "platform/vibration.h"

namespace qv::test {

class RecordingLog final : public Log {
 public:
  void write(LogLevel level, std::string_view line) override { lines.push_back({level, std::string(line)}); }
  /// True when some line contains `needle`.
  bool contains(std::string_view needle) const {
    for (const auto& l : lines)
      if (l.text.find(needle) != std::string::npos) return true;
    return false;
  }
  struct Line {
    LogLevel level;
    std::string text;
  };
  std::vector<Line> lines;
};

class RecordingToast final : public Toast {
 public:
  void show(std::string_view text, ToastLength length) override { shown.push_back({std::string(text), length}); }
  struct Shown {
    std::string text;
    ToastLength length;
  };
  std::vector<Shown> shown;
};

class RecordingAnalytics final : public Analytics {
 public:
  void log_event(std::string_view name) override { events.emplace_back(name); }
  std::vector<std::string> events;
};

class SwitchableReachability final : public Reachability {
 public:
  bool is_reachable() override { return online; }
  bool online = true;
};

class RecordingVibrator final : public Vibrator {
 public:
  void vibrate(std::int64_t ms) override { buzzes.push_back(ms); }
  std::vector<std::int64_t> buzzes;
};

class RecordingShare final : public Share {
 public:
  void share_text(const ShareRequest& r) override {
    shared.push_back({std::string(r.subject), std::string(r.title), std::string(r.text), std::string(r.chooser_title)});
  }
  struct Shared {
    std::string subject, title, text, chooser_title;
  };
  std::vector<Shared> shared;
};

class RecordingOpenUrl final : public OpenUrl {
 public:
  bool open(std::string_view url) override {
    opened.emplace_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

/// Audio that plays nothing and records every play request of every source.
class RecordingAudio final : public AudioDevice {
 public:
  struct Play {
    int source;  ///< index of the source in creation order
    std::string clip;
    bool loop;
  };
  std::unique_ptr<AudioSource> make_source() override;
  std::vector<Play> plays;
  int sources_made = 0;
  /// Clips played so far by any source, in order.
  std::vector<std::string> clips() const {
    std::vector<std::string> out;
    for (const auto& p : plays) out.push_back(p.clip);
    return out;
  }
};

}  // namespace qv::test
