#include "LoginTable.h"

#include <algorithm>
#include <climits>

namespace hcnetsdk {

LoginTable::Entry* LoginTable::Find(int32_t id)
{
    if (id < 0)
        return nullptr;
    for (auto& e : entries_) {
        if (e->id == id)
            return e.get();
    }
    return nullptr;
}

int32_t LoginTable::Add(const DeviceTarget& target, const DigestState& state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Allocation failures throw std::bad_alloc; the exports turn that into
    // an error code, and `e` wipes its copy on the way out.
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->digest = state;
    e->digest.changed = false;
    // Room is made among the same switch's logins first: another switch's
    // login, in use by another worker of the agent, stays.
    const auto sameTarget = [&target](const std::unique_ptr<Entry>& x) {
        return x->target.host == target.host && x->target.port == target.port && x->target.user == target.user;
    };
    const auto older = [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; };
    if (static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), sameTarget)) >= perTarget_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (sameTarget(*it) && (oldest == entries_.end() || older(*it, *oldest)))
                oldest = it;
        }
        entries_.erase(oldest);  // its SecretText wipes itself
    } else if (entries_.size() >= capacity_ && !entries_.empty()) {
        entries_.erase(std::min_element(entries_.begin(), entries_.end(), older));
    }
    e->id = nextId_;
    e->lastUse = ++useClock_;
    nextId_ = nextId_ == INT32_MAX ? 0 : nextId_ + 1;
    entries_.push_back(std::move(e));
    return entries_.back()->id;
}

bool LoginTable::Acquire(int32_t id, DeviceTarget& target, DigestState& state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Entry* e = Find(id);
    if (!e)
        return false;
    e->lastUse = ++useClock_;
    if (e->digest.hasChallenge) {
        if (e->digest.nc == 0xFFFFFFFFu) {
            e->digest.hasChallenge = false;  // count exhausted: ask for a new nonce
        } else {
            ++e->digest.nc;
        }
    }
    target = e->target;
    state = e->digest;
    state.changed = false;
    return true;
}

void LoginTable::Store(int32_t id, const DigestState& state)
{
    if (!state.changed)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    Entry* e = Find(id);
    if (!e)
        return;
    e->digest = state;
    e->digest.changed = false;
}

void LoginTable::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();  // each entry's SecretText wipes itself
    entries_.shrink_to_fit();
}

}  // namespace hcnetsdk
