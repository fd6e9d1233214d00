// An X server that drops a connection for a moment (as one does while it
// resets after its last client left) does not make a program that starts
// then think there is no display, nor end it when its first write meets the
// closed connection: it runs on the display all the same.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/testing/child_process.h"
#include "plat/testing/fixture.h"

namespace plat {
namespace {

bool IsQtRun() {
  const char* name = std::getenv("PLAT_CONTRACT_BACKEND");
  return name != nullptr && std::string(name) == "qt";
}

// The local socket of a display named ":N" or ":N.S"; empty for any other name.
std::string LocalSocketOf(const std::string& display) {
  if (display.size() < 2 || display[0] != ':') return {};
  const std::string number = display.substr(1, display.find('.') - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return {};
  return "/tmp/.X11-unix/X" + number;
}

int ConnectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Copies bytes both ways until either side ends.
void Relay(int a, int b) {
  char buffer[65536];
  pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  while (::poll(fds, 2, -1) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) return;
      for (ssize_t sent = 0; sent < got;) {
        const ssize_t put = ::write(fds[1 - i].fd, buffer + sent, static_cast<size_t>(got - sent));
        if (put <= 0) return;
        sent += put;
      }
    }
  }
}

// A display of its own in front of the real one. Its first connection takes
// no bytes: a client that writes to it meets a broken pipe, as it does when a
// server closes a connection between the client's wait and its write. That
// connection is closed a second later or when the stand-in ends. Each later
// one is relayed to the real server.
class DroppingDisplay {
 public:
  explicit DroppingDisplay(std::string real_socket) : real_socket_(std::move(real_socket)) {}
  ~DroppingDisplay() {
    stopping_ = true;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& relay : relays_) relay.join();
    if (listener_ >= 0) ::close(listener_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Listens on the first free display number from 700; its name, or empty.
  std::string Open() {
    for (int number = 700; number < 800; ++number) {
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      struct stat info;
      if (::stat(path.c_str(), &info) == 0 || ::stat(lock.c_str(), &info) == 0) continue;
      listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
      if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
          ::listen(listener_, 8) != 0) {
        ::close(listener_);
        listener_ = -1;
        continue;
      }
      path_ = path;
      acceptor_ = std::thread([this] { Accept(); });
      return ":" + std::to_string(number);
    }
    return {};
  }

  int connections() const { return connections_; }

 private:
  void Accept() {
    for (;;) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      if (connections_++ == 0) {
        ::shutdown(client, SHUT_RD);
        relays_.emplace_back([this, client] {
          for (int waited_ms = 0; waited_ms < 1000 && !stopping_; waited_ms += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          ::close(client);
        });
        continue;
      }
      const int server = ConnectTo(real_socket_);
      relays_.emplace_back([client, server] {
        if (server >= 0) Relay(client, server);
        ::close(client);
        if (server >= 0) ::close(server);
      });
    }
  }

  std::string real_socket_;
  std::string path_;
  int listener_ = -1;
  std::atomic<int> connections_{0};
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> relays_;  // touched by the acceptor only, joined after it
};

// Entries of an authority file for other hosts, as a long shared one holds.
std::string OtherHostsEntries(int count) {
  auto counted = [](const std::string& field) {
    return std::string{static_cast<char>(field.size() >> 8), static_cast<char>(field.size() & 0xff)} + field;
  };
  const std::string entry = std::string{'\x01', '\x00'} + counted("elsewhere") + counted("0") +
                            counted("MIT-MAGIC-COOKIE-1") + counted(std::string(16, 'x'));
  std::string entries;
  for (int i = 0; i < count; ++i) entries += entry;
  return entries;
}

// The real display's cookie under the stand-in's name, in a file of its own
// after many entries for other hosts: a client reads past them between
// connecting and writing, so that the stand-in has stopped taking bytes by
// then. False when the real display has no cookie (no access control).
bool CopyCookie(const std::string& real, const std::string& name, const std::string& file) {
  std::istringstream entry(test::CommandOutput("xauth list '" + real + "' 2>/dev/null"));
  std::string host, protocol, cookie;
  if (!(entry >> host >> protocol >> cookie)) return false;
  test::CommandOutput("xauth -f '" + file + "' add '" + name + "' '" + protocol + "' " + cookie + " 2>&1");
  std::ifstream written(file, std::ios::binary);
  const std::string ours{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
  std::ofstream(file, std::ios::binary | std::ios::trunc) << OtherHostsEntries(50000) << ours;
  return true;
}

TEST(BackendChoice, ADisplayThatDropsAConnectionOnceIsStillTaken) {
  if (!IsQtRun()) GTEST_SKIP() << "needs a display";
  const std::string real = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  const std::string real_socket = LocalSocketOf(real);
  if (real_socket.empty()) GTEST_SKIP() << "the display \"" << real << "\" has no local socket";
  DroppingDisplay display(real_socket);
  const std::string name = display.Open();
  ASSERT_FALSE(name.empty()) << "no free display number from 700 to 799";
  const char* real_authority = std::getenv("XAUTHORITY");
  const std::string saved_authority = real_authority != nullptr ? real_authority : "";
  std::string authority_file = test::CommandOutput("mktemp");
  authority_file.erase(authority_file.find_last_not_of('\n') + 1);
  if (CopyCookie(real, name, authority_file)) setenv("XAUTHORITY", authority_file.c_str(), 1);

  setenv("PLAT_BACKEND", "qt", 1);
  setenv("DISPLAY", name.c_str(), 1);
  // The child ("pick_backend") answers 0 when it runs on the display.
  EXPECT_EQ(test::RunChild("pick_backend"), 0);
  EXPECT_GE(display.connections(), 2) << "the first connection was dropped, a later one taken";

  setenv("DISPLAY", real.c_str(), 1);
  if (real_authority != nullptr) {
    setenv("XAUTHORITY", saved_authority.c_str(), 1);
  } else {
    unsetenv("XAUTHORITY");
  }
  unsetenv("PLAT_BACKEND");
  ::unlink(authority_file.c_str());
}

}  // namespace
}  // namespace plat
