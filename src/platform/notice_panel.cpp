#include "platform/notice_panel.h"

#include "platform/engine.h"
#include "platform/scene_loader.h"

namespace platform {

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
    if (shown_from_queue_ && !queue.empty()) queue.erase(queue.begin());
    shown_from_queue_ = false;
    if (GameObject* p = panel.get()) p->set_active(false);
}

void register_notice_panel(SceneTypes& types) {
    types.behaviour<NoticePanel>("NoticePanel", [](NoticePanel& n, const FieldReader& f) {
        f.read("panel", n.panel);
        f.read("message", n.message);
    });
    types.operation<NoticePanel>("NoticePanel", "dismiss", &NoticePanel::dismiss);
}

}  // namespace platform
