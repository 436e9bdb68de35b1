// The settings file and the command line's --set on any text: each line is
// applied or refused with a message, and only values of a known key's form are kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "platform/log.h"

namespace {

class QuietLog final : public qv::Log {
 public:
  void write(qv::LogLevel, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  QuietLog log;
  qv::Config file_config;
  file_config.load_text(text, "fuzz.conf", log);

  // The same lines as --set arguments.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (const qv::SettingProblem& p : qv::check_settings(lines))
    if (p.message().empty()) std::abort();

  qv::Config cli_config;
  for (const std::string& line : lines) {
    if (cli_config.set_line(line)) continue;
    // An applied line is key=value.
    const auto eq = line.find('=');
    if (eq == std::string::npos) std::abort();
  }
  // Only keys of the table get in, and a kept value is applied again as it stands.
  for (const qv::Config* c : {&file_config, &cli_config}) {
    for (const auto& [key, value] : c->values) {
      if (qv::find_setting(key) == nullptr) std::abort();
      qv::Config again;
      if (again.set(key, value)) std::abort();
    }
  }
  return 0;
}
