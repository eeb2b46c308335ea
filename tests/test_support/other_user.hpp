// A second user for the ownership cases: a teammate who shares a group with
// the files' owner. Made with useradd when the tests run as root (as in CI);
// otherwise the cases that need one are skipped.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace test_support {

struct OtherUser {
    uid_t uid;
    gid_t gid;       // the user's own group
    gid_t team_gid;  // a group the user shares with the files' owner
};

inline std::optional<OtherUser> other_user() {
    if (::geteuid() != 0) return std::nullopt;
    // Test processes run in parallel: one of them creates the user.
    if (std::system("flock /tmp/suite-test-user.lock sh -c 'getent group suiteteam >/dev/null || groupadd suiteteam; "
                    "id suitetest >/dev/null 2>&1 || useradd -M -U -G suiteteam -s /usr/sbin/nologin suitetest' "
                    ">/dev/null 2>&1") != 0)
        return std::nullopt;
    const passwd* p = ::getpwnam("suitetest");
    const group* team = ::getgrnam("suiteteam");
    if (p == nullptr || team == nullptr) return std::nullopt;
    return OtherUser{p->pw_uid, p->pw_gid, team->gr_gid};
}

// Runs `work` in a child process as `user` (with the team group); its
// return value is the child's exit status.
inline int run_as(const OtherUser& user, const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t groups[] = {user.team_gid};
        if (::setgroups(1, groups) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace test_support
