/*
 * Plays scripted HTTP answers over loopback sockets and keeps what clients sent. The constructor
 * binds and then starts the accept thread, which gives each connection a thread of its own; that
 * thread reads one request, records it, picks the reply by path and sends it. Recorded requests,
 * the released bytes and the stopping flag are shared under one mutex, with one condition variable
 * to announce changes. An eventfd written by the destructor wakes the threads that wait in poll.
 */
#include "local_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace morvek::signin::testing {
namespace {

// Closes its descriptor at the end of the scope, so serve() can return at several points without a
// close at each. Copying is deleted because two owners would close the same number twice.
class FdOwner {
 public:
  explicit FdOwner(int fd) : fd_(fd) {}
  ~FdOwner() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdOwner(const FdOwner&) = delete;
  FdOwner& operator=(const FdOwner&) = delete;
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// The colon must stand right after the name: "content" does not match "Content-Type: x", where
// index 7 holds '-'. The size check comes first to keep that index inside the line.
bool same_name(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  return std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    // An unlisted status still gives a complete status line: 418 becomes "HTTP/1.1 418 Status".
    default:
      return "Status";
  }
}

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int bound_port(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("getsockname failed");
  }
  return ntohs(address.sin_port);
}

// Binds to port 0, so the kernel picks a free port and bound_port() has to ask which. The caller
// owns the returned descriptor.
int listening_socket() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  const sockaddr_in address = loopback(0);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0) {
    ::close(fd);
    throw std::runtime_error("bind or listen failed");
  }
  return fd;
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a client that has left would raise SIGPIPE and end the test
    // process. send may take only part of the bytes, hence the loop.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Reads the first matching header only. A missing header or a value that does not start with a
// digit gives 0, so the request is then taken to have no body.
std::size_t content_length(const std::vector<std::string>& header_lines) {
  for (const std::string& line : header_lines) {
    if (!same_name(line, "content-length")) continue;
    std::string_view value(line);
    value.remove_prefix(value.find(':') + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    std::size_t length = 0;
    std::from_chars(value.data(), value.data() + value.size(), length);
    return length;
  }
  return 0;
}

// For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, the target is "/a?x=1" and the result
// "/a". A line with fewer than two spaces gives an empty path.
std::string path_of(std::string_view request_line) {
  const std::size_t first = request_line.find(' ');
  const std::size_t second = request_line.find(' ', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return {};
  std::string_view target = request_line.substr(first + 1, second - first - 1);
  return std::string(target.substr(0, target.find('?')));
}

}  // namespace

std::optional<std::string> ReceivedRequest::header_line(std::string_view name) const {
  std::optional<std::string> found;
  for (const std::string& line : header_lines) {
    if (!same_name(line, name)) continue;
    // A repeated header gives the same empty result as a missing one; header_count() tells the two
    // apart.
    if (found) return std::nullopt;
    found = line;
  }
  return found;
}

std::size_t ReceivedRequest::header_count(std::string_view name) const {
  return static_cast<std::size_t>(std::ranges::count_if(
      header_lines, [name](const std::string& line) { return same_name(line, name); }));
}

std::string http_reply(int status, std::string_view body, std::string_view content_type,
                       std::string_view extra_header_lines) {
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " ";
  reply += reason_phrase(status);
  reply += "\r\nContent-Type: ";
  reply += content_type;
  reply += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
  // Goes in as it is, so each extra line must bring its own "\r\n"; the next append is the blank
  // line that ends the head.
  reply += extra_header_lines;
  reply += "\r\n";
  reply += body;
  return reply;
}

// The socket is bound but never put into listening, and it is closed on return, after its port has
// been read.
int closed_port() {
  const FdOwner fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in address = loopback(0);
  if (fd.get() < 0 ||
      ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("socket or bind failed");
  }
  return bound_port(fd.get());
}

std::string closed_port_origin() {
  return "http://127.0.0.1:" + std::to_string(closed_port());
}

LocalHttpServer::LocalHttpServer(std::map<std::string, ScriptedReply> replies_by_path,
                                 std::optional<ScriptedReply> otherwise)
    : replies_(std::move(replies_by_path)),
      otherwise_(otherwise ? std::move(*otherwise) : ScriptedReply{.bytes = http_reply(404, "")}) {
  listen_fd_ = listening_socket();
  port_ = bound_port(listen_fd_);
  stop_fd_ = ::eventfd(0, EFD_CLOEXEC);
  if (stop_fd_ < 0) throw std::runtime_error("eventfd failed");
  // Started last, because the accept loop uses both descriptors at once.
  accept_thread_ = std::thread([this] { accept_loop(); });
}

// Stops in a fixed order: set the flag, wake the waiters, join, then close. The flag is set under
// the mutex so that a thread about to wait in wait_for_release() cannot miss it.
LocalHttpServer::~LocalHttpServer() {
  {
    const std::scoped_lock lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  const std::uint64_t one = 1;
  // No thread reads the eventfd, so it stays readable and this one write ends every later poll on
  // it too.
  static_cast<void>(::write(stop_fd_, &one, sizeof one));
  // Joined before the connection threads, since only the accept loop adds to that vector; after
  // this it can be walked without the lock.
  accept_thread_.join();
  for (std::thread& thread : connection_threads_) thread.join();
  ::close(listen_fd_);
  ::close(stop_fd_);
}

std::string LocalHttpServer::origin() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<ReceivedRequest> LocalHttpServer::requests() const {
  const std::scoped_lock lock(mutex_);
  return requests_;
}

bool LocalHttpServer::wait_for_requests(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LocalHttpServer::release(std::string bytes) {
  {
    const std::scoped_lock lock(mutex_);
    if (!released_) released_ = std::move(bytes);
  }
  changed_.notify_all();
}

// Returns a copy, as several held connections may each need the bytes. The result is empty only
// when the server stops before any release.
std::optional<std::string> LocalHttpServer::wait_for_release() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return released_.has_value() || stopping_; });
  return released_;
}

