#include "infrastructure/agent/testing/loopback_https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "base/text/format.hpp"

namespace florn::infrastructure::agent::testing {

namespace {

// Bounds how long a thread waiting in poll takes to notice stopping_.
constexpr int kPollMs = 20;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(fmt::format("loopback server: {} failed", what));
}

void add_extension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is given as both issuer and subject because it signs itself. The "hash" value
  // is computed from the subject's public key, so the key must be set before this is called.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(extension != nullptr, "certificate extension");
  X509_add_ext(cert, extension, -1);
  // X509_add_ext stores a copy, so the extension made here still has to be freed.
  X509_EXTENSION_free(extension);
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
void make_certificate(const std::filesystem::path& cert_file, const std::filesystem::path& key_file) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  check(key != nullptr, "key generation");
  X509* cert = X509_new();
  // The field counts from zero: 2 stands for version 3, the one that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Starting an hour in the past allows for small clock differences; the end is seven days ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                             0);
  X509_set_issuer_name(cert, name);
  // Lets a client load this same certificate as the root that vouches for the server.
  add_extension(cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
  add_extension(cert, NID_ext_key_usage, "serverAuth");
  // Clients compare the address they connect to with this entry, so it has to match the host in
  // url().
  add_extension(cert, NID_subject_alt_name, "IP:127.0.0.1");
  add_extension(cert, NID_subject_key_identifier, "hash");
  // The signature covers the fields and extensions, so signing comes last. The call returns the
  // signature's size, hence the test for more than zero.
  check(X509_sign(cert, key, EVP_sha256()) > 0, "certificate signing");
  FILE* out = std::fopen(cert_file.c_str(), "w");
  check(out != nullptr && PEM_write_X509(out, cert) == 1, "certificate file");
  std::fclose(out);
  out = std::fopen(key_file.c_str(), "w");
  check(out != nullptr && PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key file");
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
}

class Connection {
 public:
  // Borrows both arguments: the SSL object is freed by serve_connection, after its last use here.
  Connection(SSL* ssl, const std::atomic<bool>& stopping) : ssl_(ssl), stopping_(stopping) {}

  // Waits for the socket (or buffered TLS bytes); false when stopping.
  bool wait_readable() {
    while (!stopping_) {
      // Bytes that the TLS library has already decrypted no longer make the socket readable, so
      // poll alone could wait for data that is already here.
      if (SSL_pending(ssl_) > 0) return true;
      pollfd poll_fd{SSL_get_fd(ssl_), POLLIN, 0};
      const int ready = ::poll(&poll_fd, 1, kPollMs);
      if (ready > 0) return true;
    }
    return false;
  }

  // Some bytes, or nothing at the end of the connection.
  bool read_some(std::string& into) {
    if (!wait_readable()) return false;
    char buffer[16384];
    const int got = SSL_read(ssl_, buffer, sizeof buffer);
    // A closed connection and a TLS error are treated alike: there is nothing more to read.
    if (got <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  bool write(std::string_view bytes) {
    while (!bytes.empty()) {
      const int put = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
      if (put <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }

 private:
  SSL* ssl_;
  const std::atomic<bool>& stopping_;
};

// Header names do not depend on case. The cast is needed because tolower is undefined for negative
// values other than EOF.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view reason(std::uint16_t status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 429:
      return "Too Many Requests";
    // Codes without an entry, such as the 500 for an empty queue, get this plain word.
    default:
      return "Status";
  }
}

}  // namespace

// The blank line ends the event. Only one data prefix is written, so the JSON has to be on a
// single line.
std::string sse_event(std::string_view json) { return fmt::format("event: e\ndata: {}\n\n", json); }

LoopbackHttpsServer::LoopbackHttpsServer() {
  // TLS writes go through write(): a client that hangs up must not end the
  // test process.
  ::signal(SIGPIPE, SIG_IGN);
  std::string pattern = (std::filesystem::temp_directory_path() / "florn-loopback-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the pattern must be a writable string, which then
  // holds the folder's real name.
  check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  folder_ = pattern;
  certificate_file_ = folder_ / "certificate.pem";
  key_file_ = folder_ / "key.pem";
  make_certificate(certificate_file_, key_file_);

  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  check(context != nullptr, "TLS context");
  check(SSL_CTX_use_certificate_file(context, certificate_file_.c_str(), SSL_FILETYPE_PEM) == 1, "certificate");
  check(SSL_CTX_use_PrivateKey_file(context, key_file_.c_str(), SSL_FILETYPE_PEM) == 1, "private key");
  context_ = context;

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  check(listener_ >= 0, "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which is read back from the socket below for url().
  address.sin_port = 0;
  check(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
  check(::listen(listener_, 16) == 0, "listen");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // Started last, because the thread uses the listener and the TLS context at once.
  acceptor_ = std::thread([this] { serve(); });
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
  // The order matters: the flag lets the threads end, and the acceptor is joined first because it
  // adds to connections_. The listener and the context go only when no thread uses them.
  stopping_ = true;
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  ::close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void LoopbackHttpsServer::push(ScriptedResponse response) {
  std::lock_guard lock(lock_);
  scripts_.push_back(std::move(response));
}

void LoopbackHttpsServer::clear() {
  std::lock_guard lock(lock_);
  scripts_.clear();
}

std::string LoopbackHttpsServer::url() const { return fmt::format("https://127.0.0.1:{}/v1/messages", port_); }

// Returns a copy made under the lock, so a test can read it while connections add more.
std::vector<ReceivedRequest> LoopbackHttpsServer::requests() const {
  std::lock_guard lock(lock_);
  return requests_;
}

void LoopbackHttpsServer::serve() {
  while (!stopping_) {
    pollfd poll_fd{listener_, POLLIN, 0};
    // A timeout and an error both lead back to the check of stopping_.
    if (::poll(&poll_fd, 1, kPollMs) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(lock_);
    connections_.emplace_back([this, fd] { serve_connection(fd); });
  }
}

void LoopbackHttpsServer::serve_connection(int fd) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
  SSL_set_fd(ssl, fd);
  Connection connection(ssl, stopping_);
  // A failed handshake skips the loop and goes straight to the cleanup at the end.
  bool open = SSL_accept(ssl) == 1;
  // Lives across requests: bytes read beyond one request's body are the start of the next on the
  // same connection.
  std::string buffer;
  while (open && !stopping_) {
    // The request's head, then its body by its length.
    std::size_t head_end = std::string::npos;
    while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!connection.read_some(buffer)) {
        open = false;
        break;
      }
    }
    if (!open) break;
    ReceivedRequest request;
    const std::string head = buffer.substr(0, head_end);
    buffer.erase(0, head_end + 4);
    std::size_t line_start = 0;
    std::size_t content_length = 0;
    bool first = true;
    while (line_start <= head.size()) {
      std::size_t line_end = head.find("\r\n", line_start);
      // The head was cut before its closing blank line, so its last line has no line ending.
      // line_start then passes the head's size and the loop stops.
      if (line_end == std::string::npos) line_end = head.size();
      const std::string line = head.substr(line_start, line_end - line_start);
      line_start = line_end + 2;
      if (first) {
        first = false;
        const std::size_t space = line.find(' ');
        const std::size_t second = line.find(' ', space + 1);
        request.method = line.substr(0, space);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so 2 characters from position 4 give
        // "/a".
        request.target = line.substr(space + 1, second - space - 1);
        continue;
      }
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      // The body is read by this length alone; without the header it stays 0 and the body is
      // empty.
      if (lower(line.substr(0, colon)) == "content-length") content_length = std::stoul(value);
      request.headers.emplace_back(line.substr(0, colon), std::move(value));
    }
    while (buffer.size() < content_length) {
      if (!connection.read_some(buffer)) {
        open = false;
        break;
      }
    }
    if (!open) break;
    request.body = buffer.substr(0, content_length);
    buffer.erase(0, content_length);

    ScriptedResponse script;
    {
      // Storing the request and taking its script under one lock keeps both in the same order
      // across connections. The lock is released before sending, so a scripted pause does not hold
      // up others.
      std::lock_guard lock(lock_);
      requests_.push_back(std::move(request));
      if (scripts_.empty()) {
        script.status = 500;
      } else {
        script = std::move(scripts_.front());
        scripts_.pop_front();
      }
    }
    std::string response = fmt::format("HTTP/1.1 {} {}\r\n", script.status, reason(script.status));
    for (const auto& [name, value] : script.headers) response += fmt::format("{}: {}\r\n", name, value);
    // A chunked body needs no length up front, so a script can pause, stall or break off in the
    // middle.
    response += "transfer-encoding: chunked\r\n\r\n";
    open = connection.write(response);
    for (const auto& piece : script.pieces) {
      if (!open) break;
      if (piece.pause_before.count() > 0) std::this_thread::sleep_for(piece.pause_before);
      // A chunk of size zero would end the body, so an empty piece sends nothing and serves only
      // as a pause.
      if (piece.bytes.empty()) continue;
      // The size is written in hexadecimal: 26 bytes give "1a".
      open = connection.write(fmt::format("{:x}\r\n", piece.bytes.size())) && connection.write(piece.bytes) &&
             connection.write("\r\n");
    }
    // Leaving without the final chunk lets the client see a body that was cut short.
    if (!open || script.close_before_last_chunk) break;
    if (script.stall) {
      // Holds the body open until the client lets go.
      std::string ignored;
      while (connection.read_some(ignored)) ignored.clear();
      break;
    }
    // The zero chunk ends the body, and the connection then waits for another request.
    open = connection.write("0\r\n\r\n");
  }
  SSL_shutdown(ssl);
  // Freeing the SSL object does not close a descriptor set with SSL_set_fd, so that is done
  // separately.
  SSL_free(ssl);
  ::close(fd);
}

}  // namespace florn::infrastructure::agent::testing
