#include "server/net/process_metrics.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace qv::server {

namespace {

void append(std::string& out, const char* name, const char* type, const char* help, const std::string& value) {
  out +=
      std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " + value + "\n";
}

/// Seconds to the microsecond, which is what the clocks behind them give.
std::string seconds(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

/// The fields of /proc/self/stat after the command name (which may hold spaces):
/// fields[0] is the state (field 3 of proc(5)).
std::vector<std::string> self_stat_fields() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream rest(line.substr(close + 1));
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

/// The machine's boot time, seconds since the epoch (the `btime` line of /proc/stat); 0 when unknown.
double boot_time_s() {
  std::ifstream in("/proc/stat");
  for (std::string key; in >> key;) {
    if (key == "btime") {
      double t = 0;
      in >> t;
      return t;
    }
    in.ignore(1 << 20, '\n');
  }
  return 0;
}

}  // namespace

std::string render_process_metrics() {
  std::string out;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    const double cpu_s = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    append(out, "process_cpu_seconds_total", "counter", "User and system CPU time spent in seconds.", seconds(cpu_s));
  }
  const long page_bytes = sysconf(_SC_PAGESIZE);
  const std::vector<std::string> stat = self_stat_fields();
  // proc(5): vsize is field 23 and rss field 24 (in pages), starttime field 22 (in clock ticks since boot).
  if (stat.size() > 21 && page_bytes > 0) {
    append(out, "process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.", stat[20]);
    append(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.",
           std::to_string(std::stoll(stat[21]) * page_bytes));
    const long ticks = sysconf(_SC_CLK_TCK);
    const double boot_s = boot_time_s();
    if (ticks > 0 && boot_s > 0)
      append(out, "process_start_time_seconds", "gauge", "Start time of the process since unix epoch in seconds.",
             seconds(boot_s + std::stod(stat[19]) / static_cast<double>(ticks)));
  }
  std::error_code ec;
  std::size_t fds = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) ++fds;
  // The iterator's own descriptor is counted while it is open: leave it out.
  if (!ec && fds > 0)
    append(out, "process_open_fds", "gauge", "Number of open file descriptors.", std::to_string(fds - 1));
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    append(out, "process_max_fds", "gauge", "Maximum number of open file descriptors.", std::to_string(files.rlim_cur));
  return out;
}

std::string render_build_info(std::string_view version) {
  std::string escaped;
  for (const char c : version) {
    if (c == '\\' || c == '"') escaped += '\\';
    if (c == '\n') {
      escaped += "\\n";
      continue;
    }
    escaped += c;
  }
  return "# HELP qv_build_info The build of this server (always 1).\n# TYPE qv_build_info "
         "gauge\nqv_build_info{version=\"" +
         escaped + "\"} 1\n";
}

}  // namespace qv::server
