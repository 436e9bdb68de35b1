// The standard process_* series of /metrics (what every Prometheus client library
// exports, so that dashboards made for them work here) and the build-info series.
// Read from /proc at each scrape; a value the system does not give is left out.
#pragma once

#include <string>
#include <string_view>

namespace qv::server {

/// process_cpu_seconds_total, process_resident_memory_bytes, process_virtual_memory_bytes,
/// process_open_fds, process_max_fds and process_start_time_seconds, in the text format.
std::string render_process_metrics();

/// qv_build_info{version="..."} 1: which build answers, for a dashboard to show or a
/// rollout to follow.
std::string render_build_info(std::string_view version);

}  // namespace qv::server
