// steam_lobby_service: the lobby world that the Steam stand-ins of several
// processes share, on one machine or on several, so that they find each
// other's lobbies and exchange peer messages.
//
//     steam_lobby_service [port]                    # on 127.0.0.1; 0 or none: a free port
//     steam_lobby_service --listen ADDRESS:PORT     # on that address (0.0.0.0: every one)
//     -> prints the port it listens on, then serves until stopped
//     STEAM_STANDIN_LOBBY=<host>:<port> orrin       # each process of the world
//
// It listens on 127.0.0.1 unless told otherwise. Each connection is one user; a connection
// that sends a frame the rules refuse (malformed, or over its sender's
// budget), that lets more than 8 MiB wait for it, or that has not greeted
// within GREETING_SECONDS is closed, and a closed connection's user leaves
// its lobby as disconnected at once. Single-threaded around poll(); all
// other rules are lobby_core's.
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "lobby_core.h"
#include "lobby_wire.h"

namespace {

enum : size_t { QUEUE_MAX = 8u << 20 };
const double GREETING_SECONDS = 3;

struct connection_t {
  int fd = -1;
  std::string in;
  std::string out;
  bool closing = false;
  double opened = 0;  // when it was accepted
};

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

connection_t s_connections[LOBBY_CORE_USERS];  // indexed by the user's slot

void emit(void*, int32_t slot, const uint8_t* frames, uint32_t size) {
  connection_t* c = &s_connections[slot];
  if (c->fd < 0 || c->closing) return;
  c->out.append((const char*)frames, size);
  if (c->out.size() > QUEUE_MAX) {
    fprintf(stderr, "steam_lobby_service: user slot %d lets more than 8 MiB wait; closed\n", slot);
    c->closing = true;
  }
}

// A listening socket on the numeric `host` (an IPv4 or IPv6 address) and
// `port`, its port in *bound; -1 on failure.
int listen_on(const char* host, uint16_t port, uint16_t* bound) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  char service[8];
  snprintf(service, sizeof service, "%u", (unsigned)port);
  addrinfo* found = nullptr;
  if (getaddrinfo(host, service, &hints, &found) != 0) {
    errno = EINVAL;
    return -1;
  }
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage address = {};
    socklen_t size = sizeof address;
    if (bind(fd, found->ai_addr, found->ai_addrlen) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, (sockaddr*)&address, &size) != 0) {
      close(fd);
      fd = -1;
    } else {
      *bound = ntohs(address.ss_family == AF_INET6 ? ((const sockaddr_in6*)&address)->sin6_port
                                                   : ((const sockaddr_in*)&address)->sin_port);
    }
  }
  freeaddrinfo(found);
  return fd;
}

// "PORT" or, after --listen, "ADDRESS:PORT" or "[IPV6]:PORT" into `host` and `port`.
bool parse_listen(const char* text, bool with_address, std::string* host, unsigned long* port) {
  std::string all(text);
  const char* digits = text;
  if (with_address) {
    const size_t colon = all.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    *host = all.substr(0, colon);
    if (host->size() >= 2 && (*host)[0] == '[' && host->back() == ']') *host = host->substr(1, host->size() - 2);
    digits = text + colon + 1;
  }
  if (*digits < '0' || *digits > '9') return false;
  char* rest = nullptr;
  *port = strtoul(digits, &rest, 10);
  return *rest == '\0' && *port <= 65535;
}

// Reads what arrived and hands every whole frame to the core; false when the connection is to close.
bool read_from(lobby_core_t* core, int32_t slot) {
  connection_t* c = &s_connections[slot];
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(c->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      c->in.append(buffer, (size_t)n);
      if (c->in.size() > (size_t)QUEUE_MAX + LOBBY_FRAME_MAX) return false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    break;
  }
  size_t at = 0;
  for (;;) {
    const uint8_t* body;
    uint32_t size;
    int64_t taken = lobby_frame_split((const uint8_t*)c->in.data() + at, c->in.size() - at, &body, &size);
    if (taken == 0) break;
    if (taken < 0 || !lobby_core_receive(core, slot, body, size)) {
      fprintf(stderr, "steam_lobby_service: user slot %d sent a frame the rules refuse; closed\n", slot);
      return false;
    }
    at += (size_t)taken;
  }
  c->in.erase(0, at);
  return !c->closing;
}

