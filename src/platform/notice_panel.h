// Messages for the player, drawn one at a time above any scene until the player dismisses them.
//
// Anything may queue a message with `engine.notices().push_back(text)` (a store set aside, a
// store that cannot save, a broken level file). Each scene of the game gets the panel of
// content/scenes/notice.json through `Engine::add_overlay`; its `NoticePanel` shows the oldest
// queued message, and the panel's button removes it from the queue and lets the next one show.
// A message still on the screen when the scene changes shows again in the next scene.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace platform {

class SceneTypes;

class NoticePanel : public BehaviourOf<NoticePanel> {
  public:
    ObjectRef panel;    // shown while a message is up; hidden otherwise
    Ref<Text> message;  // the message's text

    void update() override;
    // Bound to the panel's button: the message on the screen is done with.
    void dismiss();
    bool showing() const;

  private:
    bool shown_from_queue_ = false;  // the panel shows the queue's first message
};

// Makes "NoticePanel" and its operation "dismiss" known to scene files.
void register_notice_panel(SceneTypes& types);

}  // namespace platform
