// The panel that shows the player's notices one at a time.
#include "platform/notice_panel.h"

#include "platform/engine.h"
#include "platform/scene_loader.h"

namespace platform {

// Each update with a hidden panel and a waiting message shows the front of the engine's queue. The
// message stays queued while it is up. Only dismiss erases it, after which the next update can
// show another.
bool NoticePanel::showing() const {
    const GameObject* p = panel.get();
    return p && p->active_self();
}

void NoticePanel::update() {
    std::vector<std::string>& queue = engine().notices();
    if (showing() || queue.empty()) return;
    if (Text* t = message.get()) t->text = queue.front();
    if (GameObject* p = panel.get()) p->set_active(true);
    shown_from_queue_ = true;
}

void NoticePanel::dismiss() {
    std::vector<std::string>& queue = engine().notices();
    // A panel activated by other means has no queued message behind it, so closing it must not
    // erase one.
    if (shown_from_queue_ && !queue.empty()) queue.erase(queue.begin());
    shown_from_queue_ = false;
    if (GameObject* p = panel.get()) p->set_active(false);
}

void register_notice_panel(SceneTypes& types) {
    Fields<NoticePanel> f;
    SCENE_FIELD(f, panel);
    SCENE_FIELD(f, message);
    auto notice = types.behaviour("NoticePanel", std::move(f));
    SCENE_OPERATION(notice, dismiss);
}

}  // namespace platform
