#include "LoginTable.h"

#include <windows.h>

#include <cstring>

namespace hcnetsdk {

SecretText& SecretText::operator=(const SecretText& other)
{
    if (this != &other) Assign(other.View());
    return *this;
}

bool SecretText::Assign(std::string_view s)
{
    Wipe();
    if (s.size() > kCapacity) return false;
    if (!s.empty()) std::memcpy(buf_, s.data(), s.size());
    size_ = s.size();
    return true;
}

void SecretText::Wipe()
{
    SecureZeroMemory(buf_, sizeof buf_);
    size_ = 0;
}

int32_t LoginTable::Add(const DeviceTarget& target, const DigestState& state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.size() >= kMaxLogins) return -1;
    // Allocation failures throw std::bad_alloc; the exports turn that into
    // an error code, and `e` wipes its copy on the way out.
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->digest = state;
    e->digest.changed = false;
    entries_.push_back(std::move(e));
    return static_cast<int32_t>(entries_.size() - 1);
}

bool LoginTable::Acquire(int32_t id, DeviceTarget& target, DigestState& state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (id < 0 || static_cast<size_t>(id) >= entries_.size()) return false;
    Entry& e = *entries_[static_cast<size_t>(id)];
    if (e.digest.hasChallenge) {
        if (e.digest.nc == 0xFFFFFFFFu) {
            e.digest.hasChallenge = false;  // count exhausted: ask for a new nonce
        } else {
            ++e.digest.nc;
        }
    }
    target = e.target;
    state = e.digest;
    state.changed = false;
    return true;
}

void LoginTable::Store(int32_t id, const DigestState& state)
{
    if (!state.changed) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (id < 0 || static_cast<size_t>(id) >= entries_.size()) return;
    Entry& e = *entries_[static_cast<size_t>(id)];
    e.digest = state;
    e.digest.changed = false;
}

void LoginTable::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();  // each entry's SecretText wipes itself
    entries_.shrink_to_fit();
}

}  // namespace hcnetsdk
