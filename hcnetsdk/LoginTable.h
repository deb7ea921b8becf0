// The logins of this process: the switch's address and credentials for each
// login ID, and the last Digest challenge answered for it, so that later
// requests can reuse its nonce. Bounded: the least recently used login makes
// room for a new one. Guarded by one mutex.
#pragma once

#include "Digest.h"
#include "SecretText.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hcnetsdk {

// Where a login's requests go and with which credentials (user and password
// in UTF-8). The host is ASCII (checked at login).
struct DeviceTarget {
    std::string host;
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
    // Logins kept for one switch and user: the tool logs in for every
    // command and never logs out, so its old logins must go.
    static constexpr size_t kMaxLoginsPerTarget = 128;
    // Logins kept in all: the agent keeps one login per switch of a site, all
    // in use, so this bounds the switches one process can watch. Each costs
    // well under 2 KB.
    static constexpr size_t kMaxLogins = 4096;

    explicit LoginTable(size_t perTarget = kMaxLoginsPerTarget, size_t capacity = kMaxLogins)
        : perTarget_(perTarget), capacity_(capacity)
    {
    }

    // A new login ID, never handed out before by this table (until 2^31
    // logins wrap the count). Drops the least recently used login of the
    // same switch and user when that one has perTarget, else the least
    // recently used of all when the table is full.
    int32_t Add(const DeviceTarget& target, const DigestState& state);

    // Copies a login's target and its digest state; the nonce count in
    // `state` is already advanced for the next request. Counts as a use.
    // False for unknown or dropped IDs.
    bool Acquire(int32_t id, DeviceTarget& target, DigestState& state);

    // Records the challenge a request ended with, when it took a new one.
    void Store(int32_t id, const DigestState& state);

    // Forgets every login and wipes the passwords; IDs keep counting on.
    void Clear();

private:
    struct Entry {
        int32_t id = -1;
        uint64_t lastUse = 0;
        DeviceTarget target;
        DigestState digest;
    };
    Entry* Find(int32_t id);

    std::mutex mutex_;
    const size_t perTarget_;
    const size_t capacity_;
    int32_t nextId_ = 0;
    uint64_t useClock_ = 0;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace hcnetsdk
