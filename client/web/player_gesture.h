#pragma once

#include <QElapsedTimer>

namespace vorbix {

// The player's last click or key in a view. A page may hand one address to the desktop
// for it, right after it: a page that opens windows by itself reaches nothing.
class PlayerGesture {
public:
    void happened() {
        since_.start();
        spent_ = false;
    }

    // True at most once a gesture, and only soon after it.
    bool take() {
        if (spent_ || !since_.isValid() || since_.hasExpired(LifetimeMs))
            return false;
        spent_ = true;
        return true;
    }

private:
    static constexpr qint64 LifetimeMs = 1500;
    QElapsedTimer since_;
    bool spent_ = true;
};

} // namespace vorbix
