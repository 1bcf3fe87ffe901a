// Inside the service: the answers every request handler shares, for handlers kept in files of
// their own.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "server/http_message.h"

namespace backend {

void send_json(HttpResponse& res, int status, const nlohmann::json& body);
// {"error": code, "message": message}
void send_error(HttpResponse& res, int status, std::string_view code, std::string_view message);
void bad_request(HttpResponse& res, std::string_view message);
// The request body as a JSON object, or nullopt with `res` already the error.
std::optional<nlohmann::json> parse_object(const HttpRequest& req, HttpResponse& res);

}  // namespace backend
