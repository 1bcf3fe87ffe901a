// The menu scene's connection to the game backend: a silent login by the device's identifier
// one second after the scene starts, the title-data offer switches, the display name asked for
// once, the statistic "LevelPlayer" and the special packs' records. Every failure of every
// request writes the one log line "Error to Login"; nothing waits for the backend.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "online/backend_client.h"
#include "platform/behaviour.h"
#include "platform/object_ref.h"
#include "platform/ui.h"

namespace online {

// The request client belongs to one behaviour; a copy (a clone of its object) starts its own.
class ClientSlot {
  public:
    ClientSlot() = default;
    ClientSlot(const ClientSlot&) {}
    ClientSlot& operator=(const ClientSlot&) = delete;
    std::unique_ptr<BackendClient> client;
};

// The backend address is read from the environment or the data folder (backend_settings.h).
class backendManager : public platform::BehaviourOf<backendManager> {
  public:
    // Set in the scene data.
    platform::Ref<platform::InputField> Displaynamee;
    platform::ObjectRef panel_displayname;
    platform::ObjectRef packoffone;
    platform::ObjectRef pack_Limited1;
    platform::ObjectRef pack_Limited2;
    platform::ObjectRef popup_packoff;
    // Says why the service refused a name, on the display-name panel; optional.
    platform::Ref<platform::Text> name_problem;

    void start() override;
    // Moves the requests on; their callbacks run here, on the main thread.
    void update() override;

    platform::Routine login();
    void loginplayer();
    void Gettitledata();
    // Sends "LevelPlayer" from "levelG"; after each login (a battle's victory sends it too, see
    // level_reporter.h).
    void SendLeaderBoard();
    // The display-name panel's confirm control: sends the name without its surrounding spaces;
    // the panel stays until the service accepts it, and says why when it refuses.
    void SubmitDisplayname();
    // The display-name panel's close control; the next login asks again.
    void CloseDisplayname();
    // One user-data record `Packname` -> `Pricing`, for the shop's special packs. A special
    // pack's record is kept in the store until the service acknowledges it, and the next login
    // sends what is still kept (the menu may end, or the game quit, before the answer).
    void SendDataPlayer(const std::string& Packname, const std::string& Pricing);

    // Requests not yet answered, for tests and the debug overlay.
    std::size_t requests_in_flight() const;
    // This scene's connection, made on first use; the leaderboard panel asks through it too.
    BackendClient& client();

  private:
    void OnSucces(const LoginResult& result);
    void GetMassageDisplay(const TitleDataResult& result);
    void OnError(const BackendError& error);
    void OnSuccesLeaderbord(const UpdateResult& result);
    void OnUpdateDisplayname(const UpdateResult& result);
    void OnUpdateDataPlayer(const UpdateResult& obj);

    OnFailure on_error();
    // The display-name panel and the offer pop-up are shown one at a time: a wanted one waits
    // while the other is up.
    void show_waiting_modal();
    void show_name_problem(const std::string& text);
    void send_record(const std::string& key, const std::string& value);
    void send_unsent_records();

    ClientSlot slot_;
    bool name_wanted_ = false;
    // No service address is set: requests fail at once, and that is how offline play works,
    // not an error to report.
    bool offline_ = false;
    bool offer_wanted_ = false;
    bool name_sending_ = false;
    std::vector<std::string> records_in_flight_;
};

}  // namespace online
