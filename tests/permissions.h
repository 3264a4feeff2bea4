// Permission bits do not stop root, and CI runs as root. Inside this scope they do: root's
// power to pass over them is dropped from the effective set of this thread and given back at
// the end, so the tests of unreadable and unwritable files run for every user.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lt {

class PermissionsBite {
public:
    PermissionsBite() {
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ok_ = ::syscall(SYS_capset, &header_, dropped) == 0;
        dropped_ = ok_;
    }
    ~PermissionsBite() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionsBite(const PermissionsBite&) = delete;
    PermissionsBite& operator=(const PermissionsBite&) = delete;

    // False when this process is root and cannot lower its own powers (then the caller skips).
    bool Ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
    bool dropped_ = false;
};

}  // namespace lt
