#pragma once

#include "client/web/player_gesture.h"

namespace vorbix {

// Which of a page's script dialogs (alert, confirm, prompt) reach the player, as
// browsers allow them: none from a page that is not on screen; from one that is, a few
// alerts of its own accord after the program loads it, and then one dialog for each
// click or key of the player's in it. An alert never holds the page (its window comes
// and the script goes on), but a confirm or a prompt holds every page of the site, which
// share one renderer, until the player answers: those come only for the player's own
// click or key. A page that calls them in a loop gets nothing more; what it does not
// get is answered as dismissed (a confirm false, a prompt cancelled).
class PageDialogs {
public:
    static constexpr int AlertsUnasked = 3;

    // The program loaded a page into the view.
    void pageLoaded() { alertsLeft_ = AlertsUnasked; }
    void playerActed() { gesture_.happened(); }

    bool mayAlert(bool onScreen) {
        if (!onScreen)
            return false;
        if (gesture_.take())
            return true;
        if (alertsLeft_ == 0)
            return false;
        --alertsLeft_;
        return true;
    }
    bool mayAsk(bool onScreen) { return onScreen && gesture_.take(); }

private:
    PlayerGesture gesture_;
    int alertsLeft_ = AlertsUnasked;
};

} // namespace vorbix
