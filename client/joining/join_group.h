#pragma once

#include <QtGlobal>

#include <set>

namespace vorbix {

// Tells one join from another, so that a game that ends early undoes only its own join.
using JoinId = quint64;

// The joins that one thing of a join is for: the lock-out, the minimise on its way, the
// minimise in force. Every join made while it runs shares it, so a game that ends
// early may undo it only when it was the last of them still running.
class JoinGroup {
public:
    void add(JoinId join) { joins_.insert(join); }
    void addAll(const JoinGroup &other) { joins_.insert(other.joins_.begin(), other.joins_.end()); }
    // The thing is over: no early end undoes it any more.
    void clear() { joins_.clear(); }
    bool empty() const { return joins_.empty(); }

    // This join's game ended early, so the join leaves the group. True when it was the
    // group's last join: the thing is to be undone.
    bool endsEarlyWith(JoinId join) { return joins_.erase(join) != 0 && joins_.empty(); }

private:
    std::set<JoinId> joins_;
};

} // namespace vorbix
