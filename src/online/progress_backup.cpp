// Callbacks capture `this`: the client belongs to the scene's backendManager, which ends with
// the scene, so no callback outlives this behaviour.
#include "online/progress_backup.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/store/device_id.h"
#include "platform/store/log.h"
#include "platform/store/progress_store.h"
#include "progress/backup_values.h"
#include "progress/keys.h"

namespace online {
namespace {

constexpr double kSecondsBetweenSaves = 2;

void set_shown(const platform::ObjectRef& object, bool shown) {
    if (object) object->set_active(shown);
}

std::int32_t value_of(const ProgressBackupValues& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? 0 : it->second;
}

// Replaces `{name}` in a text of the strings file.
std::string with(std::string text, const std::string& name, const std::string& value) {
    const std::string mark = "{" + name + "}";
    if (const auto at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

}  // namespace

std::string typed_code(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+06F0..U+06F9 (Persian) are DB B0..B9; U+0660..U+0669 (Arabic-Indic) are D9 A0..A9.
        if (i + 1 < text.size() && (c == 0xDB || c == 0xD9)) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            const unsigned first = c == 0xDB ? 0xB0 : 0xA0;
            if (next >= first && next <= first + 9) {
                out += static_cast<char>('0' + (next - first));
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

ProgressBackupValues progressBackup::local_values() {
    return progress::backup_values(engine().store().values());
}

void progressBackup::say(platform::Ref<platform::Text>& where, const std::string& key) {
    if (platform::Text* t = where.get()) t->text = key.empty() ? "" : engine().strings().get(key);
}

void progressBackup::update() {
    backendManager* m = manager.get();
    if (!m) return;
    if (phase_ == Phase::waiting_login && m->client().logged_in()) read_backup();
    if (phase_ == Phase::keeping) send_if_changed();
}

void progressBackup::read_backup() {
    phase_ = Phase::reading;
    manager->client().get_backup(
        [this](const BackupResult& result) {
            platform::ProgressStore& store = engine().store();
            if (result.values && store.backup_unsettled() &&
                backup_checksum(*result.values) != backup_checksum(local_values())) {
                return offer(*result.values);
            }
            store.backup_settled();
            phase_ = Phase::keeping;
        },
        // Without knowing what the service keeps, nothing is sent over it; the next visit of
        // the menu asks again.
        [this](const BackendError&) { engine().log().warn("backend: the backup was not read"); });
}

void progressBackup::offer(const ProgressBackupValues& values) {
    offered_ = values;
    phase_ = Phase::offering;
    if (platform::Text* t = restore_text.get()) {
        std::string text = engine().strings().get("online.restore_question");
        text = with(text, "level", std::to_string(value_of(values, progress::kLevel)));
        text = with(text, "coins", std::to_string(value_of(values, progress::kCoin)));
        t->text = with(text, "gems", std::to_string(value_of(values, progress::kGem)));
    }
    // The question of the name waits: a restored backup brings its own name.
    if (backendManager* m = manager.get()) set_shown(m->panel_displayname, false);
    set_shown(restore_panel, true);
}

void progressBackup::Restore() {
    if (phase_ != Phase::offering) return;
    set_shown(restore_panel, false);
    put_in_place(offered_);
}

void progressBackup::KeepLocal() {
    if (phase_ != Phase::offering) return;
    set_shown(restore_panel, false);
    engine().store().backup_settled();
    phase_ = Phase::keeping;
}

// The backup replaces the progress whole, in one commit, and the menu starts again so every
// label reads it. What belongs to this phone alone stays: its own kept daily run, not one an
// older game put in the backup.
void progressBackup::put_in_place(const ProgressBackupValues& values) {
    platform::ProgressStore& store = engine().store();
    {
        std::vector<std::pair<std::string, std::int32_t>> own;
        for (const auto& [key, value] : store.values())
            if (progress::is_device_local_key(key)) own.emplace_back(key, value);
        auto whole = store.transaction();
        store.delete_all();
        for (const auto& [key, value] : values)
            if (!progress::is_device_local_key(key)) store.set(key, value);
        for (const auto& [key, value] : own) store.set(key, value);
    }
    store.backup_settled();
    sent_checksum_ = backup_checksum(values);
    engine().log().info("backend: the progress was restored from the backup (" +
                        std::to_string(values.size()) + " keys)");
    engine().load_scene(scene().build_index());
}

void progressBackup::send_if_changed() {
    const double now = engine().clock().time();
    if (sending_ || now < next_send_at_) return;
    ProgressBackupValues values = local_values();
    if (values.empty()) return;
    const std::string checksum = backup_checksum(values);
    if (checksum == sent_checksum_) return;
    sending_ = true;
    next_send_at_ = now + kSecondsBetweenSaves;
    manager->client().save_backup(
        values,
        [this, checksum](const SavedBackup&) {
            sending_ = false;
            sent_checksum_ = checksum;
        },
        [this](const BackendError& error) {
            sending_ = false;
            engine().log().warn("backend: the backup was not saved: " + error.message);
        });
}

void progressBackup::OpenTransfer() {
    set_shown(transfer_panel, true);
    say(transfer_problem, "");
    if (platform::InputField* f = code_field.get()) f->set_text("");
    backendManager* m = manager.get();
    if (!m || !m->client().logged_in()) return say(transfer_code, "online.transfer_offline");
    say(transfer_code, "online.transfer_asking");
    const int asked = ++asked_;
    m->client().get_transfer_code(
        [this, asked](const TransferCodeResult& result) {
            if (asked != asked_) return;
            if (platform::Text* t = transfer_code.get()) {
                // Isolated left to right, so its digits never join the Persian around it.
                t->text = with(engine().strings().get("online.transfer_code"), "code",
                               "\u2066" + result.code + "\u2069");
            }
        },
        [this, asked](const BackendError&) {
            if (asked == asked_) say(transfer_code, "online.transfer_offline");
        });
}

void progressBackup::CloseTransfer() {
    ++asked_;
    set_shown(transfer_panel, false);
}

void progressBackup::SubmitCode() {
    const platform::InputField* f = code_field.get();
    backendManager* m = manager.get();
    if (!f || !m || f->text().empty() || phase_ == Phase::moving) return;
    phase_ = Phase::moving;
    say(transfer_problem, "online.transfer_moving");
    const std::string device =
        platform::device_identifier(engine().config().data_dir, engine().log());
    m->client().redeem_transfer_code(
        typed_code(f->text()), device,
        [this, device](const UpdateResult&) {
            // This device now holds the account: a fresh login acts as it, and its backup
            // replaces what this device had. Until it has, nothing is sent over that backup,
            // in this scene or a later one.
            engine().store().backup_awaited();
            manager->client().login_with_custom_id(
                device, [](const LoginResult&) {},
                [this](const BackendError&) { say(transfer_problem, "online.transfer_offline"); });
            manager->client().get_backup(
                [this](const BackupResult& result) {
                    set_shown(transfer_panel, false);
                    if (result.values) return put_in_place(*result.values);
                    engine().store().backup_settled();
                    phase_ = Phase::keeping;
                },
                [this](const BackendError&) { say(transfer_problem, "online.transfer_offline"); });
        },
        [this](const BackendError& error) {
            phase_ = engine().store().backup_unsettled() ? Phase::waiting_login : Phase::keeping;
            say(transfer_problem, error.status == 404   ? "online.transfer_wrong_code"
                                  : error.status == 429 ? "online.transfer_wait"
                                  : error.status == 400 ? "online.transfer_wrong_code"
                                                        : "online.transfer_offline");
        });
}

}  // namespace online
