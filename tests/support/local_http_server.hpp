#pragma once
// The tests' one HTTP/1.1 server on 127.0.0.1: answers each path with fixed bytes and records
// what it received exactly as it came. One thread per connection; a connection may be held open to
// play a service that stops answering, or its answer held back until the test gives it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace morvek::signin::testing {

struct ScriptedReply {
  // Waited before anything is sent.
  std::chrono::milliseconds delay{0};
  // Sent once the request has been read; then the connection is closed, unless held open.
  std::string bytes{};
  // Keep the connection open after the bytes, sending nothing more, until the client leaves.
  bool hold_open = false;
  // After the bytes: this many bytes "x", sent for as long as the client takes them (an answer
  // too large to build in memory), and then, after `later_delay`, `later_bytes` (the rest of an
  // answer that comes late).
  std::uint64_t filler_bytes = 0;
  std::chrono::milliseconds later_delay{0};
  std::string later_bytes{};
  // Send nothing until release() gives the bytes (these are then unused): a service that has the
  // request and answers when the test says.
  bool held = false;
};

struct ReceivedRequest {
  std::string request_line;
  std::vector<std::string> header_lines;  // as on the wire, without the line end
  std::string body;

  // The whole header line whose name matches (any case), if exactly one does.
  [[nodiscard]] std::optional<std::string> header_line(std::string_view name) const;
  [[nodiscard]] std::size_t header_count(std::string_view name) const;
};

// A complete answer: status line, content type, content length, `Connection: close`, body.
[[nodiscard]] std::string http_reply(int status, std::string_view body,
                                     std::string_view content_type = "application/json",
                                     std::string_view extra_header_lines = "");

// A port on 127.0.0.1 that the system just handed out and where nothing listens (connections
// are refused), and its origin.
[[nodiscard]] int closed_port();
[[nodiscard]] std::string closed_port_origin();

class LocalHttpServer {
 public:
  // Paths without a reply get `otherwise`, by default 404.
  explicit LocalHttpServer(std::map<std::string, ScriptedReply> replies_by_path,
                           std::optional<ScriptedReply> otherwise = std::nullopt);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://127.0.0.1:<port>"
  [[nodiscard]] std::string origin() const;
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::vector<ReceivedRequest> requests() const;
  [[nodiscard]] int connections() const { return connections_.load(); }
  // How many filler bytes the clients took.
  [[nodiscard]] std::uint64_t filler_sent() const { return filler_sent_.load(); }
  // Waits until `count` requests have been read in all; false when they had not within `timeout`.
  [[nodiscard]] bool wait_for_requests(
      std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  // Sends `bytes` on every held connection, now and later. Only the first release counts.
  void release(std::string bytes);

 private:
  void accept_loop();
  void serve(int connection_fd);
  bool wait_readable(int fd) const;
  bool pause(std::chrono::milliseconds delay) const;
  void send_filler(int fd, std::uint64_t count);

  [[nodiscard]] std::optional<std::string> wait_for_release();

  std::map<std::string, ScriptedReply> replies_;
  ScriptedReply otherwise_;
  int listen_fd_ = -1;
  int stop_fd_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<std::uint64_t> filler_sent_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<ReceivedRequest> requests_;
  std::optional<std::string> released_;
  bool stopping_ = false;
  std::vector<std::thread> connection_threads_;
  std::thread accept_thread_;
};

}  // namespace morvek::signin::testing