bool write_to(int32_t slot) {
  connection_t* c = &s_connections[slot];
  while (!c->out.empty()) {
    ssize_t n = send(c->fd, c->out.data(), c->out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      c->out.erase(0, (size_t)n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

void drop(lobby_core_t* core, int32_t slot) {
  connection_t* c = &s_connections[slot];
  close(c->fd);
  *c = connection_t();
  lobby_core_disconnect(core, slot);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long port = 0;
  std::string host = "127.0.0.1";
  const bool listen_option = argc == 3 && strcmp(argv[1], "--listen") == 0;
  if (!(argc == 1 || (argc == 2 && parse_listen(argv[1], false, &host, &port)) ||
        (listen_option && parse_listen(argv[2], true, &host, &port)))) {
    fprintf(stderr, "usage: steam_lobby_service [port] | --listen ADDRESS:PORT\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  uint16_t bound = 0;
  int listener = listen_on(host.c_str(), (uint16_t)port, &bound);
  if (listener < 0) {
    fprintf(stderr, "steam_lobby_service: cannot listen on %s:%lu: %s\n", host.c_str(), port, strerror(errno));
    return 1;
  }
  printf("%u\n", bound);
  fflush(stdout);

  lobby_core_t* core = lobby_core_create(emit, nullptr, steady_seconds);
  std::vector<pollfd> polled;
  std::vector<int32_t> slots;
  for (;;) {
    polled.assign(1, {listener, POLLIN, 0});
    slots.assign(1, -1);
    bool waiting_greeting = false;  // then the poll wakes to close it in time
    for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
      if (s_connections[i].fd < 0) continue;
      polled.push_back({s_connections[i].fd, (short)(POLLIN | (s_connections[i].out.empty() ? 0 : POLLOUT)), 0});
      slots.push_back(i);
      waiting_greeting = waiting_greeting || !lobby_core_greeted(core, i);
    }
    if (poll(polled.data(), polled.size(), waiting_greeting ? 250 : -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    for (size_t i = 1; i < polled.size(); ++i) {
      const int32_t slot = slots[i];
      if (s_connections[slot].fd < 0) continue;
      bool keep = true;
      if (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) keep = read_from(core, slot);
      if (keep && (polled[i].revents & POLLOUT)) keep = write_to(slot);
      if (!keep || s_connections[slot].closing) drop(core, slot);
    }
    if (polled[0].revents & POLLIN) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      int32_t slot = lobby_core_connect(core);
      if (slot < 0) {
        close(fd);
        continue;
      }
      int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      s_connections[slot].fd = fd;
      s_connections[slot].opened = steady_seconds();
      sockaddr_storage peer = {};
      socklen_t size = sizeof peer;
      char host[NI_MAXHOST] = "";
      if (getpeername(fd, (sockaddr*)&peer, &size) != 0 ||
          getnameinfo((const sockaddr*)&peer, size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) {
        host[0] = '\0';
      }
      lobby_core_set_address(core, slot, host);
    }
    const double now = steady_seconds();
    for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
      if (s_connections[i].fd < 0 || lobby_core_greeted(core, i) || now - s_connections[i].opened < GREETING_SECONDS) continue;
      fprintf(stderr, "steam_lobby_service: user slot %d has not greeted within %g s; closed\n", i, GREETING_SECONDS);
      drop(core, i);
    }
    // What the frames of this round queued for others goes out now where it can.
    for (int32_t i = 0; i < LOBBY_CORE_USERS; ++i) {
      if (s_connections[i].fd >= 0 && !s_connections[i].out.empty() && !write_to(i)) drop(core, i);
    }
  }
}
