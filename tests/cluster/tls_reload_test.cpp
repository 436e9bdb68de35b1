// A renewed certificate without a restart: the server is started with TLS, the
// certificate and key files are replaced, and SIGHUP makes new connections see
// the new certificate while a connection opened before (and its room) goes on.
// A reload that cannot load the files keeps the certificate in use and says why.
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "cluster.h"

namespace qv::cluster {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Makes a self-signed certificate for localhost; false when openssl failed.
bool make_certificate(const std::string& cert, const std::string& key, const std::string& cn) {
  Child openssl = spawn({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=" + cn,
                         "-addext", "subjectAltName=DNS:localhost", "-keyout", key, "-out", cert},
                        true);
  openssl.wait();
  return fs::exists(cert) && fs::exists(key);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

/// The subject's common name of `x509`.
std::string common_name(X509* x509) {
  if (!x509) return {};
  char cn[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(x509), NID_commonName, cn, sizeof cn);
  return cn;
}

/// One TLS connection speaking WebSocket text frames, with blocking reads bounded by a timeout.
/// It checks no certificate: the test looks at the one it got.
class TlsWs {
 public:
  static std::unique_ptr<TlsWs> open(std::uint16_t port) {
    std::unique_ptr<TlsWs> c(new TlsWs);
    c->fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval tv{5, 0};
    setsockopt(c->fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(c->fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return nullptr;
    c->ctx_ = SSL_CTX_new(TLS_client_method());
    c->ssl_ = SSL_new(c->ctx_);
    SSL_set_fd(c->ssl_, c->fd_);
    SSL_set_tlsext_host_name(c->ssl_, "localhost");
    if (SSL_connect(c->ssl_) != 1) return nullptr;
    const std::string req =
        "GET / HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (SSL_write(c->ssl_, req.data(), static_cast<int>(req.size())) <= 0) return nullptr;
    while (c->in_.find("\r\n\r\n") == std::string::npos)
      if (!c->fill()) return nullptr;
    if (c->in_.rfind("HTTP/1.1 101", 0) != 0) return nullptr;
    c->in_.erase(0, c->in_.find("\r\n\r\n") + 4);
    return c;
  }
  ~TlsWs() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) close(fd_);
  }

  /// The common name of the certificate the server showed.
  std::string peer_name() const {
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
    X509* peer = SSL_get1_peer_certificate(ssl_);
#else
    X509* peer = SSL_get_peer_certificate(ssl_);
#endif
    std::string cn = common_name(peer);
    X509_free(peer);
    return cn;
  }

  bool send_text(const std::string& text) {
    std::string frame;
    frame += static_cast<char>(0x81);
    if (text.size() < 126) {
      frame += static_cast<char>(0x80 | text.size());
    } else {
      frame += static_cast<char>(0x80 | 126);
      frame += static_cast<char>(text.size() >> 8);
      frame += static_cast<char>(text.size() & 0xFF);
    }
    frame.append(4, '\0');  // a zero mask leaves the payload as it is
    frame += text;
    return SSL_write(ssl_, frame.data(), static_cast<int>(frame.size())) > 0;
  }

  /// The next text message that holds `needle`, reading up to a few seconds; nullopt on none.
  std::optional<std::string> await(const std::string& needle) {
    for (;;) {
      while (in_.size() >= 2) {
        const auto* p = reinterpret_cast<const unsigned char*>(in_.data());
        std::size_t len = p[1] & 0x7F;
        std::size_t head = 2;
        if (len == 126) {
          if (in_.size() < 4) break;
          len = (std::size_t{p[2]} << 8) | p[3];
          head = 4;
        }
        if (in_.size() < head + len) break;
        std::string payload = in_.substr(head, len);
        const int opcode = p[0] & 0x0F;
        in_.erase(0, head + len);
        if (opcode == 0x8) return std::nullopt;
        if (opcode == 0x1 && payload.find(needle) != std::string::npos) return payload;
      }
      if (!fill()) return std::nullopt;
    }
  }

 private:
  TlsWs() = default;
  bool fill() {
    char buf[4096];
    const int n = SSL_read(ssl_, buf, sizeof buf);
    if (n <= 0) return false;
    in_.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string in_;
};

class TlsReload : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qv-tls-reload-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    cert_ = dir_ + "/cert.pem";
    key_ = dir_ + "/key.pem";
    log_ = dir_ + "/server.log";
    ASSERT_TRUE(make_certificate(cert_, key_, "first")) << "needs the openssl package";
    const std::uint16_t port = free_port();
    // Through a shell, so that the server's log lands in a file the test reads.
    server_ = spawn({"sh", "-c", std::string("exec \"$0\" \"$@\" 2>") + log_, QV_SERVER_BIN, "--listen",
                     "127.0.0.1:" + std::to_string(port), "--tls-cert", cert_, "--tls-key", key_, "--no-services"});
    const std::string line = server_.read_line(10000);
    ASSERT_EQ(line.rfind("listening on ", 0), 0u) << line << read_file(log_);
    port_ = port;
  }
  void TearDown() override {
    server_.stop(SIGKILL);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  /// Replaces the served files as a renewal does: written beside, then renamed over.
  void renew(const std::string& cn) {
    ASSERT_TRUE(make_certificate(dir_ + "/new-cert.pem", dir_ + "/new-key.pem", cn));
    fs::rename(dir_ + "/new-key.pem", key_);
    fs::rename(dir_ + "/new-cert.pem", cert_);
  }

  /// After SIGHUP: the name a new connection sees once it is not `before` (or `before` when
  /// it never changes within a few seconds: a reload that was refused).
  std::string name_after_reload(const std::string& before) {
    const auto limit = Clock::now() + std::chrono::seconds(3);
    std::string seen;
    do {
      auto probe = TlsWs::open(port_);
      seen = probe ? probe->peer_name() : "(no connection)";
      if (seen != before) return seen;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < limit);
    return seen;
  }

  std::string dir_, cert_, key_, log_;
  std::uint16_t port_ = 0;
  Child server_;
};

TEST_F(TlsReload, SighupServesTheRenewedCertificateAndKeepsOpenConnectionsAndRooms) {
  auto ann = TlsWs::open(port_);
  ASSERT_TRUE(ann);
  EXPECT_EQ(ann->peer_name(), "first");
  ann->send_text(R"({"t":"hello","app_version":"1.0","user_id":"ann"})");
  ASSERT_TRUE(ann->await("\"welcome\""));
  ann->send_text(R"({"t":"create","room":"5300001","options":{"max_players":2}})");
  ASSERT_TRUE(ann->await("\"joined\""));

  renew("second");
  server_.signal(SIGHUP);
  EXPECT_EQ(name_after_reload("first"), "second") << read_file(log_);

  // The new certificate's client meets the old connection in the room it kept.
  auto bob = TlsWs::open(port_);
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->peer_name(), "second");
  bob->send_text(R"({"t":"hello","app_version":"1.0","user_id":"bob"})");
  ASSERT_TRUE(bob->await("\"welcome\""));
  bob->send_text(R"({"t":"join","room":"5300001"})");
  ASSERT_TRUE(bob->await("\"joined\""));
  ASSERT_TRUE(ann->await("\"entered\""));
  ann->send_text(R"({"t":"call","seq":1,"to":"others","obj":"Dice","m":"DiceRollMethod","args":[4]})");
  EXPECT_TRUE(bob->await("DiceRollMethod"));
  EXPECT_NE(read_file(log_).find("reloaded"), std::string::npos) << read_file(log_);
}

struct BadRenewal {
  const char* what;
  /// Spoils the served files of the fixture's folder.
  void (*spoil)(const std::string& dir);
  const char* logged;  ///< what the log line names
};

TEST_F(TlsReload, ARenewalThatCannotBeLoadedKeepsTheCertificateInUse) {
  const BadRenewal cases[] = {
      {"a certificate that is not PEM",
       [](const std::string& dir) { std::ofstream(dir + "/cert.pem") << "not a certificate\n"; },
       "cannot load the TLS certificate"},
      {"a key that is gone", [](const std::string& dir) { fs::remove(dir + "/key.pem"); },
       "key.pem: No such file or directory"},
      {"a new certificate beside the old key",
       [](const std::string& dir) {
         ASSERT_TRUE(make_certificate(dir + "/other-cert.pem", dir + "/other-key.pem", "other"));
         fs::rename(dir + "/other-cert.pem", dir + "/cert.pem");
       },
       "cannot load the TLS key"},
  };
  auto ann = TlsWs::open(port_);
  ASSERT_TRUE(ann);
  ann->send_text(R"({"t":"hello","app_version":"1.0","user_id":"ann"})");
  ASSERT_TRUE(ann->await("\"welcome\""));
  const std::string served = "first";
  std::size_t refused = 0;
  for (const BadRenewal& c : cases) {
    SCOPED_TRACE(c.what);
    renew("unused");  // a good pair on disk, then one of its files spoilt
    c.spoil(dir_);
    server_.signal(SIGHUP);
    ++refused;
    // Wait for the log line of the refused reload, then look at what is served.
    const std::string kept = "the certificate in use is kept";
    const auto limit = Clock::now() + std::chrono::seconds(3);
    while (count_of(read_file(log_), kept) < refused && Clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string log = read_file(log_);
    EXPECT_EQ(count_of(log, kept), refused) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    auto probe = TlsWs::open(port_);
    ASSERT_TRUE(probe) << "the server stopped serving TLS";
    EXPECT_EQ(probe->peer_name(), served);
  }
  // The connection from before every attempt still works.
  ann->send_text(R"({"t":"create","room":"5300002"})");
  EXPECT_TRUE(ann->await("\"joined\""));
  // And a good renewal after the bad ones is taken.
  renew("fixed");
  server_.signal(SIGHUP);
  EXPECT_EQ(name_after_reload(served), "fixed");
}

}  // namespace
}  // namespace qv::cluster
