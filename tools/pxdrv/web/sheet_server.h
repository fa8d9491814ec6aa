// The open property sheet as a local web page: an HTTP server on the
// loopback address that hands the page's requests to the sheet's thread.
//
// The server's threads never touch a window. Each request that needs the
// sheet waits in a queue; the sheet's thread takes it in its idle handler
// (where an interactive front end waits for the user), runs the step there,
// lets the dialog procedures handle what the step posted, and answers with
// the sheet as it then is. While it waits, the sheet's clock follows real
// time, so its timers fire. Only requests that carry the one-time token, come
// from no other origin and name the loopback address and port as their Host
// get that far.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "pxwin/user.h"

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace web {

using json = nlohmann::ordered_json;

// 128 random bits from the system's source, as 32 hexadecimal digits.
std::string NewToken();

// Why a request is refused before it reaches the sheet: 421 for a Host other
// than 127.0.0.1:port, 403 for another Origin or a missing or wrong token.
struct Refusal {
  int status;
  std::string reason;
};
std::optional<Refusal> CheckRequest(const httplib::Request& request, const std::string& token, int port);

class SheetServer {
 public:
  explicit SheetServer(std::string token);
  ~SheetServer();
  SheetServer(const SheetServer&) = delete;
  SheetServer& operator=(const SheetServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port); the port. Throws
  // std::runtime_error when the port cannot be had.
  int Start(int port);
  // The page's address, with the token.
  std::string Address() const;

  // The idle handler of the sheet's thread (PxSetInputIdleHandler), with
  // the server as its context.
  static BOOL Idle(void* context);
  // Answers the request that closed the sheet with `outcome` ("ok",
  // "cancel" or an error), refuses what is still queued, and stops.
  void Finish(const json& outcome);

 private:
  struct Job;
  struct Reply {
    int status;
    json body;
  };
  Reply Submit(const std::shared_ptr<Job>& job);
  BOOL TakeJobs();
  void MoveClock();
  json View() const;
  void Answer(const std::shared_ptr<Job>& job, int status, json body);

  std::string token_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> http_;
  std::thread listener_;

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool finished_ = false;

  // The sheet's thread only.
  HWND sheet_ = nullptr;
  std::shared_ptr<Job> settling_;  // its step ran; answered once the messages it posted are handled
  std::optional<std::string> answer_;
  bool closing_ = false;
  bool leaving_ = false;  // the page went away; it has until closeAt_ to come back
  std::chrono::steady_clock::time_point closeAt_{};
  std::chrono::steady_clock::time_point clockAt_{};  // where the sheet's clock stands in real time
};

}  // namespace web
