#include "engine/assert.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

namespace {

// The switch and the reporters belong to the process, not to one App: a
// failed check has to reach someone from code that knows no App (a routine's
// frame, a node), and two Apps in one process (the realtime tests) each keep
// their own reporter alive for as long as they live.
bool aborts_from_start() {
#ifdef QV_SANITIZED_BUILD
  return true;
#else
  // For the programs the tests run whole (the game headless, the simulator).
  const char* env = std::getenv("QV_ASSERT_ABORT");
  return env && *env && std::strcmp(env, "0") != 0;
#endif
}

std::atomic<bool>& aborts() {
  static std::atomic<bool> on{aborts_from_start()};
  return on;
}

struct Reporters {
  std::recursive_mutex mutex;  // a report may itself fail a check
  std::vector<AssertReporter*> live;
};

Reporters& reporters() {
  static Reporters r;
  return r;
}

/// "engine/node.cpp" out of a full path: enough to find the line.
const char* short_path(const char* file) {
  const char* last = nullptr;
  const char* before_last = nullptr;
  for (const char* p = file; *p; ++p) {
    if (*p == '/' || *p == '\\') {
      before_last = last;
      last = p;
    }
  }
  return before_last ? before_last + 1 : (last ? last + 1 : file);
}

}  // namespace

bool set_assert_aborts(bool on) { return aborts().exchange(on); }
bool assert_aborts() { return aborts().load(); }

AssertReporter::AssertReporter(Report report, void* context) : report_(report), context_(context) {
  Reporters& r = reporters();
  std::lock_guard lock(r.mutex);
  r.live.push_back(this);
}

AssertReporter::~AssertReporter() {
  Reporters& r = reporters();
  std::lock_guard lock(r.mutex);
  r.live.erase(std::remove(r.live.begin(), r.live.end(), this), r.live.end());
}

void assert_failed(const char* condition, const char* file, int line, const char* message) {
  std::string text = "programming error at ";
  text += short_path(file);
  text += ':';
  text += std::to_string(line);
  text += ": ";
  if (message && *message) {
    text += message;
    text += " (";
    text += condition;
    text += ')';
  } else {
    text += "QV_ASSERT(";
    text += condition;
    text += ") failed";
  }
  const bool abort_now = assert_aborts();
  bool reported = false;
  {
    Reporters& r = reporters();
    std::lock_guard lock(r.mutex);
    if (!r.live.empty()) {
      AssertReporter* newest = r.live.back();
      newest->report_(newest->context_, text.c_str());
      reported = true;
    }
  }
  // Without a reporter, or about to abort (a test's log may only keep lines in
  // memory), the line goes to standard error, where a dying run still shows it.
  if (!reported || abort_now) std::fprintf(stderr, "[error] %s\n", text.c_str());
  if (abort_now) {
    std::fflush(stderr);
    std::abort();
  }
}

}  // namespace qv
