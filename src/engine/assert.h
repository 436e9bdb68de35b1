// QV_ASSERT: a check for a programmer's error (a scene reference the builder
// forgot, a node made its own ancestor, a scene registered twice), never for
// bad input or a failing service, which are logged and handled where they
// happen.
//
// The check is always compiled in: the release test programs link the same
// libraries as the game. A failed check is reported as one error line through
// the newest live AssertReporter (the App's log; standard error when there is
// none), and then, when aborting is on, the program aborts. The test programs
// and the sanitizer build turn aborting on, so a misuse fails the run; in the
// game it is logged and the game goes on, so the code after a check must still
// be safe: QV_ASSERT yields the condition, for `if (!QV_ASSERT(x)) return;`.
//
//   QV_ASSERT(YellowPin);
//   if (!QV_ASSERT(&new_parent != this, "a node cannot be its own parent")) return;
//
// Kept light (only <initializer_list>): nearly every engine file includes it.
#pragma once

#include <initializer_list>

namespace qv {

/// Reports a failed check (`condition` as written, where, and an optional
/// `message`), then aborts when aborting is on.
void assert_failed(const char* condition, const char* file, int line, const char* message = nullptr);

/// QV_ASSERT's body: reports when `holds` is false, and gives it back.
inline bool assert_holds(bool holds, const char* condition, const char* file, int line, const char* message = nullptr) {
  if (!holds) assert_failed(condition, file, line, message);
  return holds;
}

/// True when every check of the list held. Each one runs and reports, in
/// order (a braced list is evaluated left to right), where `&&` would stop at
/// the first that failed: `all_held({QV_ASSERT(a), QV_ASSERT(b)})`.
inline bool all_held(std::initializer_list<bool> checks) {
  for (bool held : checks)
    if (!held) return false;
  return true;
}

/// Whether a failed check aborts the program. Off in the game; on in the
/// sanitizer build from the start, and in the test programs once their main
/// turns it on. Returns the previous setting.
bool set_assert_aborts(bool on);
bool assert_aborts();

/// While one lives, failed checks are written through `report(context, line)`,
/// `line` being the whole report without a newline. The newest live reporter
/// gets them; reporters may end in any order. Whoever makes one keeps
/// `context` alive as long as the reporter.
class AssertReporter {
 public:
  using Report = void (*)(void* context, const char* line);
  AssertReporter(Report report, void* context);
  ~AssertReporter();
  AssertReporter(const AssertReporter&) = delete;
  AssertReporter& operator=(const AssertReporter&) = delete;

 private:
  friend void assert_failed(const char*, const char*, int, const char*);
  Report report_;
  void* context_;
};

}  // namespace qv

#define QV_ASSERT(condition, ...) \
  ::qv::assert_holds(static_cast<bool>(condition), #condition, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
