// A certificate or key the server cannot use stops it with one line that names
// the file and the reason, never OpenSSL's bare "asio.ssl error".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "server/net/net_server.h"
#include "temp_dir.h"

namespace qv::server::testing {
namespace {

// Each test gets a fresh folder from SetUp: one good pair, a key from another pair, and files that
// cannot serve as PEM. refusal() then tries to start a server with two of those paths and hands
// back what it logged.
class TlsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two key pairs: a certificate with its own key, and a key of another pair.
    const std::string d = dir_.path().string();
    // The && makes the command fail if either openssl call fails, so the check on std::system
    // covers both. -nodes leaves the key unencrypted, so no passphrase is needed to load it.
    const std::string make =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost "
        "-keyout " +
        d + "/key.pem -out " + d +
        "/cert.pem >/dev/null 2>&1 && "
        "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out " +
        d + "/other-key.pem 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make the test certificate";
    std::ofstream(dir_.path() / "garbage.pem") << "not a certificate\n";
    std::ofstream(dir_.path() / "a-file") << "x";
    std::ofstream{dir_.path() / "empty.pem"};
  }

  /// The lines the server logged when it refused to start; empty when it started.
  std::vector<std::string> refusal(const std::string& cert, const std::string& key) {
    NetOptions options;
    // Port 0 lets the system pick a free port, so the pair that does start cannot collide with
    // another listener.
    options.port = 0;
    options.tls_cert = cert;
    options.tls_key = key;
    std::vector<std::string> lines;
    // lines is declared before server and so destroyed after it; the reference the log callback
    // holds stays valid while a started server shuts down.
    auto server = NetServer::create(options, [&lines](LogLevel, std::string_view line) { lines.emplace_back(line); });
    if (server) return {};
    return lines;
  }

  std::string file(const std::string& name) const { return (dir_.path() / name).string(); }

  TempDir dir_;
};

TEST_F(TlsFiles, EachProblemNamesTheFileAndTheReason) {
  struct Case {
    const char* what;
    std::string cert, key;
    std::string named;  ///< the file the line must name
    // Matched as a substring. The "key not PEM" case gives only the file name and colon, so it
    // leaves the wording of that reason open.
    const char* reason;
  } cases[] = {
      {"missing certificate", file("missing.pem"), file("key.pem"), file("missing.pem"), "No such file or directory"},
      {"certificate below a file", file("a-file") + "/cert.pem", file("key.pem"), file("a-file") + "/cert.pem",
       "Not a directory"},
      {"certificate is a folder", dir_.path().string(), file("key.pem"), dir_.path().string(), "Is a directory"},
      {"empty certificate", file("empty.pem"), file("key.pem"), file("empty.pem"), "the file is empty"},
      {"certificate not PEM", file("garbage.pem"), file("key.pem"), file("garbage.pem"), "no start line"},
      {"missing key", file("cert.pem"), file("missing-key.pem"), file("missing-key.pem"), "No such file or directory"},
      {"key not PEM", file("cert.pem"), file("garbage.pem"), file("garbage.pem"), "garbage.pem: "},
      {"key of another certificate", file("cert.pem"), file("other-key.pem"), file("other-key.pem"),
       "key values mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> lines = refusal(c.cert, c.key);
    ASSERT_EQ(lines.size(), 1u) << "the server started, or said more than one line";
    const std::string& line = lines[0];
    // rfind(text, 0) == 0 is a prefix test. The expected prefix follows from which path is named:
    // for "missing key" the named file is missing-key.pem, not the certificate, so the line must
    // speak of the key.
    EXPECT_EQ(line.rfind(c.cert == c.named ? "cannot load the TLS certificate " : "cannot load the TLS key ", 0), 0u)
        << line;
    EXPECT_NE(line.find(c.named + ": "), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_EQ(line.find("asio.ssl error"), std::string::npos) << line;
  }
  // The control case: without it, a server that refused every pair for some other reason could
  // still look right above.
  EXPECT_TRUE(refusal(file("cert.pem"), file("key.pem")).empty()) << "the good pair was refused";
}

TEST_F(TlsFiles, AKeyOnlyRootMayReadIsSaidSo) {
  // Root bypasses the mode bits, so chmod 0 would not make the key unreadable.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ::chmod(file("key.pem").c_str(), 0);
  const std::vector<std::string> lines = refusal(file("cert.pem"), file("key.pem"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(file("key.pem") + ": Permission denied"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace qv::server::testing
