// The requests that keep a player's progress on the service and move the account to a new
// device: a backup saved and read whole, and a one-time transfer code.
#include <nlohmann/json.hpp>

#include "server/backup_record.h"
#include "server/crypto.h"
#include "server/service.h"
#include "server/service_replies.h"
#include "server/validation.h"

namespace backend {

using nlohmann::json;

void Service::save_backup(const HttpRequest& req, HttpResponse& res) {
    const auto player = authenticate(req, res);
    if (!player) return;
    const auto body = parse_object(req, res);
    if (!body) return;
    ProgressValues values;
    const auto listed = body->find("values");
    if (auto problem = listed == body->end() ? "values must be an object of whole numbers"
                                             : read_progress(*listed, values);
        !problem.empty()) {
        return bad_request(res, problem);
    }
    const auto checksum = body->find("checksum");
    if (checksum == body->end() || !checksum->is_string()) {
        return bad_request(res, "checksum must be text");
    }
    // A backup damaged on its way is refused rather than kept as the player's progress.
    const std::string expected = backup_checksum(values);
    if (checksum->get_ref<const std::string&>() != expected) {
        return send_error(res, 422, "checksum_mismatch",
                          "the checksum does not match the values; nothing was stored");
    }
    const std::int64_t now = now_();
    const auto saved = store_.save_backup(*player, expected, json(values).dump(), now);
    if (!saved.ok()) return store_unavailable(res, saved.error);
    send_json(res, 200, json{{"version", saved.value}, {"saved_at", now}});
}

void Service::read_backup(const HttpRequest& req, HttpResponse& res) {
    const auto player = authenticate(req, res);
    if (!player) return;
    const auto found = store_.backup(*player);
    if (!found.ok()) return store_unavailable(res, found.error);
    // None yet is an answer, not a fault: a browser would log a 404 as an error.
    if (!found.value) return send_json(res, 200, json{{"version", 0}, {"values", nullptr}});
    const Backup& b = *found.value;
    send_json(res, 200,
              json{{"version", b.version},
                   {"checksum", b.checksum},
                   {"values", json::parse(b.values, nullptr, false)},
                   {"saved_at", b.saved_at}});
}

void Service::transfer_code(const HttpRequest& req, HttpResponse& res) {
    const auto player = authenticate(req, res);
    if (!player) return;
    const std::string code = new_transfer_code();
    const std::int64_t expires_at = now_() + settings_.transfer_code_seconds;
    if (auto s = store_.set_transfer_code(*player, sha256_hex(code), expires_at); !s.ok()) {
        return store_unavailable(res, s.error);
    }
    send_json(res, 200,
              json{{"code", code.substr(0, 5) + "-" + code.substr(5)}, {"expires_at", expires_at}});
}

void Service::transfer(const HttpRequest& req, HttpResponse& res) {
    // Counted before anything is read, so no answer tells a guesser more than the limit allows.
    if (!transfer_by_address_.allow(req.remote_address) || !transfer_by_instance_.allow("")) {
        res.headers.emplace_back("Retry-After", "10");
        return send_error(res, 429, "rate_limited", "too many transfer tries; wait a little");
    }
    const auto body = parse_object(req, res);
    if (!body) return;
    const auto code = body->find("code");
    const auto id = body->find("custom_id");
    if (code == body->end() || !code->is_string() || id == body->end() || !id->is_string()) {
        return bad_request(res, "code and custom_id must be text");
    }
    const auto& custom_id = id->get_ref<const std::string&>();
    if (auto problem = check_custom_id(custom_id); !problem.empty()) {
        return bad_request(res, problem);
    }
    const auto normal = normalise_transfer_code(code->get_ref<const std::string&>());
    if (!normal) return bad_request(res, "the code is ten letters and digits");
    const auto moved = store_.redeem_transfer_code({.code_hash = sha256_hex(*normal),
                                                    .new_custom_id_hash = sha256_hex(custom_id),
                                                    .now = now_()});
    if (!moved.ok()) return store_unavailable(res, moved.error);
    if (moved.value.first != TransferResult::moved) {
        return send_error(res, 404, "no_such_code",
                          "the code is not known, was used already or has expired");
    }
    // The old device's ticket must stop here at once, not when this copy of it goes stale.
    sessions_.forget_player(moved.value.second);
    send_json(res, 200, json{{"player_id", moved.value.second}});
}

}  // namespace backend
