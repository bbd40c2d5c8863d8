// A Unix socket bound to a path, for tests of entries that are no regular file: bound when the
// object is made, closed when it goes. The path stays for the test's folder to take away.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace fx {

class TBoundSocket {
public:
  explicit TBoundSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    Descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (Descriptor >= 0 && ::bind(Descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(Descriptor);
      Descriptor = -1;
    }
  }
  ~TBoundSocket() {
    if (Descriptor >= 0) ::close(Descriptor);
  }
  TBoundSocket(const TBoundSocket&) = delete;
  TBoundSocket& operator=(const TBoundSocket&) = delete;

  bool IsBound() const { return Descriptor >= 0; }

private:
  int Descriptor = -1;
};

} // namespace fx
