// The menu's side of the progress backup: once logged in it reads the player's backup; when
// the progress on this device is new or was damaged and the backup holds something else, the
// restore panel offers it. Otherwise (and once the player has answered) every change of the
// progress is sent as the new backup, at most every two seconds. The transfer panel shows a
// one-time code for moving to a new phone, and takes one typed on the new phone.
#pragma once

#include <string>

#include "online/backend_client.h"
#include "online/backend_manager.h"
#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace online {

class progressBackup : public platform::BehaviourOf<progressBackup> {
  public:
    // Set in the scene data.
    platform::Ref<backendManager> manager;
    platform::ObjectRef restore_panel;
    platform::Ref<platform::Text> restore_text;  // what the backup holds
    platform::ObjectRef transfer_panel;
    platform::Ref<platform::Text> transfer_code;     // this device's code, or why there is none
    platform::Ref<platform::InputField> code_field;  // a code typed from the old phone
    platform::Ref<platform::Text> transfer_problem;

    void update() override;

    // The restore panel's two controls.
    void Restore();
    void KeepLocal();
    // The menu's transfer control, and the transfer panel's controls.
    void OpenTransfer();
    void CloseTransfer();
    void SubmitCode();

  private:
    void read_backup();
    void offer(const ProgressBackupValues& values);
    void put_in_place(const ProgressBackupValues& values);
    void send_if_changed();
    void say(platform::Ref<platform::Text>& where, const std::string& key);
    ProgressBackupValues local_values();

    enum class Phase { waiting_login, reading, offering, keeping, moving };
    Phase phase_ = Phase::waiting_login;
    ProgressBackupValues offered_;
    std::string sent_checksum_;
    bool sending_ = false;
    double next_send_at_ = 0;
    int asked_ = 0;  // answers to an earlier code request are not shown
};

// A code as typed: Persian and Arabic-Indic digits read as their Latin digits.
std::string typed_code(const std::string& text);

}  // namespace online
