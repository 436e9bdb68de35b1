// One metric in the Prometheus text format that /metrics serves: its help and
// type lines, then its value. The room core and the room directory both write them.
#pragma once

#include <cstdint>
#include <string>

namespace qv::server {

inline void AppendMetric(std::string& out, const char* name, const char* type, const char* help, std::uint64_t value) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
  out += name;
  out += ' ';
  out += std::to_string(value);
  out += '\n';
}

}  // namespace qv::server
