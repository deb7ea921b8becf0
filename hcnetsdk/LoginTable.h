// The logins made since NET_DVR_Init: the switch's address and credentials
// for each login ID, and the last Digest challenge answered for it, so that
// later requests can reuse its nonce. Guarded by one mutex.
#pragma once

#include "Digest.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hcnetsdk {

// Text that is wiped when it is released or replaced. Fixed capacity, so it
// never moves to a new allocation and leaves an unwiped copy behind.
class SecretText {
public:
    static constexpr size_t kCapacity = 256;

    SecretText() = default;
    SecretText(const SecretText& other) { Assign(other.View()); }
    SecretText& operator=(const SecretText& other);
    ~SecretText() { Wipe(); }

    // False (and empty) when `s` does not fit.
    bool Assign(std::string_view s);
    std::string_view View() const { return std::string_view(buf_, size_); }
    void Wipe();

private:
    char buf_[kCapacity] = {};
    size_t size_ = 0;
};

// Where a login's requests go and with which credentials (user and password
// in UTF-8).
struct DeviceTarget {
    std::wstring host;
    uint16_t port = 0;
    std::string user;
    SecretText password;
};

// The challenge a login answers without asking the switch first.
struct DigestState {
    bool hasChallenge = false;
    DigestChallenge challenge;
    uint32_t nc = 0;       // nonce count used with it
    bool changed = false;  // set when a request took a new challenge
};

class LoginTable {
public:
    // Upper bound on logins between start and stop; each costs well under 2 KB.
    static constexpr size_t kMaxLogins = 65536;

    // The new login ID (0, 1, 2, ...), or -1 when the table is full.
    int32_t Add(const DeviceTarget& target, const DigestState& state);

    // Copies a login's target and its digest state; the nonce count in
    // `state` is already advanced for the next request. False for unknown IDs.
    bool Acquire(int32_t id, DeviceTarget& target, DigestState& state);

    // Records the challenge a request ended with, when it took a new one.
    void Store(int32_t id, const DigestState& state);

    // Forgets every login and wipes the passwords.
    void Clear();

private:
    struct Entry {
        DeviceTarget target;
        DigestState digest;
    };
    std::mutex mutex_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace hcnetsdk
