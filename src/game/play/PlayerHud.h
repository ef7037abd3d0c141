#pragma once
// One player's panel: the score in the top corner, the lives as hearts, the
// bombs as icons in the bottom corner and a column of bonus popups under the
// score. Player 0's panel lies on the left edge, player 1's on the right,
// mirrored. It slides out while bHidden is set and back in while it is
// clear, and shows nothing for a player who has not joined. The play context
// owns both and updates them last, so they lie over everything. The popups
// are owned by the embedded list. Main thread only.
#include "game/core/GameObject.h"
#include "game/core/ObjectList.h"

class PlayerHud : public GameObject {
public:
    static constexpr int MAX_SLIDE = 150;
    static constexpr int SHOWN_POPUPS = 5;
    static constexpr int POPUP_SCROLL_FRAMES = 20;

    explicit PlayerHud(int playerIndex);
    ~PlayerHud() override;

    // Queues a popup (any game object) at the end of the column; owned.
    void addPopup(GameObject* popup);
    void update() override;

    int playerIndex;
    ObjectList popups;
    double popupTimer = 0.0;
    int popupCountdown = POPUP_SCROLL_FRAMES;
    int shownScore = 0;
    int slide = MAX_SLIDE;
    bool bHidden = true;
};