// Blocks until the descriptor has something to report or the server stops; a poll that fails, as
// when a signal interrupts it, is repeated. Stopping wins when both are ready.
bool LocalHttpServer::wait_readable(int fd) const {
  std::array<pollfd, 2> fds{pollfd{.fd = fd, .events = POLLIN, .revents = 0},
                            pollfd{.fd = stop_fd_, .events = POLLIN, .revents = 0}};
  while (::poll(fds.data(), fds.size(), -1) < 0) {
  }
  return fds[1].revents == 0;
}

// False when the server is stopped meanwhile.
bool LocalHttpServer::pause(std::chrono::milliseconds delay) const {
  // Also keeps a negative delay away from poll, which would take it as waiting without limit.
  if (delay.count() <= 0) return true;
  pollfd stop{.fd = stop_fd_, .events = POLLIN, .revents = 0};
  // The stop descriptor is the only one watched, so this is a sleep that stopping cuts short: 0
  // means that the whole delay passed.
  return ::poll(&stop, 1, static_cast<int>(delay.count())) == 0;
}

// Sends from one 64 KiB piece, so memory use does not grow with the count: 150000 bytes go as
// 65536, 65536 and 18928 when each send takes all it is given.
void LocalHttpServer::send_filler(int fd, std::uint64_t count) {
  const std::string piece(64 * 1024, 'x');
  while (count > 0) {
    const std::size_t size = count < piece.size() ? static_cast<std::size_t>(count) : piece.size();
    const ssize_t sent = ::send(fd, piece.data(), size, MSG_NOSIGNAL);
    if (sent <= 0) return;  // the client has gone
    filler_sent_ += static_cast<std::uint64_t>(sent);
    count -= static_cast<std::uint64_t>(sent);
  }
}

void LocalHttpServer::accept_loop() {
  while (wait_readable(listen_fd_)) {
    const int connection = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Counted on accept, so a client that connects and sends nothing appears in connections() but
    // not in requests().
    ++connections_;
    const std::scoped_lock lock(mutex_);
    connection_threads_.emplace_back([this, connection] { serve(connection); });
  }
}

void LocalHttpServer::serve(int connection_fd) {
  const FdOwner connection(connection_fd);
  std::string received;
  std::array<char, 4096> buffer{};
  std::size_t head_end = std::string::npos;
  ReceivedRequest request;
  std::size_t body_length = 0;
  for (;;) {
    if (head_end == std::string::npos) {
      head_end = received.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        std::string_view head(received.data(), head_end);
        std::size_t line_start = 0;
        // With a head of 14 characters and no headers, the only line ends at 14, the next start is
        // 16 and the loop ends. The line at offset 0 is the request line.
        while (line_start <= head.size()) {
          std::size_t line_end = head.find("\r\n", line_start);
          if (line_end == std::string_view::npos) line_end = head.size();
          std::string line(head.substr(line_start, line_end - line_start));
          if (line_start == 0) {
            request.request_line = std::move(line);
          } else {
            request.header_lines.push_back(std::move(line));
          }
          line_start = line_end + 2;
        }
        body_length = content_length(request.header_lines);
      }
    }
    // Complete once the head, its 4 bytes of "\r\n\r\n" and the announced body are there. A
    // request may arrive in any number of pieces.
    if (head_end != std::string::npos && received.size() >= head_end + 4 + body_length) break;
    if (!wait_readable(connection.get())) return;
    const ssize_t got = ::recv(connection.get(), buffer.data(), buffer.size(), 0);
    // A client that leaves before its request is complete is neither recorded nor answered.
    if (got <= 0) return;
    received.append(buffer.data(), static_cast<std::size_t>(got));
  }
  request.body = received.substr(head_end + 4, body_length);
  const std::string path = path_of(request.request_line);
  {
    // Recorded before any answer goes out, so a test whose client has its reply already finds the
    // request in requests().
    const std::scoped_lock lock(mutex_);
    requests_.push_back(std::move(request));
  }
  changed_.notify_all();

  const auto found = replies_.find(path);
  // A copy, because a held reply has its bytes replaced below while the script stays as it was for
  // other connections.
  ScriptedReply reply = found != replies_.end() ? found->second : otherwise_;
  if (!pause(reply.delay)) return;
  if (reply.held) {
    auto released = wait_for_release();
    if (!released) return;
    reply.bytes = std::move(*released);
  }
  send_all(connection.get(), reply.bytes);
  send_filler(connection.get(), reply.filler_bytes);
  if (!reply.later_bytes.empty()) {
    if (!pause(reply.later_delay)) return;
    send_all(connection.get(), reply.later_bytes);
  }
  if (!reply.hold_open) return;
  // Reads and drops what the client still sends, until it closes, the read fails or the server
  // stops.
  while (wait_readable(connection.get())) {
    if (::recv(connection.get(), buffer.data(), buffer.size(), 0) <= 0) return;
  }
}

}  // namespace morvek::signin::testing
