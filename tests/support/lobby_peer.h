// Other users of a Steam stand-in's lobby world, played by a test in raw
// frames: in this process's own world (steam_standin_local_user_*) or as a
// second connection to a steam_lobby_service, which also lets a test play a
// hostile user. A lobby service runs as a child process for the test.
#pragma once

#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lobby_wire.h"
#include "steam_standin.h"

#ifdef STEAM_LOBBY_SERVICE_PATH
// The service program, started on a free port and killed at the end.
struct lobby_service_process_t {
  pid_t pid = -1;
  uint16_t port = 0;

  // Starts it with `args`; false when it printed no port (then exit_code tells why).
  bool start(const std::vector<std::string>& args = {}) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      std::vector<char*> argv = {(char*)STEAM_LOBBY_SERVICE_PATH};
      for (const std::string& a : args) argv.push_back((char*)a.c_str());
      argv.push_back(nullptr);
      execv(STEAM_LOBBY_SERVICE_PATH, argv.data());
      _exit(127);
    }
    close(out[1]);
    char line[32] = {};
    size_t n = 0;
    while (n < sizeof line - 1 && read(out[0], line + n, 1) == 1 && line[n] != '\n') ++n;
    close(out[0]);
    port = (uint16_t)atoi(line);
    return port != 0;
  }

  // How the service ended on its own, once it has (-1 while it runs or when killed).
  int exit_code() {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  ~lobby_service_process_t() { stop(); }
};
#endif

// Frame builders for what a user sends.
inline std::string lobby_frame(uint8_t kind, const std::function<void(lobby_writer_t*)>& fields = nullptr) {
  lobby_writer_t w = {};
  lobby_frame_begin(&w, kind);
  if (fields) fields(&w);
  lobby_frame_end(&w);
  return w.bytes;
}
inline std::string lobby_hello(const char* name) {
  return lobby_frame(LOBBY_C_HELLO, [&](lobby_writer_t* w) {
    lobby_put_u32(w, 700010);
    lobby_put_text(w, name, strlen(name));
  });
}
inline std::string lobby_create(uint64_t call, uint32_t type, int32_t limit, const std::string& password = "") {
  return lobby_frame(LOBBY_C_CREATE, [&](lobby_writer_t* w) {
    lobby_put_u64(w, call);
    lobby_put_u32(w, type);
    lobby_put_u32(w, (uint32_t)limit);
    lobby_put_text(w, password.data(), password.size());
  });
}
inline std::string lobby_join(uint64_t call, uint64_t lobby, const std::string& password = "") {
  return lobby_frame(LOBBY_C_JOIN, [&](lobby_writer_t* w) {
    lobby_put_u64(w, call);
    lobby_put_u64(w, lobby);
    lobby_put_text(w, password.data(), password.size());
  });
}
inline std::string lobby_u64_request(uint8_t kind, uint64_t value) {
  return lobby_frame(kind, [&](lobby_writer_t* w) { lobby_put_u64(w, value); });
}
inline std::string lobby_set_data(uint64_t lobby, const std::string& key, const std::string& value) {
  return lobby_frame(LOBBY_C_SET_DATA, [&](lobby_writer_t* w) {
    lobby_put_u64(w, lobby);
    lobby_put_text(w, key.data(), key.size());
    lobby_put_text(w, value.data(), value.size());
  });
}
struct lobby_filter_t {
  std::string key;
  int32_t value;
  int32_t comparison;
};
inline std::string lobby_list(uint64_t call, const std::vector<lobby_filter_t>& filters,
                              const std::string& password = "") {
  return lobby_frame(LOBBY_C_LIST, [&](lobby_writer_t* w) {
    lobby_put_u64(w, call);
    lobby_put_text(w, password.data(), password.size());
    lobby_put_u32(w, (uint32_t)filters.size());
    for (const lobby_filter_t& f : filters) {
      lobby_put_text(w, f.key.data(), f.key.size());
      lobby_put_u32(w, (uint32_t)f.value);
      lobby_put_u32(w, (uint32_t)f.comparison);
    }
  });
}
inline std::string lobby_send(uint64_t to, uint32_t flags, uint32_t channel, const std::string& bytes) {
  return lobby_frame(LOBBY_C_SEND, [&](lobby_writer_t* w) {
    lobby_put_u64(w, to);
    lobby_put_u32(w, flags);
    lobby_put_u32(w, channel);
    lobby_put_bytes(w, bytes.data(), (uint32_t)bytes.size());
  });
}

