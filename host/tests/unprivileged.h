#pragma once

// Permission bits do not stop root, so the part of a test that checks what
// they stop runs in a child process that, when the tests run as root, first
// becomes the user nobody. The child answers a text through a pipe; test
// assertions stay in the parent.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

namespace dasompan::testing {

inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

// Hands `path` (not what a link points at) to the user the child runs as:
// nobody under root, the tests' own user otherwise (who owns it already).
inline void give_to_unprivileged(const std::filesystem::path& path) {
  if (::geteuid() == 0) ::lchown(path.c_str(), kNobodyUser, kNobodyGroup);
}

struct ChildAnswer {
  bool ran = false;     // false: `problem` says why there is no answer
  std::string text;     // what the child's body answered
  std::string problem;
};

// Runs `body` in a child process as an ordinary user. Under root, a child
// that cannot drop root (or could take it back) answers nothing: a check
// run as root would pass whatever the permission bits say.
inline ChildAnswer run_unprivileged(const std::function<std::string()>& body) {
  constexpr int kCouldNotDrop = 97;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {false, {}, "no pipe to the child"};
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return {false, {}, "fork failed"};
  }
  if (pid == 0) {
    ::close(pipe_ends[0]);
    if (::geteuid() == 0) {
      const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 &&
                           ::setuid(kNobodyUser) == 0 && ::geteuid() == kNobodyUser && ::setuid(0) != 0;
      if (!dropped) ::_exit(kCouldNotDrop);
    }
    const std::string text = body();
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(pipe_ends[1], text.data() + written, text.size() - written);
      if (n <= 0) ::_exit(1);
      written += static_cast<std::size_t>(n);
    }
    // _exit: the parent's objects (its temporary folders among them) are the
    // parent's to clean up.
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  ChildAnswer answer;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (n <= 0) break;
    answer.text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCouldNotDrop) {
    answer.problem = "could not become the user nobody (65534) to check permission bits";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    answer.problem = "the child did not finish";
  } else {
    answer.ran = true;
  }
  return answer;
}

}  // namespace dasompan::testing
