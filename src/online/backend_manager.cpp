// Callbacks capture `this`: the client is owned by this behaviour and ends with it, so no
// callback outlives the scene.
#include "online/backend_manager.h"

#include "online/level_reporter.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/store/device_id.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "progress/keys.h"

namespace online {
namespace {

void set_shown(const platform::ObjectRef& object, bool shown) {
    if (object) object->set_active(shown);
}

// A reference not set in the scene data counts as hidden, so it never holds back the other modal.
bool shown(const platform::ObjectRef& object) {
    return object && object->active_self();
}

// Applies one switch: "on" shows, "off" hides, any other value (letter case included) leaves
// the objects as they are.
void apply_switch(const std::string& value,
                  std::initializer_list<const platform::ObjectRef*> objects) {
    if (value != "on" && value != "off") return;
    // Past the check above the value is exactly "on" or "off", so anything that is not "on" here
    // means hide.
    for (const platform::ObjectRef* o : objects) set_shown(*o, value == "on");
}

bool ascii_space(char c) {
    // The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    // Bytes of multi-byte UTF-8 characters never match, so a letter is not cut apart.
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool no_break_space(const std::string& s, size_t i) {  // U+00A0 at byte i
    // In UTF-8 this space is the two bytes C2 A0; the length is checked first because both are
    // read.
    return i + 1 < s.size() && s[i] == '\xC2' && s[i + 1] == '\xA0';
}

// The name without the spaces around it (ASCII white space and no-break spaces).
std::string trimmed(const std::string& name) {
    size_t begin = 0, end = name.size();
    // Each round removes one space of either kind, so mixed runs go too: for a no-break space, a
    // blank and "Ana", begin moves 0, 2, 3 and stops at the "A".
    for (;;) {
        if (begin < end && ascii_space(name[begin]))
            begin += 1;
        else if (begin + 2 <= end && no_break_space(name, begin))
            begin += 2;
        else
            break;
    }
    // The same from the back, never past begin: a name of spaces alone ends with begin == end and
    // comes out empty.
    for (;;) {
        if (end > begin && ascii_space(name[end - 1]))
            end -= 1;
        else if (end >= begin + 2 && no_break_space(name, end - 2))
            end -= 2;
        else
            break;
    }
    return name.substr(begin, end - begin);
}

// Why a name was not taken, in the player's words.
const char* name_problem_key(const BackendError& error) {
    // Status 0 means no answer came, so the player reads about the connection and not about the
    // name. A 400 blames the name itself; any other status, such as 500, gets the general refusal.
    if (error.status == 0) return "online.name_no_connection";
    if (error.status == 400) return "online.name_refused_rules";
    return "online.name_refused";
}

// The one value of every pack record, which a kept record is sent with again.
constexpr const char* kRecordValue = "orvane";

}  // namespace

BackendClient& backendManager::client() {
    if (!slot_.client) {
        auto loaded = load_backend_settings(engine().config().data_dir);
        for (const std::string& problem : loaded.problems) engine().log().warn(problem);
        // Read before the settings are moved into the client below; OnError relies on it to stay
        // quiet when no address is set.
        offline_ = !loaded.settings.configured();
        if (offline_) engine().log().info("backend: no service address is set; playing offline");
        slot_.client = std::make_unique<BackendClient>(std::move(loaded.settings));
    }
    return *slot_.client;
}

OnFailure backendManager::on_error() {
    return [this](const BackendError& error) { OnError(error); };
}

std::size_t backendManager::requests_in_flight() const {
    // Asking for the count does not create the client.
    return slot_.client ? slot_.client->in_flight() : 0;
}

void backendManager::start() {
    // A pack granted before the login answers is recorded once the login has its ticket.
    client().hold_until_login();
    start_routine(login());
}

void backendManager::update() {
    if (slot_.client) slot_.client->pump();
    show_waiting_modal();
}

void backendManager::show_waiting_modal() {
    // Looks at the objects themselves, not at a flag, so it does not matter how a modal was
    // closed: update() calls this every frame and the waiting one opens then. When both are
    // wanted, the name panel goes first.
    if (shown(panel_displayname) || shown(popup_packoff)) return;
    if (name_wanted_) {
        name_wanted_ = false;
        show_name_problem("");
        set_shown(panel_displayname, true);
    } else if (offer_wanted_) {
        offer_wanted_ = false;
        set_shown(popup_packoff, true);
    }
}

void backendManager::show_name_problem(const std::string& text) {
    if (platform::Text* t = name_problem.get()) t->text = text;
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
    send_unsent_records();
    // Without the profile block the name is not asked for, but the three sends above have already
    // been made.
    if (!result.info) return;
    const bool ask = !engine().store().has_key(progress::kDisplayNameMarker);
    // A panel already open is not wanted again; otherwise it would reopen as soon as the player
    // closed it.
    name_wanted_ = ask && !shown(panel_displayname);
    if (!ask) set_shown(panel_displayname, false);
    show_waiting_modal();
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
    // The three switches are taken together: if one key is missing, none is applied and the scene
    // keeps its state.
    if (offone == data.end() || limited1 == data.end() || limited2 == data.end()) return;
    apply_switch(offone->second, {&packoffone});
    if (offone->second == "off") {
        // "off" also withdraws an offer still waiting behind the name panel, which would otherwise
        // open later.
        offer_wanted_ = false;
        set_shown(popup_packoff, false);
    } else if (offone->second == "on") {
        offer_wanted_ = !shown(popup_packoff);
        show_waiting_modal();
    }
    apply_switch(limited1->second, {&pack_Limited1});
    apply_switch(limited2->second, {&pack_Limited2});
}

void backendManager::OnError(const BackendError& error) {
    if (offline_) return;  // said once, as information, when the client was made
    engine().log().error("Error to Login: " + describe(error));
}

void backendManager::SendLeaderBoard() {
    const std::int32_t level = leaderboard_level(engine().store());
    client().update_statistic(
        "LevelPlayer", level, [this](const UpdateResult& r) { OnSuccesLeaderbord(r); }, on_error());
}

void backendManager::OnSuccesLeaderbord(const UpdateResult& /*result*/) {}

void backendManager::SubmitDisplayname() {
    // One name at a time: further presses are ignored until one of the two callbacks below clears
    // the flag.
    if (!Displaynamee || name_sending_) return;
    const std::string name = trimmed(Displaynamee->text());
    if (name.empty()) return;
    name_sending_ = true;
    show_name_problem(engine().strings().get("online.name_sending"));
    client().update_display_name(
        name, [this](const UpdateResult& r) { OnUpdateDisplayname(r); },
        [this](const BackendError& error) {
            name_sending_ = false;
            OnError(error);
            show_name_problem(engine().strings().get(name_problem_key(error)));
        });
}

void backendManager::CloseDisplayname() {
    // Also drops a request to open that is still waiting, or the next update() would bring the
    // panel back.
    name_wanted_ = false;
    set_shown(panel_displayname, false);
}

void backendManager::OnUpdateDisplayname(const UpdateResult& /*result*/) {
    name_sending_ = false;
    name_wanted_ = false;
    // This marker is what OnSucces checks, so later logins no longer ask; it is set only once the
    // service has accepted a name.
    engine().store().set(progress::kDisplayNameMarker, 1);
    show_name_problem("");
    set_shown(panel_displayname, false);
}

void backendManager::SendDataPlayer(const std::string& Packname, const std::string& Pricing) {
    // Only the key is kept, not the value, so a record qualifies only if its value is the one
    // send_unsent_records() will use.
    if (progress::is_pack_record(Packname) && Pricing == kRecordValue) {
        platform::ProgressStore& store = engine().store();
        // Marked and saved before sending, so the record survives if the game ends before the
        // answer.
        store.set(progress::unsent_record_key(Packname), 1);
        store.save();
    }
    send_record(Packname, Pricing);
}

void backendManager::send_record(const std::string& key, const std::string& value) {
    // Listed from the moment it is handed over, including while it waits for the login, so that
    // send_unsent_records() does not send it a second time.
    records_in_flight_.push_back(key);
    auto settled = [this, key] {
        for (auto it = records_in_flight_.begin(); it != records_in_flight_.end(); ++it)
            if (*it == key) {
                // Removes one entry only: the same key may have been sent twice, and the other
                // request is still open.
                records_in_flight_.erase(it);
                break;
            }
    };
    client().update_user_data(
        {{key, value}},
        [this, key, settled](const UpdateResult& r) {
            settled();
            const std::string unsent = progress::unsent_record_key(key);
            platform::ProgressStore& store = engine().store();
            // The kept mark is cleared only on success; after a failure it stays for the next
            // login. Checking it first avoids a needless save when nothing was kept.
            if (progress::is_pack_record(key) && store.get(unsent) != 0) {
                store.set(unsent, 0);
                store.save();
            }
            OnUpdateDataPlayer(r);
        },
        [this, settled](const BackendError& error) {
            settled();
            OnError(error);
        });
}

void backendManager::send_unsent_records() {
    platform::ProgressStore& store = engine().store();
    for (std::string_view record : progress::kPackRecords) {
        const std::string key(record);
        if (store.get(progress::unsent_record_key(key)) == 0) continue;
        bool on_its_way = false;
        // A record granted before the login may still be under way here with its mark set; that
        // request will settle it.
        for (const std::string& k : records_in_flight_) on_its_way = on_its_way || k == key;
        if (!on_its_way) send_record(key, kRecordValue);
    }
}

void backendManager::OnUpdateDataPlayer(const UpdateResult& /*obj*/) {}

}  // namespace online