// One received frame: its kind and the fields after the kind.
struct lobby_received_t {
  uint8_t kind;
  std::string fields;
  lobby_reader_t reader() const { return lobby_reader((const uint8_t*)fields.data(), (uint32_t)fields.size()); }
};

// A user of the world. `frames` collects what arrived, in order.
struct lobby_peer_t {
  bool remote = false;
  int32_t local = -1;  // in this process's world
  int fd = -1;         // to a service
  uint64_t id = 0;
  uint8_t token[LOBBY_TOKEN_SIZE] = {};  // the welcome's, which send_raw puts into a service's frames
  std::string stream;
  std::vector<lobby_received_t> frames;

  // Joins this process's world (remote false) or the service on `port`.
  bool start(const char* name, uint16_t port = 0) {
    remote = port != 0;
    if (!remote) {
      local = steam_standin_local_user_add(name);
      id = steam_standin_local_user_id(local);
      return local >= 0;
    }
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, (const sockaddr*)&address, sizeof address) != 0) return false;
    send_raw(lobby_hello(name));
    const lobby_received_t* welcome = wait_for(LOBBY_S_WELCOME);
    if (!welcome) return false;
    lobby_reader_t r = welcome->reader();
    id = lobby_get_u64(&r);
    lobby_get_text(&r, LOBBY_NAME_MAX);
    uint32_t n = 0;
    const uint8_t* given = lobby_get_bytes(&r, LOBBY_TOKEN_SIZE, &n);
    if (!given || n != LOBBY_TOKEN_SIZE) return false;
    memcpy(token, given, n);
    return true;
  }

  // Sends frames as they stand, with the user's token (else without it);
  // false when the world refused what was sent (and closed this user).
  bool send_raw(const std::string& bytes, bool with_token = true) {
    if (!remote) return steam_standin_local_user_send(local, bytes.data(), (uint32_t)bytes.size());
    std::string frames;
    if (with_token) {
      lobby_frames_sign(bytes.data(), bytes.size(), token, &frames);
    } else {
      frames = bytes;
    }
    return ::send(fd, frames.data(), frames.size(), MSG_NOSIGNAL) == (ssize_t)frames.size();
  }

  // Collects what arrived; false once a service closed the connection.
  bool poll_frames() {
    bool open = true;
    if (!remote) {
      std::string more;
      steam_standin_local_user_take(local, &more);
      stream += more;
    } else {
      char buffer[65536];
      for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
          stream.append(buffer, (size_t)n);
          continue;
        }
        open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
      }
    }
    for (;;) {
      const uint8_t* body;
      uint32_t n;
      int64_t taken = lobby_frame_split((const uint8_t*)stream.data(), stream.size(), &body, &n);
      if (taken <= 0) break;
      frames.push_back({body[0], std::string((const char*)body + 1, n - 1)});
      stream.erase(0, (size_t)taken);
    }
    return open;
  }

  // The first collected frame of `kind` that `match` accepts, taken out of
  // `frames` with those before it; null when none came within a few seconds.
  const lobby_received_t* wait_for(uint8_t kind, const std::function<bool(lobby_reader_t*)>& match = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      poll_frames();
      for (size_t i = 0; i < frames.size(); ++i) {
        lobby_reader_t r = frames[i].reader();
        if (frames[i].kind != kind || (match && !match(&r))) continue;
        last = frames[i];
        frames.erase(frames.begin(), frames.begin() + (ptrdiff_t)i + 1);
        return &last;
      }
      if (std::chrono::steady_clock::now() > end) return nullptr;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Whether a service closed the connection within a few seconds.
  bool closed_by_world() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (poll_frames()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  void stop() {
    if (remote && fd >= 0) close(fd);
    if (!remote && local >= 0) steam_standin_local_user_remove(local);
    fd = -1;
    local = -1;
  }

  ~lobby_peer_t() { stop(); }

  lobby_received_t last;
};
