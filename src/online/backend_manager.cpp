// Callbacks capture `this`: the client is owned by this behaviour and ends with it, so no
// callback outlives the scene.
#include "online/backend_manager.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/device_id.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"

namespace online {
namespace {

void set_shown(const platform::ObjectRef& object, bool shown) {
    if (object) object->set_active(shown);
}

// Applies one switch: "on" shows, "off" hides, any other value (letter case included) leaves
// the objects as they are.
void apply_switch(const std::string& value,
                  std::initializer_list<const platform::ObjectRef*> objects) {
    if (value != "on" && value != "off") return;
    for (const platform::ObjectRef* o : objects) set_shown(*o, value == "on");
}

}  // namespace

BackendClient& backendManager::client() {
    if (!slot_.client) {
        auto loaded = load_backend_settings(engine().config().data_dir);
        for (const std::string& problem : loaded.problems) engine().log().warn(problem);
        if (!loaded.settings.configured()) {
            engine().log().info("backend: no service address is set; playing offline");
        }
        slot_.client = std::make_unique<BackendClient>(std::move(loaded.settings));
    }
    return *slot_.client;
}

OnFailure backendManager::on_error() {
    return [this](const BackendError& error) { OnError(error); };
}

std::size_t backendManager::requests_in_flight() const {
    return slot_.client ? slot_.client->in_flight() : 0;
}

void backendManager::start() {
    // A pack granted before the login answers is recorded once the login has its ticket.
    client().hold_until_login();
    start_routine(login());
}

void backendManager::update() {
    if (slot_.client) slot_.client->pump();
}

platform::Routine backendManager::login() {
    co_await platform::wait_seconds(1);
    loginplayer();
}

void backendManager::loginplayer() {
    const std::string device =
        platform::device_identifier(engine().config().data_dir, engine().log());
    client().login_with_custom_id(
        device, [this](const LoginResult& result) { OnSucces(result); }, on_error());
}

void backendManager::OnSucces(const LoginResult& result) {
    Gettitledata();
    SendLeaderBoard();
    if (!result.info) return;
    set_shown(panel_displayname, !engine().store().has_key("username"));
}

void backendManager::Gettitledata() {
    client().get_title_data([this](const TitleDataResult& result) { GetMassageDisplay(result); },
                            on_error());
}

void backendManager::GetMassageDisplay(const TitleDataResult& result) {
    if (!result.data) return;
    const TextData& data = *result.data;
    const auto offone = data.find("Pack_Offone");
    const auto limited1 = data.find("pack_Limited1");
    const auto limited2 = data.find("pack_Limited2");
    if (offone == data.end() || limited1 == data.end() || limited2 == data.end()) return;
    apply_switch(offone->second, {&packoffone, &popup_packoff});
    apply_switch(limited1->second, {&pack_Limited1});
    apply_switch(limited2->second, {&pack_Limited2});
}

void backendManager::OnError(const BackendError& /*error*/) {
    engine().log().error("Error to Login");
}

void backendManager::SendLeaderBoard() {
    const std::int32_t level = engine().store().get("levelG");
    client().update_statistic(
        "LevelPlayer", level, [this](const UpdateResult& r) { OnSuccesLeaderbord(r); }, on_error());
}

void backendManager::OnSuccesLeaderbord(const UpdateResult& /*result*/) {}

void backendManager::SubmitDisplayname() {
    if (!Displaynamee) return;
    const std::string name = Displaynamee->text();
    if (name.empty()) return;
    client().update_display_name(
        name, [this](const UpdateResult& r) { OnUpdateDisplayname(r); }, on_error());
    set_shown(panel_displayname, false);
}

void backendManager::OnUpdateDisplayname(const UpdateResult& /*result*/) {
    engine().store().set("username", 1);
}

void backendManager::SendDataPlayer(std::string Packname, std::string Pricing) {
    client().update_user_data(
        {{std::move(Packname), std::move(Pricing)}},
        [this](const UpdateResult& r) { OnUpdateDataPlayer(r); }, on_error());
}

void backendManager::OnUpdateDataPlayer(const UpdateResult& /*obj*/) {}

}  // namespace online
